/*
 * Drives the scene's UI by the game state held in GameLogic, from the main menu through a race to
 * a scene reload. Awake has to find the screens before Start picks one of them. StartGame moves
 * the state to Gameplay, and Update reads that state each frame to set the progress bar, the open
 * screen and the fade. After a race CoinFlyEffect counts the shown balance up and can hand over to
 * ResetGame, which loads the scene again. Balance, run coins and progress live in Var, outside
 * this component, while the visibility flags here keep repeated show and hide calls from
 * restarting an animation.
 */
#include "game/ui/GuiControl.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/Cheats.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/platform/AdsManager.h"
#include "game/presentation/Audio.h"
#include "game/presentation/CurrencyParticle.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/InGameScreen.h"
#include "game/ui/MenuScreen.h"
#include "game/world/JumpRamp.h"

namespace {

// Without a GameLogic the state reads as MainMenu, and SetState then changes nothing, so callers
// need no null check of their own.
GameState State() {
    GameLogic* logic = The::gameLogic.get();
    return logic ? logic->gameState : GameState::MainMenu;
}

void SetState(GameState s) {
    if (GameLogic* logic = The::gameLogic.get()) logic->gameState = s;
}

void Trigger(const eng::Ref<eng::Animator>& a, const char* name) {
    if (eng::Animator* anim = a.get()) anim->SetTrigger(name);
}

// An absent list counts as owning nothing, so callers may ask before the shop data has created it.
bool Owns(const std::string& name) {
    return Var::boughtShips &&
           std::find(Var::boughtShips->begin(), Var::boughtShips->end(), name) != Var::boughtShips->end();
}

// A direction spread evenly over the sphere, from two draws made one at a time.
eng::Vector3 RandomDirection() {
    // Equal slices of z cover equal areas of a sphere, so a uniform z does not crowd directions at
    // the poles. The draws are separate statements because C++ leaves the evaluation order of
    // function arguments open, and the same random sequence could then give other directions.
    float z = eng::Random::Range(-1.0f, 1.0f);
    float phi = eng::Random::Range(0.0f, 6.28318531f);
    // Gives the vector length 1: z = 0.6 leaves r = sqrt(1 - 0.36) = 0.8. The max keeps a tiny
    // negative rounding result away from sqrt, which would return NaN.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return eng::Vector3(r * std::cos(phi), r * std::sin(phi), z);
}

}  // namespace

// ---------------------------------------------------------------- start-up

void GuiControl::Awake() {
    eng::Application::SetTargetFrameRate(120);
    The::gameUI = this;
    if (topPanel) topPanel->SetActive(true);

    // The screens have to be set up before the lookups by name below. A screen that is not found
    // leaves its reference null and is logged, which is why the later code tests each reference
    // before using it.
    MenuScreen::SetupMenuScreens(transform());
    mainScreen = dynamic_cast<MainMenu*>(MenuScreen::GetByName("MainScreen"));
    inGameScreen = dynamic_cast<InGameScreen*>(MenuScreen::GetByName("InGame"));
    gameOverScreen = dynamic_cast<GameOverScreen*>(MenuScreen::GetByName("GameOver"));
    shopMenu = dynamic_cast<ShopMenu*>(MenuScreen::GetByName("Shop"));
    missionScreen = dynamic_cast<MissionScreen*>(MenuScreen::GetByName("MissionScreen"));
    for (const char* name : {"MainScreen", "InGame", "GameOver", "Shop", "MissionScreen"})
        if (!MenuScreen::GetByName(name)) eng::Log::Error(std::string("Can't find menu screen ") + name);
    The::shopMenu = shopMenu;
    The::missionScreen = missionScreen;

    // Without this nobody would read the shop file, and the first unlock would write a list
    // holding only that boat.
    Var::LoadOrMigrateShopData();

    // The routine is hosted on GameLogic, so without one the short block at start-up is skipped.
    if (GameLogic* logic = The::gameLogic.get()) eng::StartRoutine(logic, TempDisableInteractivity(0.25f));
}

