#pragma once
#include "engine/core/Engine.h"
#include "engine/sequence/Routine.h"
#include "game/core/GameState.h"
#include "game/ui/MenuScreen.h"

namespace eng {
class Animator;
class Button;
class Image;
class RectTransform;
class Text;
class VerticalLayoutGroup;
}  // namespace eng
class ShipSkin;

// The end-of-race screen: the interstitial rule, the result with its advice, the coin count in
// the cup, the level advance after a win, and the collect and double buttons. The race's coins
// are in the balance from the race end on; collecting only shows them flying there.
class GameOverScreen : public MenuScreen {
    ENG_COMPONENT(GameOverScreen)
public:
    // Game clock when the last interstitial was shown; lives for the whole launch.
    static inline float lastInterstitialTime = -1000.0f;

    eng::Ref<eng::RectTransform> contents;
    eng::Ref<eng::VerticalLayoutGroup> collectButtons;
    eng::Ref<eng::Animator> cupAnimator;
    eng::Ref<eng::Transform> cupCenter;
    eng::Ref<eng::GameObject> crashedHolder;
    eng::Ref<eng::GameObject> placeHolder;
    eng::Ref<eng::GameObject> firstPlaceHolder;
    eng::Ref<eng::GameObject> tutorialHolder;
    eng::Ref<eng::Text> simplePlaceDescWinToAdvance;
    eng::Ref<eng::Text> simplePlaceDescMoreFlips;
    eng::Ref<eng::Text> dragCrashDesc;
    eng::Ref<eng::Text> avoidCrashDesc;
    eng::Ref<eng::Text> releaseCrashDesc;
    eng::Ref<eng::Button> pointsButton;
    eng::Ref<eng::Button> doubleButton;
    eng::Ref<eng::GameObject> doubleShine;
    eng::Ref<eng::Image> doubleCoinIcon;
    eng::Ref<eng::GameObject> doubleButtonShine;
    eng::Ref<eng::Text> distanceText;
    eng::Ref<eng::Text> totalScoreText;
    eng::Ref<eng::Text> doubleText;
    eng::Ref<eng::Transform> coinStart;
    eng::Ref<eng::Transform> doubleCoinStart;
    eng::Ref<eng::GameObject> earningsHolder;
    float tutorialOffset = -270.0f;
    float collectTutorialOffset = 0.0f;

    void ShowGameOver(GameOverType type, bool showInt = true);
    void CollectScoreButton();
    void CollectDoubleScoreButton();
    void CollectScore(bool isDouble);
    void CollectDoubleScore();
    float GetDoubleScoreAmount() const;
    void SetTotalScoreText(double value);
    eng::Transform* InstantiateBoatOnButton(ShipSkin* skin, eng::Transform* parent);
    void BuyBoatButton() {}

    // The interstitial gain of a race that ended at fraction `b` of the level.
    static int InterstitialGain(float b, GameOverType type);

private:
    bool InterstitialDue(GameOverType type) const;
    eng::Routine ShowAfterInterstitial();
    eng::Routine CoinCount(bool won);
    eng::Routine CoinPouring();
    eng::Routine RevealDouble();
    eng::Ref<ShipSkin> skinToBuy_;
    bool levelAdvanced_ = false;  // a won race moves one level on, however often the screen shows
};
