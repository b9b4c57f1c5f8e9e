#pragma once
#include "engine/core/Component.h"
#include "engine/gfx/Sprite.h"
#include "engine/math/Color.h"

namespace eng {
class Button;
}

// A sound on/off pair that can stand anywhere in the interface: the "on" button shows while
// sound is on, and a press on either one flips the switch.
class Settings : public eng::Component {
    ENG_COMPONENT(Settings)
public:
    eng::Ref<eng::Button> soundButtonOn;
    eng::Ref<eng::Button> soundButtonOff;

    void Start() override { ShowButtons(); }
    void SoundButton();

private:
    void ShowButtons();
};

// A settings panel kept for the scene's sake; none of its operations does anything.
class SettingsUI : public eng::Component {
    ENG_COMPONENT(SettingsUI)
public:
    eng::SpritePtr VibrationOn, VibrationOff, SoundOn, SoundOff;
    eng::Ref<eng::Button> SoundButton, VibrationButton;
    eng::Color BtnOffColor;

    void ShowSettings() {}
    void HideSettings() {}
    void RefreshSettings() {}
    void ToggleSound() {}
    void ToggleVibration() {}
};
