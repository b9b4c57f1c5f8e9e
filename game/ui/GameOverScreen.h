#pragma once
#include <algorithm>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/GameState.h"
#include "game/core/The.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"
#include "game/ui/MenuScreen.h"

// The end-of-race screen. Its counting, interstitial rule, records and double reward come with
// the interface; until then it shows the result and collects: the collect button flies the
// race's coins into the balance and the scene reloads.
class GameOverScreen : public MenuScreen {
    ENG_COMPONENT(GameOverScreen)
public:
    GameOverType shownType = GameOverType::None;
    int timesShown = 0;
    eng::Ref<eng::Button> pointsButton;
    eng::Ref<eng::Transform> coinStart;
    eng::Ref<eng::Text> resultText;
    eng::Ref<eng::Text> coinsText;

    void ShowGameOver(GameOverType type, bool /*showInt*/) {
        shownType = type;
        ++timesShown;
        Var::tutorialCompleted = true;  // the first race is over, tutorial or not
        if (resultText) resultText->text = ResultLine(type);
        if (coinsText) coinsText->text = GuiControl::FormatBalance(Var::scoreInRun);
        if (GuiControl* ui = The::gameUI.get()) ui->UnhideCurrency();
        MenuScreen::Open(this, true);
    }

    static std::string ResultLine(GameOverType type) {
        PlayerControl* player = The::player.get();
        GuiControl* ui = The::gameUI.get();
        if (type == GameOverType::WinRace) return "YOU WON!";
        if (type == GameOverType::Crash) return "CRASHED!";
        if (player && ui)
            if (auto it = ui->placeTexts.find(player->racePosition); it != ui->placeTexts.end())
                return it->second + " PLACE";
        return "RACE OVER";
    }

    void CollectScoreButton() {
        GuiControl* ui = The::gameUI.get();
        GameLogic* logic = The::gameLogic.get();
        if (ui) ui->ClickFeedback();
        if (!ui || !logic || logic->coinsCollected) return;
        logic->coinsCollected = true;
        if (pointsButton) pointsButton->interactable = false;
        if (Var::scoreInRun < 1) {
            ui->ResetGame();
            return;
        }
        logic->scoreGained = Var::scoreInRun;
        eng::Vector3 from = coinStart ? coinStart->position() : transform()->position();
        eng::Ref<eng::Transform> target(ui->primaryCurencyImage ? ui->primaryCurencyImage->transform() : nullptr);
        int coins = static_cast<int>(std::min(30.0, Var::scoreInRun));
        eng::StartRoutine(this, ui->CoinFlyEffect(from, target, true, coins, CurrencyType::Primary, true));
        ui->DisableInteractivity();
    }
};
