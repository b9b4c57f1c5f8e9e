/*
 * Builds ready-made animator controllers in code. Each builder makes its clips from curves, adds
 * the states, wires triggers to transitions and returns the controller as a pointer to const, so
 * its users share it unchanged. No builder names a default state, so the one added first takes
 * that role and the order of the AddState calls matters. No transition gets a blend duration
 * either, so a state change cuts straight to the new clip. AttachAnimator puts a controller on an
 * object.
 */
#include "engine/anim/AnimatorPresets.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace eng {
namespace {

// Smooth keys through (time, value) points, flat at each point.
AnimationCurve Smooth(std::initializer_list<std::pair<float, float>> points) {
    std::vector<Keyframe> keys;
    for (auto [t, v] : points) keys.emplace_back(t, v, 0.0f, 0.0f);
    return AnimationCurve(std::move(keys));
}

// Raises zero and negative lengths to 0.01 s, so the first and last keys of a curve never share a
// time.
float Positive(float s) { return std::max(s, 0.01f); }

}  // namespace

namespace AnimatorPresets {

AnimatorControllerPtr ScreenOpenClose(float openSeconds, float closeSeconds, const std::string& contentPath) {
    float o = Positive(openSeconds), c = Positive(closeSeconds);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = "Screen";
    AnimationClip open("Open");
    // The alpha stays on the animated object while the scale goes to contentPath, and both end
    // together at o.
    open.GroupAlpha(AnimationCurve::Linear(0, 0, o, 1)).Scale(Smooth({{0, 0.9f}, {o, 1.0f}}), contentPath);
    AnimationClip close("Close");
    close.GroupAlpha(AnimationCurve::Linear(0, 1, c, 0)).Scale(Smooth({{0, 1.0f}, {c, 0.95f}}), contentPath);
    ctl->AddState("Closed").AddState("Open", std::move(open)).AddState("Close", std::move(close));
    // Starts from any state, so Open can cut a running Close short. Without ToSelf, firing it
    // again in Open does not restart the fade.
    ctl->AddTransition("", "Open").OnTrigger("Open");
    ctl->AddTransition("", "Close").OnTrigger("Close");
    return ctl;
}

AnimatorControllerPtr Pop(float seconds, float overshoot) {
    float d = Positive(seconds);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = "Pop";
    AnimationClip appear("Appear");
    // With the defaults the scale peaks at 1.2 after 0.35 * 0.6 = 0.21 s and settles at 1 at 0.35
    // s.
    appear.Scale(Smooth({{0, 0.0f}, {d * 0.6f, overshoot}, {d, 1.0f}}));
    AnimationClip disappear("Disappear");
    // Takes a fixed 0.25 s, whatever `seconds` is. Disappear has no exit of its own, so the object
    // stays at scale 0 until Appear fires.
    disappear.Scale(Smooth({{0, 1.0f}, {0.25f, 0.0f}})).GroupAlpha(AnimationCurve::Linear(0, 1, 0.25f, 0));
    ctl->AddState("Idle").AddState("Appear", std::move(appear)).AddState("Disappear", std::move(disappear));
    ctl->AddTransition("", "Appear").OnTrigger("Appear").ToSelf();
    ctl->AddTransition("", "Disappear").OnTrigger("Disappear");
    ctl->AddTransition("Appear", "Idle").AtEnd();  // done: stop holding the scale
    return ctl;
}

AnimatorControllerPtr Flash(float seconds, float peakScale) {
    float d = Positive(seconds);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = "Flash";
    AnimationClip flash("Flash");
    // With the defaults the peak of 1.25 comes at 0.3 * 0.35 = 0.105 s, leaving the longer part
    // for the return to 1.
    flash.Scale(Smooth({{0, 1.0f}, {d * 0.35f, peakScale}, {d, 1.0f}}));
    ctl->AddState("Idle").AddState("Flash", std::move(flash));
    ctl->AddTransition("", "Flash").OnTrigger("Flash").ToSelf();
    ctl->AddTransition("Flash", "Idle").AtEnd();
    return ctl;
}

AnimatorControllerPtr Fade(float toBlackSeconds, float toGameSeconds) {
    float b = Positive(toBlackSeconds), g = Positive(toGameSeconds);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = "Fade";
    AnimationClip toBlack("FadeToBlack");
    toBlack.GraphicAlpha(AnimationCurve::Linear(0, 0, b, 1));
    AnimationClip toGame("FadeToGame");
    toGame.GraphicAlpha(AnimationCurve::Linear(0, 1, g, 0));
    ctl->AddState("Game").AddState("FadeToBlack", std::move(toBlack)).AddState("FadeToGame", std::move(toGame));
    ctl->AddTransition("", "FadeToBlack").OnTrigger("FadeToBlack");
    // Needs both the trigger and the end of the clip. With a 0.2 s fade, a trigger fired at 0.05 s
    // waits the remaining 0.15 s, so the screen gets fully black first.
    ctl->AddTransition("FadeToBlack", "FadeToGame").OnTrigger("FadeToGame").AtEnd(1.0f);
    // Already clear: a stray "FadeToGame" is used up instead of waiting for the next fade.
    ctl->AddTransition("Game", "Game").OnTrigger("FadeToGame");
    ctl->AddTransition("FadeToGame", "FadeToGame").OnTrigger("FadeToGame");
    return ctl;
}

AnimatorControllerPtr HideUnhide(Vector2 shown, Vector2 hidden, float seconds) {
    float d = Positive(seconds);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = "HideUnhide";
    AnimationClip hide("Hide");
    // Both axes share key times and flat tangents, so they ease alike and the panel moves in a
    // straight line.
    hide.AnchoredPosition(Smooth({{0, shown.x}, {d, hidden.x}}), Smooth({{0, shown.y}, {d, hidden.y}}))
        .GroupAlpha(AnimationCurve::Linear(0, 1, d, 0));
    AnimationClip unhide("Unhide");
    unhide.AnchoredPosition(Smooth({{0, hidden.x}, {d, shown.x}}), Smooth({{0, hidden.y}, {d, shown.y}}))
        .GroupAlpha(AnimationCurve::Linear(0, 0, d, 1));
    ctl->AddState("Shown").AddState("Hide", std::move(hide)).AddState("Unhide", std::move(unhide));
    ctl->AddTransition("", "Hide").OnTrigger("Hide");
    ctl->AddTransition("", "Unhide").OnTrigger("Unhide");
    return ctl;
}

AnimatorControllerPtr OnOff(AnimationClip on, AnimationClip off) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = "OnOff";
    ctl->AddState("On", std::move(on)).AddState("Off", std::move(off));
    ctl->AddTransition("", "On").OnTrigger("On");
    ctl->AddTransition("", "Off").OnTrigger("Off");
    return ctl;
}

}  // namespace AnimatorPresets

Animator* AttachAnimator(GameObject* object, AnimatorControllerPtr controller, Animator::UpdateMode mode) {
    if (!object) return nullptr;
    // An existing animator is reused, so an object does not collect several. Its controller and
    // update mode are replaced, while its other settings, such as speed, stay.
    Animator* a = object->GetComponent<Animator>();
    if (!a) a = object->AddComponent<Animator>();
    a->controller = std::move(controller);
    a->updateMode = mode;
    return a;
}

}  // namespace eng
