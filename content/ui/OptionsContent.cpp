/*
 * Builds the options screen: a sound switch, a steering slider and a back button, each calling a
 * method of OptionsMenu. The switch is an invisible button with a drawn track and knob on top, and
 * SwitchClip supplies the two animations that move it between its states.
 */
#include "content/ui/HudContent.h"
#include "content/ui/UiStyle.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/ui/GuiControl.h"
#include "game/ui/OptionsMenu.h"

namespace content {
using eng::AnimationClip;
using eng::AnimationCurve;
using eng::Color;
using eng::Vector2;
using namespace content::ui;
using BC = eng::SpriteFactory::ButtonColor;

namespace {
const Color kSwitchOn{0.3f, 0.85f, 0.35f, 1.0f};
const Color kSwitchOff{0.55f, 0.58f, 0.65f, 1.0f};
constexpr float kKnobTravel = 75.0f;

// The switch's knob slides across and the track takes its colour: "On" right and green.
AnimationClip SwitchClip(const char* name, bool on) {
    // The clip runs from the opposite state to the named one. For On, a is -75 and b is 75, so the
    // knob crosses 150 units to the right in 0.2 while the track turns from grey to green; Off is
    // the mirror image. The paths Knob and Track must match the child names given in
    // BuildOptionsMenu.
    const float a = on ? -kKnobTravel : kKnobTravel, b = -a;
    AnimationClip clip(name);
    clip.AnchoredPosition(AnimationCurve::EaseInOut(0, a, 0.2f, b), AnimationCurve::Constant(0, 0.2f, 0.0f), "Knob")
        .GraphicColor(on ? kSwitchOff : kSwitchOn, on ? kSwitchOn : kSwitchOff,
                      AnimationCurve::EaseInOut(0, 0, 0.2f, 1), "Track");
    return clip;
}
}  // namespace

void BuildOptionsMenu(eng::Engine& e, GuiControl* gui, eng::Transform* canvas) {
    OptionsMenu* menu = Screen<OptionsMenu>(e, canvas, "OptionsMenu");
    eng::Transform* m = menu->transform();
    eng::Ref<OptionsMenu> self(menu);
    (void)gui;

    eng::Image* panel = Picture(m, "Panel", eng::SpriteFactory::Panel(), Vector2(940.0f, 1100.0f), Vector2(0.0f, 60.0f),
                                Color(0.02f, 0.09f, 0.24f, 0.85f));
    panel->type = eng::Image::Type::Sliced;
    Label(m, "Title", "OPTIONS", 130.0f, Vector2(900.0f, 180.0f), Vector2(0.0f, 480.0f));

    Label(m, "SoundLabel", "SOUND", 84.0f, Vector2(420.0f, 130.0f), Vector2(-190.0f, 220.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleLeft);
    eng::Button* sound =
        BigButton(m, "SoundButton", BC::Grey, Vector2(300.0f, 150.0f), Vector2(250.0f, 220.0f), "", 10.0f, [self] {
            if (self) self->SoundButton();
        });
    sound->GetComponent<eng::Image>()->color = Color(1.0f, 1.0f, 1.0f, 0.0f);  // the switch is the picture
    eng::GameObject* toggle = eng::UIBuilder::CreateStretched("SoundToggle", sound->transform())->gameObject();
    // Track colour and knob position are set to the end pose of the On clip, so the switch already
    // reads as on before any clip has played.
    eng::Image* track = Picture(toggle->transform(), "Track", eng::SpriteFactory::Button(BC::Grey),
                                Vector2(260.0f, 120.0f), Vector2(0.0f), kSwitchOn);
    track->type = eng::Image::Type::Sliced;
    Picture(toggle->transform(), "Knob", eng::SpriteFactory::SoftCircle(), Vector2(120.0f, 120.0f),
            Vector2(kKnobTravel, 0.0f));
    menu->soundButton = sound;
    // The clips are attached to the toggle, the parent of Track and Knob, so that their paths
    // resolve. Unscaled time keeps the switch moving even when game time is stopped.
    menu->soundToggleAnimator =
        eng::AttachAnimator(toggle, eng::AnimatorPresets::OnOff(SwitchClip("On", true), SwitchClip("Off", false)),
                            eng::Animator::UpdateMode::UnscaledTime);

    Label(m, "SteeringLabel", "STEERING", 84.0f, Vector2(800.0f, 130.0f), Vector2(0.0f, -20.0f));
    eng::Slider* slider =
        eng::UIBuilder::CreateSlider("SensitivitySlider", m, Vector2(760.0f, 70.0f), 1500.0f, 6000.0f);
    // Whole numbers only, from 1500 to 6000, so the middle of the slider is 3750.
    slider->wholeNumbers = true;
    slider->GetComponent<eng::RectTransform>()->SetAnchoredPosition(Vector2(0.0f, -150.0f));
    // Added after the range and rounding are set, so none of that setup can reach SetSensitivity.
    slider->onValueChanged.AddListener([self](float v) {
        if (self) self->SetSensitivity(v);
    });
    menu->sensitivitySlider = slider;
    Label(m, "Low", "CALM", 48.0f, Vector2(300.0f, 70.0f), Vector2(-230.0f, -240.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleLeft, kSky);
    // sensitivityText is the right-hand caption, which reads QUICK until it is changed.
    menu->sensitivityText = Label(m, "High", "QUICK", 48.0f, Vector2(300.0f, 70.0f), Vector2(230.0f, -240.0f),
                                  Vector2(0.5f), eng::TextAnchor::MiddleRight, kSky);

    BigButton(m, "BackButton", BC::Green, Vector2(520.0f, 190.0f), Vector2(0.0f, -700.0f), "BACK", 96.0f, [self] {
        if (self) self->BackButton();
    });
}

}  // namespace content
