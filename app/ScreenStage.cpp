/*
 * Forces the live game into the state a named screen needs, working on the shared objects held by
 * The and the counters in Var. The two predicates sort names into race endings and shop views, and
 * the two staging functions act on them. A race ending needs a running race and goes through Crash
 * or GameOver, while a shop view overwrites the balance and owned boats before opening the menu.
 * Both do nothing if the objects they need are absent.
 */
#include "app/ScreenStage.h"

#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GuiControl.h"

bool IsStagedScreen(const std::string& name) {
    return name == "result-win" || name == "result-lose" || name == "result-crash" || name == "missions" ||
           name == "crash";
}

void EndRaceForScreen(const std::string& name) {
    GameLogic* logic = The::gameLogic.get();
    PlayerControl* player = The::player.get();
    // Once the state has left Gameplay, a repeated call changes nothing, so the coins are not
    // added twice.
    if (!logic || !player || logic->gameState != GameState::Gameplay) return;
    if (name == "crash") {  // the boat really wrecks: debris, fire and smoke, the sound, the camera
        player->Crash(Pawn::CrashType::Generic);
        return;
    }
    // Added before GameOver so the total is already in place when the race ends; the crash case
    // has returned by now and gets none.
    Var::scoreInRun += 146;
    if (name == "result-win") {
        player->racePosition = 1;
        logic->GameOver(GameOverType::WinRace, 0.3f);
    } else if (name == "result-lose") {
        player->racePosition = 3;
        logic->GameOver(GameOverType::LoseRace, 0.3f);
    } else if (name == "missions") {
        Var::Raise(Var::flipCount, 12);
        Var::Raise(Var::tripleFlips);
        player->racePosition = 3;
        logic->GameOver(GameOverType::LoseRace, 0.3f);
    } else if (name == "result-crash") {
        // Set ahead of GameOver, so the crash kind is known when the ending starts.
        logic->initialCrashType = Pawn::SpecificCrashType::SolidCrash;
        logic->GameOver(GameOverType::Crash, 0.3f);
    }
}

bool IsShopScreen(const std::string& name) {
    return name == "shop" || name == "shop-owned" || name == "shop-locked" || name == "shop-video";
}

void StageShop(const std::string& name) {
    ShopMenu* shop = The::shopMenu.get();
    GameLogic* logic = The::gameLogic.get();
    // Index 2 is read below, so at least three skins are required.
    if (!shop || !logic || logic->shipSkins.size() < 3) return;
    Var::totalScore = 1234;
    Var::boughtShips = std::vector<std::string>{logic->shipSkins[0]->name(), logic->shipSkins[2]->name()};
    Var::SaveShopData();
    MenuScreen::Open(shop, true);
    if (GuiControl* gui = The::gameUI.get()) gui->RefreshCurrency();  // the staged balance, not the saved one
    const auto& cards = shop->cards();
    // Gives the first card in shop order whose skin passes the test, or null; the shop keeps
    // ownership.
    auto cardOf = [&](auto pick) -> ShopSmallCard* {
        for (auto& c : cards)
            if (c && c->skin && pick(*c->skin)) return c.get();
        return nullptr;
    };
    if (name == "shop-owned") {
        if (ShopSmallCard* c = cardOf([](const ShipSkin& s) { return s.name() == Var::boughtShips->back(); }))
            c->Click();
    } else if (name == "shop-locked") {
        if (ShopSmallCard* c = cardOf([](const ShipSkin& s) {
                // The cap equals the staged balance of 1234, so a boat at 1000 qualifies and one
                // at 1500 does not.
                return s.price <= 1234 && s.price > 0 && !s.IsUnlockFromVideo && s.name() != Var::boughtShips->back();
            }))
            c->Click();
    } else if (name == "shop-video") {
        if (ShopSmallCard* c = cardOf([](const ShipSkin& s) { return s.IsUnlockFromVideo; })) c->Click();
    }
}