std::map<int, std::string> GuiControl::BuildPlaceTexts(int racerCount) {
    std::map<int, std::string> texts;
    // The upper bound is inclusive: 5 racers give the keys 0 to 6. The range 11-13 has a rule of
    // its own because 11 ends in 1 and still reads "11th", while 21 reads "21st".
    for (int i = 0; i <= racerCount + 1; ++i)
        texts[i] = Nubo::Math::Math::ExpandPluralization("{0}[0;11-13=th,*1=st,*2=nd,*3=rd;th]", std::to_string(i));
    return texts;
}

void GuiControl::Start() {
    if (Var::firstRunInSession) ShowLoadingScreen(2.0f);
    RacingControl* rc = The::racingControl.get();
    placeTexts = BuildPlaceTexts(rc ? rc->racerCount : 0);
    // Runs before the first screen is chosen, since that choice below asks whether all missions
    // are complete.
    if (MissionScreen* missions = missionScreen.get()) missions->CheckNewMissions(true);

    InGameScreen* inGame = inGameScreen.get();
    PlayerControl* player = The::player.get();
    if (inGame && inGame->racePositionText) {
        int place = player ? player->racePosition : 0;
        inGame->racePositionText->text = std::to_string(place) + Nubo::Math::Math::GetLastIntegerSuffix(place);
    }
    if (inGame && inGame->boostText) inGame->boostText->gameObject()->SetActive(false);
    if (bestPositionRect) bestPositionRect->gameObject()->SetActive(false);

    Refresh();
    SetState(GameState::MainMenu);
    SetProgressFill(0.0f);
    if (inGame && inGame->racePositionText) inGame->racePositionText->gameObject()->SetActive(Var::tutorialCompleted);
    if (inGame && inGame->bossRaceText) inGame->bossRaceText->gameObject()->SetActive(false);

    MissionScreen* missions = missionScreen.get();
    if (!Var::tutorialCompleted) {
        // The first race starts from the tutorial's own overlay.
        if (tutorialUI) tutorialUI->SetActive(true);
        // Forced, because the fade flag starts as false and an unforced call would return at once,
        // leaving the overlay's alpha as the scene has it.
        HideBackgroundFade(true);
    } else if (!Var::firstRunInSession || !missions || missions->AllMissionsComplete()) {
        OpenMainScreen();
    } else {
        MenuScreen::Open(missions, true);
        EnableInteractivity();
        ShowBackgroundFade(true);
    }

    // Cleared and saved as the last step of Start, so the first-run mark is written out once and
    // is gone at the next start.
    if (Var::firstRunEver) {
        Var::firstRunEver = false;
        Var::SaveData();
    }
}

// ---------------------------------------------------------------- every frame

void GuiControl::Update() {
    GameLogic* logic = The::gameLogic.get();
    PlayerControl* player = The::player.get();
    InGameScreen* inGame = inGameScreen.get();
    MainMenu* menu = mainScreen.get();
    GameState state = State();

    if (state == GameState::Gameplay) {
        if (player) {
            // The bar fills 15 units earlier while the tutorial is not completed. With a level
            // distance of 100 and a start at 0, z = 42.5 then reads 42.5 / 85 = 0.5, and from z =
            // 85 on the clamp holds it at 1.
            float d = Var::tutorialCompleted ? 0.0f : -15.0f;
            float z = player->transform()->position().z;
            float progress = eng::Mathf::Clamp01((z - Var::levelDistanceStart) /
                                                 (static_cast<float>(Var::levelCompleteDistance) + d));
            SetProgressFill(progress);
            // The text is rebuilt just when the place changes. The remembered place starts at 0,
            // so the first real place of a race counts as a change.
            if (player->racePosition != prevPlayerPosition_) {
                if (inGame) inGame->UpdatePositionText();
                prevPlayerPosition_ = player->racePosition;
            }
        }
        // Brings up the race screen whichever code switched the state to Gameplay, so a race not
        // started through StartGame gets it too. Once that screen is open and the menu closed, the
        // block is skipped.
        if ((menu && menu->open) || !inGame || !inGame->open) {
            MenuScreen::CloseAll(false, true);
            MenuScreen::Open(inGame, true);
        }
    } else if (state == GameState::GameOver && logic &&
               (logic->gameOverType == GameOverType::LoseRace || logic->gameOverType == GameOverType::WinRace)) {
        // Just a won or lost race fills the bar; any other ending leaves it where the player
        // stopped.
        SetProgressFill(1.0f);
    }

    // The dark background belongs behind everything except the menu, the race and the tutorial
    // overlay, and an open game-over screen overrides those three. This is decided anew each
    // frame, so a fade requested elsewhere lasts only as long as it agrees with this test.
    bool racingView =
        (menu && menu->open) || (inGame && inGame->open) || (tutorialUI && tutorialUI->activeInHierarchy());
    bool gameOverOpen = gameOverScreen && gameOverScreen->open;
    if (racingView && !gameOverOpen) HideBackgroundFade();
    else ShowBackgroundFade();

    if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) BackButton();
}

