#pragma once
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"

namespace eng {
class Button;
class Engine;
class Image;
class RectTransform;
class Transform;
}  // namespace eng
class MenuScreen;

// The interface's look, shared by the screen builders: the race's palette and faces, bold
// outlined labels, big rounded buttons.
namespace content::ui {

inline const eng::Color kInk{0.05f, 0.15f, 0.35f, 0.85f};   // outlines and shadows
inline const eng::Color kNight{0.02f, 0.09f, 0.24f, 1.0f};  // panels
inline const eng::Color kGold{1.0f, 0.83f, 0.2f, 1.0f};
inline const eng::Color kSky{0.55f, 0.9f, 1.0f, 1.0f};     // advice lines
inline const eng::Color kCoral{1.0f, 0.45f, 0.35f, 1.0f};  // crashes and the boss

eng::FontPtr TitleFont();
eng::FontPtr BodyFont();

// A label that does not take the pointer (a press on it is a press on the water).
eng::Text* Label(eng::Transform* parent, const std::string& name, const std::string& text, float size, eng::Vector2 box,
                 eng::Vector2 pos, eng::Vector2 anchor = eng::Vector2(0.5f),
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter, eng::Color color = eng::color::white);
// A picture that does not take the pointer.
eng::Image* Picture(eng::Transform* parent, const std::string& name, eng::SpritePtr sprite, eng::Vector2 size,
                    eng::Vector2 pos, eng::Color color = eng::color::white);
// A big rounded button with its pressed look and an outlined label; `onClick` runs on a click.
eng::Button* BigButton(eng::Transform* parent, const std::string& name, eng::SpriteFactory::ButtonColor color,
                       eng::Vector2 size, eng::Vector2 pos, const std::string& text, float textSize,
                       std::function<void()> onClick);
// The plain click sound on every press of `b`.
eng::Button* WithClickSound(eng::Button* b);
// A screen's root: fills the canvas, fades and grows in on "Open", fades out on "Close".
template <class S>
S* Screen(eng::Engine& e, eng::Transform* canvas, const char* name);
eng::GameObject* ScreenObject(eng::Engine& e, eng::Transform* canvas, const char* name);
// Makes `root` a screen's root under `canvas`: filling it, with the canvas group its fades use.
void FillCanvas(eng::GameObject* root, eng::Transform* canvas);

}  // namespace content::ui

#include "engine/core/Engine.h"
namespace content::ui {
template <class S>
S* Screen(eng::Engine& e, eng::Transform* canvas, const char* name) {
    eng::GameObject* go = ScreenObject(e, canvas, name);
    return go->AddComponent<S>();
}
}  // namespace content::ui
