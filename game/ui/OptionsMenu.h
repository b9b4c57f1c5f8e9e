#pragma once
#include "game/ui/MenuScreen.h"

namespace eng {
class Animator;
class Button;
class Slider;
class Text;
}  // namespace eng

// The options screen: the sound switch and the steering sensitivity. The switch is kept in the
// preferences at once; the sensitivity goes into the save file when the screen closes.
class OptionsMenu : public MenuScreen {
    ENG_COMPONENT(OptionsMenu)
public:
    static constexpr float kDefaultSensitivity = 3300.0f;

    eng::Ref<eng::Button> soundButton;
    eng::Ref<eng::Animator> soundToggleAnimator;  // states and triggers "On" and "Off"
    eng::Ref<eng::Slider> sensitivitySlider;      // its value changes go to SetSensitivity
    eng::Ref<eng::Text> sensitivityText;

    void Awake() override;
    void Open(bool useAnimation = true, bool setPreviousMenu = true) override;
    void Close(bool useAnimation = true) override;
    void Back() override;

    void BackButton();
    void SoundButton();
    void SetSensitivity(float sensitivity);
    // With `trigger` the toggle animates to its new look; without, it is put there at once.
    static void ToggleAnimator(eng::Animator* anim, bool t, bool trigger);
};
