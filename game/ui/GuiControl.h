#pragma once
#include "engine/core/Component.h"

class ShopMenu;
class MissionScreen;
class MenuScreen;
class GameOverScreen;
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

private:
    double shownScore_ = -1;
};
