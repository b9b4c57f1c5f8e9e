#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Sprite.h"
#include "engine/math/Vector.h"
#include "engine/sequence/Routine.h"
#include "game/boats/CurrencyType.h"

class ShopMenu;
class MissionScreen;
class MenuScreen;
class MainMenu;
class InGameScreen;
class GameOverScreen;
class ShipSkin;
class CurrencyParticle;
namespace eng {
class Animator;
class Button;
class Camera;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace eng

// The one UI controller of the game scene: the balance, the level, the race progress bar, the
// fades, the loading screen and the input blocker; it finds the main screens, picks the first
// one, starts a race from the play button, reloads the scene after a race, routes the back
// key and flies earned coins into the balance.
class GuiControl : public eng::Component {
    ENG_COMPONENT(GuiControl)
public:
    eng::Ref<eng::Canvas> mainCanvas;
    eng::Ref<eng::CanvasGroup> backgroundFadeCanvas;
    eng::Ref<eng::Animator> backgroundFadeAnimator;
    eng::Ref<eng::Camera> UICamera;
    eng::Ref<eng::GameObject> interactivityBlocker;
    eng::Ref<eng::GameObject> playButton;
    eng::SpritePtr activeCoinSprite;
    eng::SpritePtr inactiveCoinSprite;
    eng::Ref<eng::Animator> currencyAnimator;
    eng::Ref<eng::Animator> primaryCurrencyAnimator;
    eng::Ref<eng::Text> primaryCurrencyText;
    eng::Ref<CurrencyParticle> currencyParticle;
    eng::Ref<eng::Image> primaryCurencyImage;
    eng::Ref<eng::GameObject> loadingScreen;
    eng::Ref<eng::RectTransform> loadingBar;
    bool loadingScreenEnabled = false;
    eng::Ref<eng::GameObject> topPanel;
    eng::Ref<eng::GameObject> progressBar;
    eng::Ref<eng::Animator> fadeAnimator;
    eng::Ref<eng::Image> fadeImage;
    eng::Ref<eng::Text> stageText;
    eng::Ref<eng::GameObject> tutorialUI;
    eng::Ref<eng::RectTransform> distanceFillArea;
    eng::Ref<eng::RectTransform> distanceSlider;
    eng::Ref<eng::RectTransform> bestPositionRect;
    std::map<int, std::string> placeTexts;
    bool fading = false;
    eng::Ref<ShopMenu> shopMenu;
    eng::Ref<MissionScreen> missionScreen;
    eng::Ref<MainMenu> mainScreen;
    eng::Ref<InGameScreen> inGameScreen;
    eng::Ref<GameOverScreen> gameOverScreen;
    eng::Ref<ShipSkin> skinToUnlock;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- race
    void StartGame();
    void ResetGame();
    void OpenMainScreen();
    void BackButton();
    void CloseGame();
    void ResetProgress();

    // ---- balance, level, progress
    void Refresh();
    void RefreshCurrency();
    void RefreshLevel();
    void RefreshBestDistance();
    void HideCurrency();
    void UnhideCurrency();
    void HideProgressBar();
    void UnhideProgressBar();
    void HideProgressBarImmediate();
    // The balance as the top bar writes it.
    static std::string FormatBalance(double value);

    // ---- fades and input
    void ShowBackgroundFade(bool force = false);
    void HideBackgroundFade(bool force = false);
    void ShowBackgroundFadeImmediately();
    void HideBackgroundFadeImmediately();
    bool backgroundFadeShown() const { return backgroundFadeVisible_; }
    void DisableInteractivity();
    void EnableInteractivity();
    // Blocks input for `waitTime` seconds of real time; run it on any component:
    // eng::StartRoutine(owner, ui->TempDisableInteractivity(0.25f)).
    eng::Routine TempDisableInteractivity(float waitTime = 0.25f);
    void ShowLoadingScreen(float loadingTime = 2.0f);

    // ---- coins
    // Bursts coins from `pos` to `target` and runs the balance up to the booked total.
    eng::Routine CoinFlyEffect(eng::Vector3 pos, eng::Ref<eng::Transform> target, bool reset, int coinsToShow = 30,
                               CurrencyType type = CurrencyType::Primary, bool useCounter = true);
    CurrencyParticle* CreateCurrencyParticle(const eng::Vector3& pos, eng::Transform* target, CurrencyType type);
    void ClickFeedback();
    void ClickFeedback(const eng::AudioClipPtr& clip);

    // ---- boats
    void CloseBoatPopup(bool equipBoat);
    static void SetSpriteState(const eng::SpritePtr& pressedSprite, eng::Button* button);
    void AddDistance(float) {}
    void UpdateOfflineCoinsPerH() {}
    void AddAllShips();
    void ClearAllShips();

    // ---- developer switches and tuning (the developer panel)
    void ToggleAds(bool value);
    void ToggleGodmodeCheat(bool value);
    void TogglePerfectCheat(bool value);
    void SetAcceleration(float value);
    void SetDrag(float value);
    void SetMaxAngle(float value);
    void SetSpeedMultiplier(float value);
    void SetBoost(float value);
    void SetMinSpeed(float value);
    void SetSensitivity(float value);
    void SetAirSensitivity(float value);
    void SetJumpBoost(float value);
    void SetSlowdown(float value);

    // The place texts for racers 0 .. racerCount + 1 ("0th", "1st", ...).
    static std::map<int, std::string> BuildPlaceTexts(int racerCount);

private:
    eng::Routine LoadingScreenSequence(float loadingTime);
    eng::Routine ReloadAfterFade();
    void TweenBackgroundFade(float from, float to, float seconds);
    void SetProgressFill(float progress);
    void ShowBalance(double value);

    bool backgroundFadeVisible_ = false;
    bool currencyVisible_ = true;
    bool progressBarVisible_ = true;
    int prevPlayerPosition_ = 0;
    double oldScore_ = 0;
    eng::Ref<ShipSkin> currentlyUnlockedSkin_;
    int backgroundFadeTween_ = 0;
};
