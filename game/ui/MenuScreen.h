#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/log/Log.h"

// Base of every full-screen page. The screen framework (animations, sounds, history) grows
// here with the interface; for now a screen knows whether it is open and switches its object.
class MenuScreen : public eng::Component {
    ENG_COMPONENT(MenuScreen)
public:
    bool autoOpen = false;
    eng::Ref<MenuScreen> previousMenu;
    bool closePreviousMenu = true;
    bool autoOrder = true;
    bool resetAlphaOnOpen = true;
    float closeDuration = 0.24f;
    bool open = false;

    static inline eng::Ref<MenuScreen> activeScreen;
    static inline eng::Ref<MenuScreen> currentMenu;
    static inline std::vector<eng::Ref<MenuScreen>> screens;

    virtual void Back() {}
    virtual void Cancel() {}
    virtual void Close(bool useAnimation = true);
    virtual void Confirm() {}
    virtual void Open(bool useAnimation = true, bool setPreviousMenu = true);

    // Opens `target`, first closing the other open screens when it asks for that.
    static void Open(MenuScreen* target, bool useAnimation);
    static MenuScreen* GetScreen(const std::string& objectName);
};
