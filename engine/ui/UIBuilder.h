#pragma once
#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/Font.h"

namespace eng {

class Transform;
class GameObject;
class Canvas;
class RectTransform;
class Image;
class Text;
class Button;
class Slider;
class Toggle;

// Shortcuts for building interface hierarchies in code. Every element gets a RectTransform;
// `parent` may be a template (the element becomes part of it) and must be set except for
// canvases. Sizes and positions are in canvas units (1080 x 1920 reference by default).
class UIBuilder {
public:
    // A screen canvas at the root (or under `parent`), scaled from 1080 x 1920.
    static Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0, Transform* parent = nullptr,
                                float matchWidthOrHeight = 0.0f);
    // An element anchored at `anchor` (both anchors), centred pivot.
    static RectTransform* CreateRect(const std::string& name, Transform* parent, Vector2 size,
                                     Vector2 anchoredPosition = Vector2(0.0f), Vector2 anchor = Vector2(0.5f));
    // An element filling its parent (stretched anchors, no offsets).
    static RectTransform* CreateStretched(const std::string& name, Transform* parent);
    static Image* CreateImage(const std::string& name, Transform* parent, SpritePtr sprite, Vector2 size,
                              Color color = color::white, Vector2 anchoredPosition = Vector2(0.0f));
    static Text* CreateText(const std::string& name, Transform* parent, const std::string& text, float fontSize,
                            Vector2 size, Color color = color::white, TextAnchor alignment = TextAnchor::MiddleCenter,
                            FontPtr font = nullptr);
    // A sprite-swap button (sliced sprite, pressed sprite) with an optional centred label child
    // named "Label" and a press scale of 0.94.
    static Button* CreateButton(const std::string& name, Transform* parent, SpritePtr normal, SpritePtr pressed,
                                Vector2 size, const std::string& label = "", float labelSize = 60.0f);
    // Track image ("Background"), "Fill Area/Fill" and "Handle Slide Area/Handle".
    static Slider* CreateSlider(const std::string& name, Transform* parent, Vector2 size, float minValue = 0.0f,
                                float maxValue = 1.0f);
    // Background image with a "Checkmark" child image shown while on.
    static Toggle* CreateToggle(const std::string& name, Transform* parent, Vector2 size, SpritePtr background,
                                SpritePtr checkmark, bool isOn = true);
    // Full-screen, invisible, takes every press that reaches it: while active, nothing behind it
    // can be pressed and the pointer counts as over the interface.
    static Image* CreateBlocker(Transform* parent, const std::string& name = "Blocker");
};

}  // namespace eng
