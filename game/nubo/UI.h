#pragma once
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace eng {
class Canvas;
class RectTransform;
class Transform;
}  // namespace eng

namespace Nubo::UI {

// Placement helpers of the game's interface widgets.
class UI {
public:
    static inline bool interactive = true;           // no operation of the game reads it
    static inline eng::Ref<eng::Canvas> mainCanvas;  // not set by the game

    // The first active canvas on the root object of the transform's hierarchy or below it.
    static eng::Canvas* GetParentCanvas(eng::Transform* transform);

    // The anchored position that puts `rect` (anchored at the canvas centre) over the screen
    // position of `target` as the main camera sees it; with clampInView the whole element stays
    // inside the canvas.
    static eng::Vector2 WorldToCanvas(eng::RectTransform* rect, const eng::Vector3& target,
                                      eng::RectTransform* canvasRect, bool clampInView = false);
    static eng::Vector2 WorldToCanvas(eng::RectTransform* rect, eng::Transform* target, eng::RectTransform* canvasRect,
                                      bool clampInView = false);
};

}  // namespace Nubo::UI