void GuiControl::SetProgressFill(float progress) {
    eng::RectTransform* fill = distanceSlider.get();
    eng::RectTransform* area = distanceFillArea.get();
    if (!fill || !area) return;
    float full = area->width();
    // The right edge is set as an offset from the full width: with an area 400 wide, progress 0.25
    // gives -300, and progress 1 gives 0, the full bar.
    const eng::Vector2 target(eng::Mathf::Lerp(-full, 0.0f, progress), 0.0f);
    // Before the start and after the finish the fill stands still: where it is already there,
    // a write would move nothing and only lay the bar out again.
    if (fill->offsetMax() == target) return;
    fill->SetOffsetMax(target);
}

// ---------------------------------------------------------------- race

void GuiControl::StartGame() {
    GameLogic* logic = The::gameLogic.get();
    PlayerControl* player = The::player.get();
    // All refusals come before the first change, so a rejected press leaves no trace. The state
    // test also makes a second press harmless, because the first one has already left MainMenu.
    if (loadingScreenEnabled) return;
    if (shopMenu && shopMenu->open) return;
    if (State() != GameState::MainMenu) return;
    if (player && player->inAir) return;
    if (interactivityBlocker && interactivityBlocker->activeSelf()) return;

    if (InGameScreen* inGame = inGameScreen.get(); inGame && inGame->bossRaceText)
        inGame->bossRaceText->gameObject()->SetActive(false);
    eng::StartRoutine(this, TempDisableInteractivity(0.25f));
    if (playButton) playButton->SetActive(false);

    Var::gemsInRun = 0;
    Var::scoreInRun = 0;
    HideCurrency();
    UnhideProgressBar();
    // The flag is read before it is cleared, so the tween pool is set up with the first race only.
    // Start reads the same flag: once it is false, a reloaded scene skips the loading screen and
    // the mission screen and opens the main menu.
    if (Var::firstRunInSession) eng::Tween::Init(1500);
    Var::firstRunInSession = false;

    MenuScreen::Open(inGameScreen.get(), true);
    EnableInteractivity();
    SetState(GameState::Gameplay);
    Var::SaveData();

    if (logic) {
        std::vector<eng::Ref<Pawn>> racers = logic->pawns;  // StartMoving may change the list
        // Racers start last, when the run's counters are zero and the state is already Gameplay,
        // so anything they do on starting counts towards the new run. The copy holds references,
        // and one that has become null is skipped.
        for (auto& p : racers)
            if (p) p->StartMoving();
    }
}

// Zeroing the run's coins has to come after CoinFlyEffect has counted them up, because that count
// derives the old balance from them. With the state moved on, RefreshCurrency shows the full total
// from here.
void GuiControl::ResetGame() {
    fading = true;
    SetState(GameState::GameOverCoinsCollected);
    Var::scoreInRun = 0;
    Var::Raise(Var::gameCount);
    Var::SaveData();
    Trigger(fadeAnimator, "FadeToBlack");
    eng::StartRoutine(this, ReloadAfterFade());
}

// Waits in real time, so a slowed or stopped game clock cannot hold up the reload. Tweens are
// cancelled before the load so that none keeps running against objects of the scene being left.
eng::Routine GuiControl::ReloadAfterFade() {
    co_await eng::wait_real_seconds(0.2f);
    eng::Tween::CancelAll();
    eng::SceneManager::LoadScene("GameScene");
}

