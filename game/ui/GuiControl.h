#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/sequence/Routine.h"
#include "game/boats/CurrencyType.h"

class ShopMenu;
class MissionScreen;
class MenuScreen;
class GameOverScreen;
class CurrencyParticle;
namespace eng {
class Text;
class Image;
}  // namespace eng

// The UI controller. The screens, balance, fades and input blocker grow here with the
// interface; the game core calls these operations already.
class GuiControl : public eng::Component {
    ENG_COMPONENT(GuiControl)
public:
    eng::Ref<eng::GameObject> interactivityBlocker;
    eng::Ref<eng::GameObject> topPanel;
    eng::Ref<eng::Text> primaryCurrencyText;
    eng::Ref<eng::Image> primaryCurencyImage;
    eng::Ref<eng::Text> stageText;
    eng::Ref<ShopMenu> shopMenu;
    eng::Ref<MissionScreen> missionScreen;
    eng::Ref<MenuScreen> mainScreen;
    eng::Ref<MenuScreen> inGameScreen;
    eng::Ref<GameOverScreen> gameOverScreen;
    bool backgroundFadeVisible = false;
    bool loadingScreenEnabled = false;
    eng::Ref<eng::GameObject> tutorialUI;
    eng::Ref<CurrencyParticle> currencyParticle;
    std::map<int, std::string> placeTexts;
    bool fading = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void EnableInteractivity();
    void DisableInteractivity();
    void ShowBackgroundFade(bool force = false);
    void HideBackgroundFade(bool force = false);
    void RefreshCurrency();
    void RefreshLevel();
    void Refresh() { RefreshCurrency(); }

    // The post-race hand-over used by the result screen.
    void ClickFeedback();
    eng::Routine TempDisableInteractivity(float waitTime = 0.25f);
    void UnhideCurrency() {}
    void UnhideProgressBar() {}
    CurrencyParticle* CreateCurrencyParticle(eng::Vector3 pos, eng::Transform* target, CurrencyType type);
    // Coins burst towards `target` and the balance counts up to the already booked balance:
    // the race's coins were credited when the race ended, so this adds nothing.
    eng::Routine CoinFlyEffect(eng::Vector3 pos, eng::Ref<eng::Transform> target, bool reset, int coinsToShow = 30,
                               CurrencyType type = CurrencyType::Primary, bool useCounter = true);
    void ResetGame();

private:
    eng::Routine ReloadAfterFade();
    double shownScore_ = -1;
    int prevPlayerPosition_ = 0;
};
