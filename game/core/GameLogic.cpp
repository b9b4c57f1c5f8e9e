#include "game/core/GameLogic.h"

#include <algorithm>
#include <cctype>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/Selectable.h"
#include "game/boats/BotBoat.h"
#include "game/boats/PlayerControl.h"
#include "game/core/RacingControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/Clock.h"
#include "game/nubo/Prefs.h"
#include "game/presentation/Audio.h"
#include "game/progression/Challenges.h"
#include "game/progression/Ledger.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/MenuScreen.h"

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void GameLogic::Awake() {
    The::gameLogic = this;
    Prefs::LoadGameSettings();
    BotBoat::usedSkins = std::deque<int>{-1, -1, -1, -1};
    Var::LoadData();
    if (afterLoad) afterLoad();
    jumpsTotalAtLoad_ = Var::jumpsTotal;
    rampJumpsTotalAtLoad_ = Var::rampJumpsTotal;
    BotBoat::difficultyLevel = 0;
}

void GameLogic::Start() {
    // The interface's Start saves again (missions, first-run flag): one write for all of them.
    Var::HoldSavesUntilStartsRun();
    if (!Var::tutorialCompleted) allCoinsCollected = false;
    Var::lastDay = Nubo::Clock::Current().Now().DayOfYear();
    Var::SaveData();
}

void GameLogic::Update() {
    if (gameState == GameState::MainMenu || gameState == GameState::Gameplay) RankRacers();
}

void GameLogic::RankRacers() {
    pawns.erase(std::remove_if(pawns.begin(), pawns.end(), [](const eng::Ref<Pawn>& p) { return !p; }), pawns.end());
    rankScratch_.clear();
    for (auto& ref : pawns) {
        Pawn* p = ref.get();
        rankScratch_.emplace_back(p, p->transform()->position().z);
    }
    // Farthest first, ties keep their order. A handful of racers: an insertion sort, which is
    // stable and, unlike std::stable_sort, takes no buffer from the heap every frame.
    for (size_t i = 1; i < rankScratch_.size(); ++i) {
        auto racer = rankScratch_[i];
        size_t j = i;
        for (; j > 0 && rankScratch_[j - 1].second < racer.second; --j) rankScratch_[j] = rankScratch_[j - 1];
        rankScratch_[j] = racer;
    }
    int ahead = 0;
    if (RacingControl* rc = The::racingControl.get()) ahead = rc->racerCount - rc->racersSpawned;
    // Most frames keep the order: a racer already in its place keeps its reference as it is.
    for (size_t k = 0; k < rankScratch_.size(); ++k)
        if (pawns[k].get() != rankScratch_[k].first) pawns[k] = rankScratch_[k].first;
    for (size_t k = 0; k < rankScratch_.size(); ++k) {
        // SetPosition may run game rules; the pawn stays alive until the end of the frame. Its
        // rules and a bot's label only act on a change of place, and only SetPosition changes
        // either: a racer that keeps its place is left alone.
        const int place = static_cast<int>(k) + 1 + ahead;
        if (Pawn* p = rankScratch_[k].first; p && p->racePosition != place) p->SetPosition(place);
    }
}

void GameLogic::GameOver(GameOverType type, float uiDelayTime) {
    Var::lastRaceWasLost = false;
    if (type == GameOverType::LoseRace) {
        Var::Raise(Var::lostRaceCount);
        Var::lastRaceWasLost = true;
    }
    PlayerControl* player = The::player.get();
    if (player)
        for (eng::Renderer* r : player->gameObject()->GetComponentsInChildren<eng::Renderer>())
            r->gameObject()->layer = kFinishedPlayerLayer;
    gameState = GameState::GameOver;
    gameOverType = type;
    if (player && Var::bestTravelDistance < player->transform()->position().z)
        Var::bestTravelDistance = player->transform()->position().z;

    if (!scoreAdded) {
        if ((type == GameOverType::LoseRace || type == GameOverType::WinRace) && !placeBonuses.empty()) {
            // A place outside 1..length takes the nearest entry (the last serves every place beyond).
            int place = player ? player->racePosition : 1;
            int index = std::clamp(place, 1, static_cast<int>(placeBonuses.size())) - 1;
            float bonus = placeBonuses[static_cast<size_t>(index)] * Var::GetEarningsMultiplier(Var::earningLevel);
            Var::scoreInRun += bonus;
        }
        Ledger::Credit(Var::scoreInRun);
        scoreAdded = true;
    }

    eng::Ref<GameLogic> self(this);
    if (Var::tutorialCompleted) {
        eng::Tween::DelayedCall(gameObject(), uiDelayTime, [self] {
            if (self && The::gameUI) The::gameUI->EnableInteractivity();
        });
    }

    bool showGameOverScreen = true;
    if (!challangesShow && Var::tutorialCompleted) {
        challangesShow = true;
        if (gameOverType == GameOverType::LoseRace || gameOverType == GameOverType::WinRace) {
            Var::Raise(Var::timesFinished);
            Var::Raise(Var::timesFinishedTotal);
        }
        // Leading when the boat crashed is no win.
        if (gameOverType == GameOverType::WinRace) {
            Var::Raise(Var::timesWon);
            Var::Raise(Var::timesWonTotal);
        }
        Var::Raise(Var::coinsEarned, Var::scoreInRun);
        Var::Raise(Var::coinsEarnedTotal, Var::scoreInRun);
        // This race's wave jumps only: the period counters hold every race since the missions
        // were handed out (and are reset then), the all-time ones never go back.
        int d = (Var::jumpsTotal - jumpsTotalAtLoad_) - (Var::rampJumpsTotal - rampJumpsTotalAtLoad_);
        Var::Raise(Var::waveJumps, d);
        Var::Raise(Var::waveJumpsTotal, d);
        if (The::challanges) The::challanges->CheckGameOverChallanges();
        GuiControl* ui = The::gameUI.get();
        MissionScreen* missions = ui ? ui->missionScreen.get() : nullptr;
        showGameOverScreen = !missions || missions->AllMissionsComplete();
    } else if (type == GameOverType::Crash) {
        eng::Tween::DelayedCall(gameObject(), uiDelayTime + 0.25f, [self] {
            if (self && The::resources) Audio::PlayClip(The::resources->sounds.perfectSound, 1.0f, false);
        });
    }

    eng::Tween::DelayedCall(gameObject(), uiDelayTime, [self, showGameOverScreen] {
        if (!self) return;
        GuiControl* ui = The::gameUI.get();
        if (!ui) return;
        if (showGameOverScreen) {
            if (ui->gameOverScreen) ui->gameOverScreen->ShowGameOver(self->gameOverType, true);
        } else {
            ui->ShowBackgroundFade(false);
            MenuScreen::Open(ui->missionScreen.get(), true);
            ui->EnableInteractivity();
        }
    });

    Var::SaveData();
}

