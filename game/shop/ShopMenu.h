#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/sequence/Routine.h"
#include "game/shop/UIShipSkin.h"
#include "game/ui/MenuScreen.h"

namespace eng {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace eng
class ShipSkin;

enum class UseSkinButtonType : int32_t { Play = 0, Buy = 1 };

// The buy or play button of a card and of the information page.
class UseSkinButton : public eng::Component {
    ENG_COMPONENT(UseSkinButton)
public:
    eng::Ref<eng::Text> priceText;
    eng::Ref<eng::GameObject> buyButtonContent;
    eng::Ref<eng::GameObject> playButtonContent;
    eng::Ref<eng::Text> _notEnoughText;
    eng::Ref<ShipSkin> skin;
    eng::Ref<UIShipSkin> UiSkin;
    UseSkinButtonType type = UseSkinButtonType::Buy;

    void Awake() override;
    void Update() override;
    void Refresh();
    void SetType(UseSkinButtonType targetState);
    std::string GetBtnText();
    virtual void Click();

private:
    eng::Routine ReenableAfter(float seconds);
    eng::Ref<eng::Button> button_;
    int clickListener_ = 0;
};

// A boat's card in the shop grid: opens to show its play button when owned, or the
// information page when locked; marks the boat the player races now.
class ShopSmallCard : public UIShipSkin {
    ENG_COMPONENT(ShopSmallCard)
public:
    eng::Ref<eng::GameObject> selectedBackground;
    eng::Ref<UseSkinButton> useButton;
    bool highlighted = false;
    eng::Vector3 origPosition{0.0f};

    void Awake() override;
    void Setup(ShipSkin* newSkin) override;
    void Refresh() override;
    void Click() override;
    void InfoButton() { OpenInfoScreen(); }
    void OpenInfoScreen();
    void ToggleHighlight(bool toggle);
    void ResetTransform();

private:
    eng::Routine Highlight();
    eng::Routine Dehighlight();
    void SetSorting(int card, int front);
    eng::RoutineHandle highlight_;
    int clickListener_ = 0;
};

// The boat shop: a grid of every boat's card, built once; the information page of a locked
// boat with its price or video unlock.
class ShopMenu : public MenuScreen {
    ENG_COMPONENT(ShopMenu)
public:
    eng::Ref<eng::GameObject> infoPage;
    eng::Ref<eng::RectTransform> skinHolderRect;
    eng::Ref<ShopSmallCard> smallCardTemplate;
    eng::Ref<UIShipSkin> bigSkinCard;
    eng::Ref<UseSkinButton> useButton;
    eng::Ref<eng::Button> watchVideoButton;
    static inline bool hasNewShips = false;
    eng::Ref<ShipSkin> currentSkin;
    eng::Ref<ShopSmallCard> currentUISkin;

    void Awake() override;
    void OnDisable() override;
    void Open(bool useAnimation = true, bool setPreviousMenu = true) override;
    void Close(bool useAnimation = true) override;

    void Refresh();
    void RefreshSkinInfoScreen();
    void OpenInfoPage();
    void CloseInfoPage();
    void BackButton();
    void InfoPageBackButton();
    void RefreshAllCards();
    void DehighlightAllCards();
    void ClearSkins();
    ShopSmallCard* CreateShopItem(eng::Transform* parent, ShipSkin* ship, eng::CanvasGroup* CGroup);
    void OnWatchVideoButton();
    void BuySkinAfterSocial(ShipSkin* skin);
    void ShowUnlockEffect();

    const std::vector<eng::Ref<ShopSmallCard>>& cards() const { return generatedCards_; }

private:
    std::vector<eng::Ref<ShopSmallCard>> generatedCards_;
    bool skinsHaveGenerated_ = false;
};
