#pragma once
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Font.h"

namespace eng {
class Button;
class Image;
class Text;
class Transform;
}  // namespace eng

// The race's interface look shared by the screen builders: bold outlined labels and big
// rounded buttons on the 1080 x 1920 reference canvas.
namespace content::ui {

inline const eng::Color kOutline(0.05f, 0.15f, 0.35f, 0.85f);
inline const eng::Color kGold(1.0f, 0.84f, 0.18f, 1.0f);
inline const eng::Color kSky(0.55f, 0.9f, 1.0f, 1.0f);
inline const eng::Color kCoral(1.0f, 0.45f, 0.35f, 1.0f);

eng::FontPtr TitleFont();

// A label centred on `anchor` (a point of the parent) at `pos`, outlined, never taking the
// pointer.
eng::Text* Label(eng::Transform* parent, const char* name, const std::string& text, float size, eng::Vector2 box,
                 eng::Vector2 pos, eng::Color color = eng::color::white,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter, eng::Vector2 anchor = eng::Vector2(0.5f));

// A picture that does not take the pointer.
eng::Image* Picture(eng::Transform* parent, const char* name, eng::SpritePtr sprite, eng::Vector2 size,
                    eng::Vector2 pos, eng::Color color = eng::color::white);

// A big rounded button with a pressed look (the face lowered onto its lip) and a bold caption.
eng::Button* BigButton(eng::Transform* parent, const char* name, const eng::Color& face, eng::Vector2 size,
                       const std::string& caption, float captionSize);

}  // namespace content::ui
