#include "game/ui/MenuScreen.h"

#include "engine/core/GameObject.h"

void MenuScreen::Open(bool /*useAnimation*/, bool /*setPreviousMenu*/) {
    gameObject()->SetActive(true);
    open = true;
    activeScreen = this;
    if (autoOrder) currentMenu = this;
}

void MenuScreen::Close(bool /*useAnimation*/) {
    open = false;
    activeScreen = nullptr;
    gameObject()->SetActive(false);
}

void MenuScreen::Open(MenuScreen* target, bool useAnimation) {
    if (!target) return;
    if (target->closePreviousMenu)
        for (auto& s : screens)
            if (s && s.get() != target && s->open) s->Close(useAnimation);
    target->Open(useAnimation, true);
}

MenuScreen* MenuScreen::GetScreen(const std::string& objectName) {
    for (auto& s : screens)
        if (s && s->name() == objectName) return s.get();
    eng::Log::Error("Can't find menu screen " + objectName);
    return nullptr;
}