void GuiControl::OpenMainScreen() {
    MenuScreen::Open(mainScreen.get(), true);
    EnableInteractivity();
    HideBackgroundFade(true);
}

void GuiControl::BackButton() {
    GameLogic* logic = The::gameLogic.get();
    // The key is ignored while coins may not be collected, while input is blocked and during a
    // race. After that a screen with autoOrder off, an open shop or missions over the main menu
    // handle it themselves; in the remaining cases the exit prompt appears. If one of those cases
    // holds without an active screen, the key is swallowed.
    if (logic && !logic->canCollectCoins) return;
    if (interactivityBlocker && interactivityBlocker->activeSelf()) return;
    if (State() == GameState::Gameplay) return;

    MenuScreen* active = MenuScreen::activeScreen.get();
    bool selfHandled = active && !active->autoOrder;
    bool shopOpen = shopMenu && shopMenu->open;
    bool missionsOnMenu = missionScreen && missionScreen->open && State() == GameState::MainMenu;
    if (selfHandled || shopOpen || missionsOnMenu) {
        if (active) active->Back();
        return;
    }
    AdsManager::Instance().showExitPopUp();
}

void GuiControl::CloseGame() { eng::Application::Quit(); }

void GuiControl::ResetProgress() {
    Var::ResetData();
    std::error_code ec;
    // The error_code overload does not throw, and a file that does not exist is no error, so only
    // a real failure to delete is logged. The scene reloads in either case.
    std::filesystem::remove(eng::Application::persistentDataPath() + "/challenges.bin", ec);
    if (ec) eng::Log::Error("Could not delete the old challenges file: " + ec.message());
    eng::SceneManager::LoadScene("GameScene");
}

// ---------------------------------------------------------------- balance, level, progress

std::string GuiControl::FormatBalance(double value) {
    // Rounding down keeps the bar from showing more than the player holds.
    return Nubo::Math::Math::GetNumberWithSuffix(value, 2, false, Var::suffixSize, false,
                                                 Nubo::Math::RoundingType::Down);
}

void GuiControl::ShowBalance(double value) {
    if (eng::Text* t = primaryCurrencyText.get()) t->text = FormatBalance(value);
}

void GuiControl::Refresh() {
    // Flashes when the total has grown since the last Refresh. The remembered total starts at 0
    // with each new controller, so its first Refresh flashes for any positive balance.
    if (oldScore_ < Var::totalScore) Trigger(primaryCurrencyAnimator, "Flash");
    RefreshCurrency();
    // The upgrade buttons refresh here once they exist.
    oldScore_ = Var::totalScore;
    RefreshLevel();
    // One unowned boat within reach is enough, and a price equal to the balance counts. The flag
    // is only raised here, not cleared.
    if (GameLogic* logic = The::gameLogic.get())
        for (auto& ref : logic->shipSkins)
            if (ShipSkin* s = ref.get(); s && !Owns(s->name()) && s->price <= Var::totalScore) {
                ShopMenu::hasNewShips = true;
                break;
            }
}

void GuiControl::RefreshCurrency() {
    GameState state = State();
    double shown = Var::totalScore;
    // With 460 before the race and 40 earned, the bar reads 460 + 40 = 500 while racing. Once the
    // coins are booked the total is 500, and the game-over state shows 500 - 40 = 460 until they
    // are collected.
    if (state == GameState::Gameplay) shown = Var::totalScore + Var::scoreInRun;
    // The race's coins are booked when it ends, but the player sees them arrive when they are
    // collected: until then the balance reads as before the race.
    else if (state == GameState::GameOver) shown = Var::totalScore - Var::scoreInRun;
    ShowBalance(shown);
}

void GuiControl::RefreshLevel() {
    if (eng::Text* t = stageText.get()) {
        t->gameObject()->SetActive(true);
        t->text = std::to_string(Var::startingLevel);
    }
}