void GameLogic::BuySkin(ShipSkin* targetSkin, bool boughtForCoins) {
    // A boat is paid for once and never given away: an owned one costs nothing again, and one
    // the balance does not cover is not handed over.
    const bool charge = boughtForCoins && targetSkin && !Ledger::Owns(targetSkin->name());
    if (charge && !Ledger::CanAfford(targetSkin->price)) {
        eng::Log::Info("Not enough coins for " + targetSkin->name());
        return;
    }
    if (Var::tutorialCompleted && targetSkin && The::resources)
        Audio::PlayClip(The::resources->sounds.shopBuySkin, 1.0f, false);
    if (charge) {
        // The boat is written down before the coins go: quitting in between loses the player nothing.
        Ledger::AddBoat(targetSkin->name());
        Ledger::Spend(targetSkin->price);
        if (The::gameUI) The::gameUI->RefreshCurrency();
    }
    if (The::gameUI) The::gameUI->Refresh();
    UnlockSkin(targetSkin);
    ShopMenu* shop = The::gameUI ? The::gameUI->shopMenu.get() : nullptr;
    if (shop && shop->open && shop->infoPage && shop->infoPage->activeInHierarchy() && targetSkin &&
        shop->currentSkin.get() == targetSkin && shop->bigSkinCard && shop->bigSkinCard->skin.get() == targetSkin) {
        shop->bigSkinCard->Unlock();
        if (shop->useButton) {
            shop->useButton->gameObject()->SetActive(true);
            shop->useButton->SetType(UseSkinButtonType::Play);
        }
        if (shop->watchVideoButton) shop->watchVideoButton->gameObject()->SetActive(false);
    }
}

void GameLogic::UnlockSkin(ShipSkin* targetSkin) {
    if (targetSkin) Ledger::AddBoat(targetSkin->name());
    else Var::SaveShopData();
    ShopMenu* shop = The::gameUI ? The::gameUI->shopMenu.get() : nullptr;
    if (shop && shop->open) shop->RefreshAllCards();
}

ShipSkin* GameLogic::GetSkinByName(const std::string& skinName) const {
    if (skinName.empty()) return nullptr;
    std::string wanted = lower(skinName);
    for (auto& s : shipSkins)
        if (s && lower(s->name()) == wanted) return s.get();
    return nullptr;
}

void GameLogic::SelectBoatToPlay(ShipSkin* targetSkin) {
    SwitchSkin(targetSkin);
    if (The::gameUI) MenuScreen::Open(The::gameUI->mainScreen.get(), true);
    if (targetSkin) {
        if (Ledger::Owns(targetSkin->name())) Var::selectedShipName = targetSkin->name();
        else Var::tempSelectedShip = targetSkin->name();
    }
    Var::SaveData();
}

void GameLogic::SwitchSkin(ShipSkin* newSkin) {
    PlayerControl* player = The::player.get();
    if (!player) return;
    player->SetSkin(newSkin);
    eng::Transform* t = player->transform();
    eng::Vector3 p = t->position();
    t->SetPosition({p.x, 2.0f, p.z});
    if (player->currentSkin) player->currentSkin->FireTrigger("Appear");
}
