#include "game/ui/GuiControl.h"

#include "engine/ui/Text.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/progression/Var.h"
#include "game/ui/MenuScreen.h"

void GuiControl::Awake() { The::gameUI = this; }

void GuiControl::Start() {
    if (The::gameLogic) The::gameLogic->gameState = GameState::MainMenu;
    RefreshCurrency();
    RefreshLevel();
    MenuScreen::Open(mainScreen.get(), true);
}

void GuiControl::Update() {
    GameLogic* logic = The::gameLogic.get();
    if (logic && logic->gameState != GameState::MainMenu && mainScreen && mainScreen->open) mainScreen->Close(true);
    if (Var::totalScore != shownScore_) RefreshCurrency();
}

void GuiControl::RefreshCurrency() {
    shownScore_ = Var::totalScore;
    if (primaryCurrencyText)
        primaryCurrencyText->text = Nubo::Math::Math::GetNumberWithSuffix(Var::totalScore, 2, false, Var::suffixSize,
                                                                          false, Nubo::Math::RoundingType::Down);
}

void GuiControl::RefreshLevel() {
    if (stageText) stageText->text = "STAGE " + std::to_string(Var::startingLevel + 1);
}

void GuiControl::EnableInteractivity() {
    if (interactivityBlocker) interactivityBlocker->SetActive(false);
}
void GuiControl::DisableInteractivity() {
    if (interactivityBlocker) interactivityBlocker->SetActive(true);
}
void GuiControl::ShowBackgroundFade(bool force) {
    if (backgroundFadeVisible && !force) return;
    backgroundFadeVisible = true;
}
void GuiControl::HideBackgroundFade(bool force) {
    if (!backgroundFadeVisible && !force) return;
    backgroundFadeVisible = false;
}