void GuiControl::RefreshBestDistance() {
    // Without a best distance the marker stays hidden, as Start left it.
    if (!(Var::bestTravelDistance > 0)) return;
    eng::RectTransform* marker = bestPositionRect.get();
    eng::RectTransform* area = distanceFillArea.get();
    if (!marker || !area) return;
    marker->gameObject()->SetActive(true);
    float fraction = eng::Mathf::Clamp01(
        static_cast<float>((Var::bestTravelDistance - Var::levelDistanceStart) / Var::levelCompleteDistance));
    float w = area->width();
    eng::Vector2 p = marker->anchoredPosition();
    // The marker is placed from the centre of the area, unlike the fill: with a width of 400, a
    // fraction of 0.25 lands at -100. Its height is kept.
    marker->SetAnchoredPosition(eng::Vector2(eng::Mathf::Lerp(-w * 0.5f, w * 0.5f, fraction), p.y));
}

void GuiControl::HideCurrency() {
    if (!currencyVisible_) return;
    currencyVisible_ = false;
    Trigger(currencyAnimator, "Hide");
}

void GuiControl::UnhideCurrency() {
    if (currencyVisible_) return;
    currencyVisible_ = true;
    Trigger(currencyAnimator, "Unhide");
}

void GuiControl::HideProgressBar() {
    if (!progressBarVisible_) return;
    progressBarVisible_ = false;
    if (progressBar) progressBar->SetActive(false);
}

void GuiControl::UnhideProgressBar() {
    if (progressBarVisible_) return;
    progressBarVisible_ = true;
    if (progressBar) progressBar->SetActive(true);
}

void GuiControl::HideProgressBarImmediate() {
    // Does not look at the flag first, so the bar is switched off even if the flag already says
    // hidden.
    if (progressBar) progressBar->SetActive(false);
    progressBarVisible_ = false;
}

// ---------------------------------------------------------------- fades and input

void GuiControl::TweenBackgroundFade(float from, float to, float seconds) {
    // The running fade is cancelled first, or two tweens would write the same alpha. The callback
    // holds its own reference and tests it, since the canvas group may be destroyed before the
    // tween ends.
    eng::Tween::Cancel(backgroundFadeTween_);
    eng::Ref<eng::CanvasGroup> group = backgroundFadeCanvas;
    if (!group) return;
    group->alpha = from;
    backgroundFadeTween_ = eng::Tween::Value(this, from, to, seconds)
                               .SetEase(eng::Ease::EaseOutQuad)
                               .SetIgnoreTimeScale()
                               .SetOnUpdate([group](float a) {
                                   if (group) group->alpha = a;
                               })
                               .id();
}

void GuiControl::ShowBackgroundFade(bool force) {
    // Update calls this or its counterpart each frame; without the test the tween would restart
    // every time and stay near its starting alpha. Forcing restarts it on purpose.
    if (backgroundFadeVisible_ && !force) return;
    backgroundFadeVisible_ = true;
    TweenBackgroundFade(0.0f, 1.0f, 0.5f);
}

void GuiControl::HideBackgroundFade(bool force) {
    if (!backgroundFadeVisible_ && !force) return;
    backgroundFadeVisible_ = false;
    TweenBackgroundFade(1.0f, 0.0f, 0.5f);
}

void GuiControl::ShowBackgroundFadeImmediately() {
    backgroundFadeVisible_ = true;
    TweenBackgroundFade(0.0f, 1.0f, 0.01f);
}

void GuiControl::HideBackgroundFadeImmediately() {
    backgroundFadeVisible_ = false;
    TweenBackgroundFade(1.0f, 0.0f, 0.01f);
}

// The blocker is a plain switch, not a count: the last call wins, so one enable ends every block
// requested before it.
void GuiControl::DisableInteractivity() {
    if (interactivityBlocker) interactivityBlocker->SetActive(true);
}

void GuiControl::EnableInteractivity() {
    if (interactivityBlocker) interactivityBlocker->SetActive(false);
}

eng::Routine GuiControl::TempDisableInteractivity(float waitTime) {
    eng::Ref<GuiControl> self(this);
    self->DisableInteractivity();
    co_await eng::wait_real_seconds(waitTime);
    // The controller may be gone after the wait, for example through a scene reload, so the
    // reference is tested before it is used.
    if (self) self->EnableInteractivity();
}

void GuiControl::ShowLoadingScreen(float loadingTime) {
    loadingScreenEnabled = true;
    if (loadingScreen) loadingScreen->SetActive(true);
    eng::StartRoutine(this, LoadingScreenSequence(loadingTime));
}

