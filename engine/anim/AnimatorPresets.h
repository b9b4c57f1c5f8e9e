#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/math/Vector.h"

namespace eng {

class GameObject;

// Ready-made controllers for the interface's usual motions. Each is a fresh controller that any
// number of animators may share. Interface animators usually run on real time:
// AttachAnimator(obj, AnimatorPresets::Pop(), Animator::UpdateMode::UnscaledTime).
namespace AnimatorPresets {

// A screen: trigger "Open" fades the object's CanvasGroup 0 -> 1 and grows `contentPath`
// ("" = the object) from 0.9 to 1; "Close" fades it out and shrinks it to 0.95. Default state
// "Closed" animates nothing.
AnimatorControllerPtr ScreenOpenClose(float openSeconds = 0.25f, float closeSeconds = 0.2f,
                                      const std::string& contentPath = "");

// "Appear": scale 0 -> overshoot -> 1 (fired again, it pops again), then back to "Idle", which
// leaves the scale alone; "Disappear": scale to 0 and CanvasGroup alpha to 0 (when there is a
// group). Default state "Idle".
AnimatorControllerPtr Pop(float seconds = 0.35f, float overshoot = 1.2f);

// "Flash": a scale punch 1 -> peak -> 1, restarted by every trigger, then "Idle" again.
AnimatorControllerPtr Flash(float seconds = 0.3f, float peakScale = 1.25f);

// A full-screen fade on the object's Image: "FadeToBlack" raises its alpha 0 -> 1 and holds;
// "FadeToGame" lowers it again, after the fade to black has finished when both come together.
// Default state "Game" animates nothing (author the image transparent).
AnimatorControllerPtr Fade(float toBlackSeconds = 0.2f, float toGameSeconds = 0.3f);

// A panel that slides away: "Hide" moves the anchored position from `shown` to `hidden` and
// fades the CanvasGroup out; "Unhide" brings it back. Default state "Shown".
AnimatorControllerPtr HideUnhide(Vector2 shown, Vector2 hidden, float seconds = 0.25f);

// Two looks with states and triggers named "On" and "Off" (a toggle graphic). Default "On".
AnimatorControllerPtr OnOff(AnimationClip on, AnimationClip off);

}  // namespace AnimatorPresets

// Adds an Animator with the controller (or sets it on the existing one) and returns it.
Animator* AttachAnimator(GameObject* object, AnimatorControllerPtr controller,
                         Animator::UpdateMode mode = Animator::UpdateMode::UnscaledTime);

}  // namespace eng
