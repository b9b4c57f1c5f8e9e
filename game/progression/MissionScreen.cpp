/*
 * Hands out a set of up to three missions for the day, restores it from the missions file and runs
 * the screen that shows it. CheckNewMissions decides between the two: a stale set is replaced
 * through SetMissions, a current one is filled into the cards by LoadMissions. Open makes that
 * check first, then either draws the cards at once on the main menu or, after a race, lets
 * MissionUpdate move their bars one after another. Countdown ticks beside this until Close stops
 * it through countdown_. The date, year and hand-out counter that tie these steps together live in
 * Var.
 */
#include "game/progression/MissionScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/Clock.h"
#include "game/presentation/Audio.h"
#include "game/presentation/CurrencyParticle.h"
#include "game/progression/Challenges.h"
#include "game/progression/MissionData.h"
#include "game/progression/MissionObjectUI.h"
#include "game/progression/Var.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"

namespace {

// Var::currentYear before any hand-out has written it.
constexpr int kYearUnknown = 2018;

// Switches the whole game object that holds the component. Null is skipped, so a layout may leave
// out a button or a label.
void show(eng::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

int64_t dayNumber(const Nubo::DateTime& d) { return d.ticks / Nubo::DateTime::TicksPerDay; }

// A direction evenly spread over the sphere (a point in the unit ball, pushed out to its edge).
eng::Vector3 randomDirection() {
    // Draws points in a cube and keeps those inside the unit ball, because scaling every cube
    // point would favour the corners. About half of the draws pass, so 32 misses in a row are next
    // to impossible; straight up is the answer then. The lower bound on len2 keeps the division
    // away from zero.
    for (int tries = 0; tries < 32; ++tries) {
        float x = eng::Random::Range(-1.0f, 1.0f);
        float y = eng::Random::Range(-1.0f, 1.0f);
        float z = eng::Random::Range(-1.0f, 1.0f);
        float len2 = x * x + y * y + z * z;
        if (len2 > 1e-6f && len2 <= 1.0f) {
            float len = std::sqrt(len2);
            return {x / len, y / len, z / len};
        }
    }
    return {0.0f, 1.0f, 0.0f};
}

// The three cards for the missions file; a layout with fewer cards writes empty records so the
// file keeps its three entries.
std::vector<MissionSaveData> currentCards() {
    std::vector<MissionSaveData> out;
    // A null card gives an empty record in its own place, so the cards after it keep their index
    // in the file.
    if (MissionScreen* s = The::missionScreen.get())
        for (auto& card : s->missions)
            if (out.size() < 3) out.push_back(card ? card->SaveData() : MissionSaveData());
    while (out.size() < 3) out.emplace_back();
    return out;
}

}  // namespace

void MissionScreen::Awake() {
    The::missionScreen = this;
    MenuScreen::Awake();
}

// The day of the year alone would match again a year later, hence the second test: a set from day
// 40 is stale on day 40 of the next year. An unknown year cannot be compared, so then the day
// alone decides.
bool MissionScreen::MissionsAreStale() {
    Nubo::DateTime today = Nubo::Clock::Current().Now();
    if (Var::missionsSeen == 0 || today.DayOfYear() != Var::missionDate) return true;
    return Var::currentYear != kYearUnknown && Var::currentYear != today.Year();
}

void MissionScreen::CheckNewMissions(bool firstTime) {
    The::missionScreen = this;
    // Registered before the tutorial check, so the collector is in place even when no cards are
    // handed out yet.
    Var::missionCards = currentCards;
    if (!Var::tutorialCompleted) return;
    if (!MissionsAreStale()) {
        LoadMissions(firstTime);
        return;
    }
    Nubo::DateTime today = Nubo::Clock::Current().Now();
    // Date and year are written first because SetMissions ends in a save.
    Var::missionDate = today.DayOfYear();
    Var::currentYear = today.Year();
    SetMissions(true);
}

void MissionScreen::SetMissions(bool save) {
    Challenges::ResetChallenges();
    GameLogic* logic = The::gameLogic.get();
    if (logic) {
        const std::vector<std::shared_ptr<MissionData>>* pools[3] = {&logic->easyMissions, &logic->mediumMissions,
                                                                     &logic->hardMissions};
        for (size_t i = 0; i < 3 && i < missions.size(); ++i) {
            const auto& pool = *pools[i];
            MissionObjectUI* card = missions[i].get();
            if (!card || pool.empty()) continue;
            const int length = static_cast<int>(pool.size());
            // The counter walks the three pools in step: at 0 each card gets entry 0 of its pool.
            // A pool of 10 runs out at index 10, and from there its card gets a random entry while
            // a longer pool still goes on in order.
            int index = Var::missionsSeen;
            if (index < 0 || index >= length) index = eng::Random::Range(0, length);
            if (pool[static_cast<size_t>(index)]) card->SetNewMission(*pool[static_cast<size_t>(index)]);
        }
    }
    if (!save) return;
    Var::Raise(Var::missionsSeen);
    Var::SaveData();
    Var::SaveMissionData();
}

void MissionScreen::LoadMissions(bool firstTime) {
    std::optional<CurrentMissions> saved = Var::LoadMissionData();
    if (!saved) {
        // Without a stored set the first entry of each pool is shown but not saved. The counter
        // stays 0, so MissionsAreStale answers true at the next check and a set is then handed out
        // and saved.
        Var::missionsSeen = 0;
        SetMissions(false);
        return;
    }
    for (size_t i = 0; i < 3 && i < missions.size(); ++i)
        if (missions[i]) missions[i]->LoadMission(saved->missions[i], firstTime);
    if (!firstTime) return;
    if (Var::currentYear == kYearUnknown) {
        // A set handed out by an older build: it wrote every card unpaid and told what it had paid
        // from the counters alone, so a card reached by now was paid then (or lost with an
        // unsaved balance, which nothing saved can tell). It is taken as paid; from now on the
        // file keeps the paid flags, and the year marks the set as ours.
        for (auto& card : missions)
            if (card && card->RewardPending()) card->complete = true;
        Var::currentYear = Nubo::Clock::Current().Now().Year();
        Var::SaveData();
        Var::SaveMissionData();
        return;
    }
    // Pays what is still due from an earlier run. Later loads have returned above.
    for (auto& card : missions)
        if (card && card->RewardPending()) card->PayReward();
}

void MissionScreen::Open(bool useAnimation, bool setPreviousMenu) {
    MenuScreen::Open(useAnimation, setPreviousMenu);
    // Has to come before the Setup calls below, which draw what the cards hold by then.
    CheckNewMissions(false);
    GuiControl* gui = The::gameUI.get();
    if (gui) {
        gui->RefreshCurrency();
        gui->HideProgressBar();  // it would stand over the title; Close brings it back on the menu
        gui->UnhideCurrency();
    }
    GameLogic* logic = The::gameLogic.get();
    const bool afterRace = logic && logic->gameState != GameState::MainMenu;
    // After a race the close button stays hidden until MissionUpdate has run the bars. The cards
    // are set up without animation here, so that MissionUpdate can move them in turn.
    if (afterRace) {
        show(backButton.get(), false);
        show(closeButton.get(), false);
        show(okCloseButtonText.get(), false);
        show(nextCloseButtonText.get(), true);
        for (size_t i = 0; i < missions.size(); ++i)
            if (missions[i]) missions[i]->Setup(static_cast<int>(i), false);
        eng::StartRoutine(this, MissionUpdate());
    } else {
        show(backButton.get(), needsBack);
        show(closeButton.get(), true);
        HardRefresh();
        show(okCloseButtonText.get(), true);
        show(nextCloseButtonText.get(), false);
    }
    countdown_ = eng::StartRoutine(this, Countdown());
}

void MissionScreen::Close(bool useAnimation) {
    MenuScreen::Close(useAnimation);
    // Countdown loops until it is stopped, and past midnight it puts its successor into
    // countdown_, so this handle is the one to stop.
    eng::StopRoutine(countdown_);
    countdown_ = {};
    GameLogic* logic = The::gameLogic.get();
    if (logic && logic->gameState == GameState::MainMenu && The::gameUI) The::gameUI->UnhideProgressBar();
}

void MissionScreen::Back() {
    MenuScreen::Back();
    if (GuiControl* gui = The::gameUI.get()) MenuScreen::Open(gui->mainScreen.get(), true);
}

void MissionScreen::BackButton() {
    GuiControl* gui = The::gameUI.get();
    if (gui) gui->ClickFeedback();
    Close(false);
    if (!gui) return;
    MenuScreen::Open(gui->mainScreen.get(), true);
    eng::StartRoutine(gui, gui->TempDisableInteractivity(0.25f));
}

void MissionScreen::CloseButton() {
    Close(true);
    GameLogic* logic = The::gameLogic.get();
    GuiControl* gui = The::gameUI.get();
    if (!logic || !gui) return;
    // The screen is reached from the menu and from a race end, so the game state decides what
    // follows. In Gameplay nothing happens beyond the close itself.
    switch (logic->gameState) {
        case GameState::MainMenu:
            gui->HideBackgroundFade(true);
            MenuScreen::Open(gui->mainScreen.get(), true);
            gui->EnableInteractivity();
            break;
        case GameState::GameOver:
            if (gui->gameOverScreen) gui->gameOverScreen->ShowGameOver(logic->gameOverType, true);
            break;
        case GameState::GameOverCoinsCollected: gui->ResetGame(); break;
        case GameState::Gameplay: break;
    }
}

// Goes by progress, not by the paid flag. Null cards are skipped, so an empty list counts as
// complete.
bool MissionScreen::AllMissionsComplete() {
    for (auto& card : missions)
        if (card && card->challangeCurrentValue < card->challangeCompleteValue) return false;
    return true;
}

void MissionScreen::HardRefresh() {
    for (size_t i = 0; i < missions.size(); ++i)
        if (missions[i]) missions[i]->Setup(static_cast<int>(i), true);
}

eng::Routine MissionScreen::CoinFlyEffect(eng::Vector3 pos, int pointsToAdd) {
    if (The::resources) Audio::PlayClip(The::resources->sounds.coinExplosion, 1.0f, false);
    GuiControl* gui = The::gameUI.get();
    eng::Transform* balance = gui && gui->primaryCurencyImage ? gui->primaryCurencyImage->transform() : nullptr;
    // At most 15 coins fly, however large the sum. Zero or less gives none, yet the balance is
    // still refreshed at the end.
    const int count = std::min(15, pointsToAdd);
    for (int i = 0; gui && i < count; ++i) {
        CurrencyParticle* p = gui->CreateCurrencyParticle(pos, balance, CurrencyType::Primary);
        if (!p) break;
        eng::Vector3 v = randomDirection();
        const float speed = static_cast<float>(eng::Random::Range(4, 9));
        v *= speed;
        // Turns every coin to negative z and stretches that axis, then adds a random lift. A
        // direction of (0.6, 0, 0.8) at speed 5 is (3, 0, 4); it becomes (3, 0, -12), and with a
        // lift of 10 (3, 10, -12).
        v.z = -3.0f * std::fabs(v.z);
        const float lift = static_cast<float>(eng::Random::Range(0, 15));
        v.y += lift;
        p->velocity = v;
    }
    co_await eng::wait_real_seconds(1.0f);
    // Looked up again, since the control may have gone during the wait.
    if (GuiControl* g = The::gameUI.get()) g->RefreshCurrency();
}

eng::Routine MissionScreen::MissionUpdate() {
    bool progressed = false;
    for (auto& card : missions)
        if (card && card->ProgressNow() > card->challangeOldValue) progressed = true;
    co_await eng::wait_real_seconds(0.1f);
    if (progressed) {
        for (size_t i = 0; i < missions.size(); ++i) {
            MissionObjectUI* card = missions[i].get();
            if (!card || card->challangeCurrentValue <= card->challangeOldValue) continue;
            const bool reached = card->challangeCurrentValue >= card->challangeCompleteValue;
            card->AnimateBar();
            // Holds the next card back until this bar has run. A card that reached its target gets
            // 1.5 seconds on top of animTime instead of 0.2, which leaves time for its completion.
            co_await eng::wait_real_seconds(animTime + (reached ? 1.5f : 0.2f));
        }
        co_await eng::wait_real_seconds(0.1f);
    }
    // Outside the test above, so the player can leave even when no card progressed.
    show(closeButton.get(), true);
}

void MissionScreen::SetButtonsInteractable(bool on) {
    if (backButton) backButton->interactable = on;
    if (closeButton) closeButton->interactable = on;
}

eng::Routine MissionScreen::Countdown() {
    using Nubo::DateTime;
    // The day is fixed once, so the loop can tell when the clock has passed into another one.
    // During the last second before midnight neither branch below runs and the last text stays.
    const DateTime start = Nubo::Clock::Current().Now();
    const int64_t day = dayNumber(start);
    const int64_t end = day * DateTime::TicksPerDay + 86'399 * DateTime::TicksPerSecond;  // 23:59:59
    while (true) {
        const DateTime now = Nubo::Clock::Current().Now();
        if (now.ticks < end) {
            // Whole seconds to 23:59:59, split into fields: at 20:00:00 there are 14399 left,
            // shown as 03:59:59.
            const int64_t left = (end - now.ticks) / DateTime::TicksPerSecond;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(left / 3600 % 24),
                          static_cast<int>(left / 60 % 60), static_cast<int>(left % 60));
            if (timerText) timerText->text = buf;
            show(missionTimerHolder.get(), true);
        } else if (dayNumber(now) != day) {
            // A new day while the screen is open: the new set comes at the next visit.
            show(missionTimerHolder.get(), false);
            // Both buttons are off across the two half-second waits around the redraw.
            SetButtonsInteractable(false);
            if (auto* a = GetComponent<eng::Animator>()) a->SetTrigger("Refresh");
            co_await eng::wait_real_seconds(0.5f);
            HardRefresh();
            co_await eng::wait_real_seconds(0.5f);
            // A fresh routine works out the new day and its end. It is stored before this one
            // finishes, so Close can stop it.
            countdown_ = eng::StartRoutine(this, Countdown());
            SetButtonsInteractable(true);
            co_return;
        }
        co_await eng::wait_real_seconds(1.0f);
    }
}