// Fills the bar over loadingTime, then fades the screen out and the sound in over 0.2 seconds.
// loadingScreenEnabled stays true until the very end, so StartGame refuses to start during the
// fade as well.
eng::Routine GuiControl::LoadingScreenSequence(float loadingTime) {
    eng::CanvasGroup* g = loadingScreen ? loadingScreen->GetComponent<eng::CanvasGroup>() : nullptr;
    eng::Ref<eng::CanvasGroup> group(g);
    eng::Ref<eng::RectTransform> bar = loadingBar;
    eng::Ref<eng::RectTransform> barParent(bar ? bar->parentRectTransform() : nullptr);
    eng::AudioListener::SetVolume(0.0f);
    if (group) group->alpha = 1.0f;
    float t = 0.0f;
    while (t < 1.0f) {
        // The lower limit keeps a loading time of 0 from dividing by zero. With 2 seconds and
        // frames of 0.02 seconds each step adds 0.01, so the bar takes about 100 frames.
        t += eng::Time::deltaTime() / std::max(loadingTime, 1e-4f);
        if (bar && barParent)
            bar->SetOffsetMax(eng::Vector2(eng::Mathf::Lerp(-barParent->width(), 0.0f, t), bar->offsetMax().y));
        co_await eng::next_frame();
    }
    t = 0.0f;
    while (t < 1.0f) {
        t += eng::Time::deltaTime() / 0.2f;
        // The last step can carry t past 1; the clamp makes the fade end at alpha 0 and the volume
        // at its full mix.
        float k = eng::Mathf::Clamp01(t);
        if (group) group->alpha = 1.0f - k;
        eng::AudioListener::SetVolume(Audio::MixVolume(k));
        co_await eng::next_frame();
    }
    if (loadingScreen) loadingScreen->SetActive(false);
    loadingScreenEnabled = false;
}

// ---------------------------------------------------------------- coins

CurrencyParticle* GuiControl::CreateCurrencyParticle(const eng::Vector3& pos, eng::Transform* target,
                                                     CurrencyType type) {
    CurrencyParticle* original = currencyParticle.get();
    if (!original) {
        eng::Log::Error("No coin particle template to fly coins with");
        return nullptr;
    }
    CurrencyParticle* p = eng::Instantiate(original, pos, eng::IdentityQuat(), transform());
    if (!p) return nullptr;
    // The copy is switched on explicitly, so the template itself can stay inactive in the scene.
    // Type and target are set before Refresh so that it finds them in place.
    p->gameObject()->SetActive(true);
    p->type = type;
    p->target = target;
    p->Refresh();
    return p;
}

// Bursts the coins, lets them fly for 0.6 seconds, then spends about another 1.25 seconds counting
// or just waiting. ResetGame comes last, and only on request, because it clears the run's coins
// that the count needs.
eng::Routine GuiControl::CoinFlyEffect(eng::Vector3 pos, eng::Ref<eng::Transform> target, bool reset, int coinsToShow,
                                       CurrencyType type, bool useCounter) {
    eng::Ref<GuiControl> self(this);
    if (ResourceManager* res = The::resources.get()) Audio::PlayClip(res->sounds.coinExplosion, 1.0f, false);
    for (int i = 0; i < coinsToShow; ++i) {
        CurrencyParticle* p = CreateCurrencyParticle(pos, target.get(), type);
        if (!p) break;
        eng::Vector3 direction = RandomDirection();
        int speed = eng::Random::Range(7, 14);
        eng::Vector3 v = direction * static_cast<float>(speed);
        // Sends every coin to the negative z side with up to three times its depth speed: a z of 5
        // or -5 becomes -15, while x and y keep the even spread.
        v.z = -3.0f * std::fabs(v.z);
        p->velocity = v;
    }
    co_await eng::wait_real_seconds(0.6f);
    if (!self) co_return;

    if (type != CurrencyType::Primary || !useCounter) {
        co_await eng::wait_real_seconds(1.0f);
        co_await eng::wait_real_seconds(0.25f);
    } else {
        // The race's coins were booked when it ended: the counter only shows them arriving,
        // from the balance before the race to the balance now, and adds nothing.
        float after = static_cast<float>(Var::totalScore);
        float before = static_cast<float>(Var::totalScore - Var::scoreInRun);
        float t = 0.0f;
        while (t < 1.0f) {
            // Writes the balance directly, since RefreshCurrency would keep showing the old amount
            // in the game-over state. From 460 to 500, t = 0.5 shows 480, rounded to whole coins.
            t += eng::Time::deltaTime();
            float shown = std::nearbyint(eng::Mathf::Lerp(before, after, t));
            if (self) self->ShowBalance(shown);
            co_await eng::next_frame();
        }
        co_await eng::wait_real_seconds(0.25f);
    }
    if (reset && self) self->ResetGame();
}

