/*
 * Keeps the state of the shop screen: the big card, the use button, the info page and a running
 * count of card refreshes. The card and button types just store what they are told.
 */
#pragma once
#include "engine/core/Component.h"
#include "game/ui/MenuScreen.h"

class ShipSkin;

enum class UseSkinButtonType : int32_t { Buy = 0, Play = 1, Video = 2 };

// The shop's big skin card (its looks come with the shop).
class UIShipSkin : public eng::Component {
    ENG_COMPONENT(UIShipSkin)
public:
    eng::Ref<ShipSkin> skin;
    bool unlocked = false;
    void Unlock() { unlocked = true; }
};

class UseSkinButton : public eng::Component {
    ENG_COMPONENT(UseSkinButton)
public:
    UseSkinButtonType type = UseSkinButtonType::Buy;
    void SetType(UseSkinButtonType t) { type = t; }
};

class ShopMenu : public MenuScreen {
    ENG_COMPONENT(ShopMenu)
public:
    eng::Ref<eng::GameObject> infoPage;
    eng::Ref<UIShipSkin> bigSkinCard;
    eng::Ref<UseSkinButton> useButton;
    eng::Ref<eng::GameObject> watchVideoButton;
    // Static, so one flag serves the whole program and can be read or set before a ShopMenu
    // exists.
    static inline bool hasNewShips = false;
    eng::Ref<ShipSkin> currentSkin;
    int refreshes = 0;

    void RefreshAllCards() { ++refreshes; }
    void CloseInfoPage() {
        if (infoPage) infoPage->SetActive(false);
    }
};
