#include "game/ui/GuiControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/presentation/Audio.h"
#include "game/presentation/CurrencyParticle.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"
#include "game/ui/InGameScreen.h"
#include "game/ui/MenuScreen.h"

void GuiControl::Awake() {
    The::gameUI = this;
    The::shopMenu = shopMenu;
    The::missionScreen = missionScreen;
    Var::LoadOrMigrateShopData();  // the owned boats, before anything asks about them
}

void GuiControl::Start() {
    placeTexts.clear();
    int racers = The::racingControl ? The::racingControl->racerCount : 4;
    for (int i = 0; i <= racers + 1; ++i) placeTexts[i] = std::to_string(i) + Nubo::Math::Math::GetLastIntegerSuffix(i);
    if (missionScreen) missionScreen->CheckNewMissions(true);
    if (auto* display = dynamic_cast<InGameScreen*>(inGameScreen.get())) {
        if (display->racePositionText && The::player) {
            int place = The::player->racePosition;
            display->racePositionText->text = std::to_string(place) + Nubo::Math::Math::GetLastIntegerSuffix(place);
            display->racePositionText->gameObject()->SetActive(Var::tutorialCompleted);
        }
        if (display->bossRaceText) display->bossRaceText->gameObject()->SetActive(false);
    }
    if (The::gameLogic) The::gameLogic->gameState = GameState::MainMenu;
    RefreshCurrency();
    RefreshLevel();
    MenuScreen::Open(mainScreen.get(), true);
}

void GuiControl::Update() {
    GameLogic* logic = The::gameLogic.get();
    if (logic && logic->gameState != GameState::MainMenu && mainScreen && mainScreen->open) mainScreen->Close(true);
    if (logic && logic->gameState == GameState::Gameplay) {
        auto* display = dynamic_cast<InGameScreen*>(inGameScreen.get());
        if (display && !display->open) MenuScreen::Open(display, true);
        int place = The::player ? The::player->racePosition : 0;
        if (display && place != prevPlayerPosition_) display->UpdatePositionText();
        prevPlayerPosition_ = place;
    }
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

void GuiControl::ClickFeedback() {
    if (ResourceManager* res = The::resources.get()) Audio::PlayClip(res->sounds.click, 1.0f, false);
}

eng::Routine GuiControl::TempDisableInteractivity(float waitTime) {
    DisableInteractivity();
    co_await eng::wait_real_seconds(waitTime);
    EnableInteractivity();
}

CurrencyParticle* GuiControl::CreateCurrencyParticle(eng::Vector3 pos, eng::Transform* target, CurrencyType type) {
    CurrencyParticle* tmpl = currencyParticle.get();
    if (!tmpl) return nullptr;
    CurrencyParticle* p = eng::Instantiate(tmpl, pos, eng::IdentityQuat(), transform());
    if (!p) return nullptr;
    p->type = type;
    p->target = target;
    p->Refresh();
    return p;
}

eng::Routine GuiControl::CoinFlyEffect(eng::Vector3 pos, eng::Ref<eng::Transform> target, bool reset, int coinsToShow,
                                       CurrencyType type, bool useCounter) {
    if (ResourceManager* res = The::resources.get()) Audio::PlayClip(res->sounds.coinExplosion, 1.0f, false);
    for (int i = 0; i < coinsToShow; ++i) CreateCurrencyParticle(pos, target.get(), type);
    co_await eng::wait_real_seconds(0.6f);
    if (type != CurrencyType::Primary || !useCounter) {
        co_await eng::wait_real_seconds(1.0f);
    } else {
        // The balance already holds the race's coins: count the label from before them to it.
        double shown = Var::totalScore - Var::scoreInRun;
        float t = 0.0f;
        while (t < 1.0f) {
            t += eng::Time::deltaTime();
            float v = static_cast<float>(shown) + (static_cast<float>(Var::totalScore) - static_cast<float>(shown)) *
                                                      std::min(t, 1.0f);
            if (primaryCurrencyText)
                primaryCurrencyText->text = Nubo::Math::Math::GetNumberWithSuffix(
                    static_cast<double>(std::nearbyint(v)), 2, false, Var::suffixSize, false,
                    Nubo::Math::RoundingType::Down);
            co_await eng::next_frame();
        }
    }
    co_await eng::wait_real_seconds(0.25f);
    if (reset) ResetGame();
}

void GuiControl::ResetGame() {
    fading = true;
    if (The::gameLogic) The::gameLogic->gameState = GameState::GameOverCoinsCollected;
    Var::scoreInRun = 0;
    Var::gameCount += 1;
    Var::SaveData();
    eng::StartRoutine(this, ReloadAfterFade());
}

eng::Routine GuiControl::ReloadAfterFade() {
    co_await eng::wait_real_seconds(0.2f);
    eng::Tween::CancelAll();
    eng::SceneManager::LoadScene("GameScene");
}