void GuiControl::ClickFeedback() {
    if (ResourceManager* res = The::resources.get()) ClickFeedback(res->sounds.click);
}

void GuiControl::ClickFeedback(const eng::AudioClipPtr& clip) { Audio::PlayClip(clip, 1.0f, false); }

// ---------------------------------------------------------------- boats

void GuiControl::CloseBoatPopup(bool equipBoat) {
    ShipSkin* skin = currentlyUnlockedSkin_.get();
    if (!equipBoat || !skin) return;
    Var::selectedShipName = skin->name();
    if (State() == GameState::MainMenu)
        if (PlayerControl* player = The::player.get()) player->SetSkin(skin);
    Var::SaveData();
}

void GuiControl::SetSpriteState(const eng::SpritePtr& pressedSprite, eng::Button* button) {
    if (button) button->spriteState.pressedSprite = pressedSprite;
}

void GuiControl::AddAllShips() {
    GameLogic* logic = The::gameLogic.get();
    if (!logic) return;
    // Creates the list if there is none, so the push below has something to write to. Boats
    // already owned are skipped, which keeps names unique, and the file is saved once after the
    // loop.
    if (!Var::boughtShips) Var::boughtShips.emplace();
    for (auto& ref : logic->shipSkins) {
        ShipSkin* s = ref.get();
        if (!s || Owns(s->name())) continue;
        Var::boughtShips->push_back(s->name());
        eng::Log::Info("Bought ships CHEAT!");
    }
    Var::SaveShopData();
}

void GuiControl::ClearAllShips() {
    Var::ClearShips();
    // The selection moves to a boat that is still owned, and the player takes its skin at once.
    // With nothing left in the list the selected name stays as it was.
    if (Var::boughtShips && !Var::boughtShips->empty()) Var::selectedShipName = Var::boughtShips->front();
    Var::tempSelectedShip.clear();
    if (PlayerControl* player = The::player.get()) player->SetSkin(Var::selectedShipName);
    Var::SaveShopData();
}

// ---------------------------------------------------------------- developer switches

void GuiControl::ToggleAds(bool value) { Cheats::noAds = value; }
void GuiControl::ToggleGodmodeCheat(bool value) { Cheats::godmode = value; }
void GuiControl::TogglePerfectCheat(bool value) { Cheats::alwaysPerfect = value; }
void GuiControl::SetAcceleration(float value) { Pawn::acceleration = value; }
void GuiControl::SetDrag(float value) { Pawn::drag = value; }
// The cast drops the fraction, so 44.9 becomes 44.
void GuiControl::SetMaxAngle(float value) { Pawn::maxAngle = static_cast<int>(value); }
void GuiControl::SetSpeedMultiplier(float value) { Pawn::speedMultiplier = value; }
void GuiControl::SetBoost(float value) { PlayerControl::boostMultiplier = value; }
void GuiControl::SetMinSpeed(float value) {
    PlayerControl::playerStartingSpeed = value;
    // The starting speed is shared, but the live player holds a speed of its own, so both are set
    // for the change to show at once.
    if (PlayerControl* player = The::player.get()) player->normalSpeed = value;
}
void GuiControl::SetSensitivity(float value) { Var::controlSensitivity = value; }
void GuiControl::SetAirSensitivity(float value) { Var::airControlSensitivity = value; }
void GuiControl::SetJumpBoost(float value) { JumpRamp::jumpBoostMultiplier = value; }
void GuiControl::SetSlowdown(float value) { ShipSkin::tutorialSlowdown = value; }
