#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/sequence/Routine.h"

namespace eng {
class Animator;
class Button;
class CanvasGroup;
class Selectable;
}  // namespace eng

// Base of every full-screen page: open and close through the screen's animator ("Open" /
// "Close"), sounds, a short grace before a closed screen switches off, and a small history of
// which screen is current and which one Back returns to. The static side keeps the scene's
// screens and is what the rest of the game opens and closes them through.
class MenuScreen : public eng::Component {
    ENG_COMPONENT(MenuScreen)
public:
    bool autoOpen = false;
    eng::Ref<eng::Selectable> defaultSelectable;
    eng::Ref<MenuScreen> previousMenu;
    bool closePreviousMenu = true;
    // Keeps the history when opened; a screen without it handles the back key itself.
    bool autoOrder = true;
    eng::Ref<eng::Animator> anim;
    bool resetAlphaOnOpen = true;
    float closeDuration = 0.24f;
    eng::AudioClipPtr openSound;
    eng::AudioClipPtr closeSound;
    bool open = false;
    eng::Ref<eng::CanvasGroup> canvasGroup;

    static inline eng::Ref<MenuScreen> activeScreen;
    static inline eng::Ref<MenuScreen> currentMenu;
    static inline std::vector<eng::Ref<MenuScreen>> screens;

    MenuScreen() = default;
    MenuScreen(const MenuScreen& o)
        : Component(o),
          autoOpen(o.autoOpen),
          defaultSelectable(o.defaultSelectable),
          previousMenu(o.previousMenu),
          closePreviousMenu(o.closePreviousMenu),
          autoOrder(o.autoOrder),
          anim(o.anim),
          resetAlphaOnOpen(o.resetAlphaOnOpen),
          closeDuration(o.closeDuration),
          openSound(o.openSound),
          closeSound(o.closeSound),
          canvasGroup(o.canvasGroup) {}

    void Awake() override { FindComponents(); }
    void Start() override;

    virtual void FindComponents();
    virtual void Back();
    virtual void Cancel() {}
    virtual void Close(bool useAnimation = true);
    virtual void Confirm() {}
    virtual void Open(bool useAnimation = true, bool setPreviousMenu = true);
    virtual void SetCurrent(const std::string& menuName);
    virtual void SetCurrent(MenuScreen* targetMenu);
    void SetCurrent();

    bool closing() const { return eng::IsRoutineRunning(closing_); }

    // ---- the scene's screens
    // Every screen below `menuParent`, inactive ones included, in hierarchy order; all switched off.
    static void SetupMenuScreens(eng::Transform* menuParent);
    static MenuScreen* GetByName(const std::string& targetName);
    static bool IsOpen(const std::string& targetMenuName);
    // Null when `targetMenu` is already the head of the history.
    static MenuScreen* Open(MenuScreen* targetMenu, bool useAnimation = true);
    static MenuScreen* Open(const std::string& targetMenuName, bool useAnimation = true);
    static MenuScreen* Open(const char* targetMenuName, bool useAnimation = true) {
        return Open(std::string(targetMenuName), useAnimation);
    }
    static void Close(MenuScreen* targetMenu, bool whipeCurrentMenu = false, bool useAnimation = true);
    static void Close(const std::string& targetMenuName, bool whipeCurrentMenu = false, bool useAnimation = true);
    static void Close(const char* targetMenuName, bool whipeCurrentMenu = false, bool useAnimation = true) {
        Close(std::string(targetMenuName), whipeCurrentMenu, useAnimation);
    }
    static void CloseAll(bool whipeCurrentMenu = false, bool useAnimation = true);
    static void TestWhipeCurrentMenu(bool whipeCurrentMenu);
    static void OpenPrevious();

private:
    static bool Listed(const MenuScreen* s);
    eng::Routine ClosingSequence();
    eng::RoutineHandle closing_;
};

class GuiControl;

// The main menu: play, missions and shop.
class MainMenu : public MenuScreen {
    ENG_COMPONENT(MainMenu)
public:
    void Open(bool useAnimation = true, bool setPreviousMenu = true) override;
    void OpenMissionButton();
    void OpenShopButton();
};

// A plain button that only needs the click sound.
class GameButton : public eng::Component {
    ENG_COMPONENT(GameButton)
public:
    eng::Ref<eng::Button> button;

    void Awake() override;
    void Click();
};
