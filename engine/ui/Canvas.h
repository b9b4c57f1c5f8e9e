#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace eng {

class RectTransform;

// A screen-space interface root. At the root of a hierarchy it covers the screen: its object
// is placed so that world x/y of everything below are screen pixels (origin bottom-left), and
// its rectangle is the screen divided by the scale factor, so children lay out in reference
// units (1080 x 1920 by default) whatever the window.
//
// Below another canvas it only matters with overrideSorting: then its subtree draws (and is hit)
// in its own sortingOrder among all canvases instead of in the parent's order.
// A root canvas without a RectTransform gets one from the canvas system.
class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    int sortingOrder = 0;          // higher draws later (on top)
    bool overrideSorting = false;  // for nested canvases
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    void OnEnable() override;
    void OnDisable() override;

    // No active canvas above it (nested ones return false).
    bool isRootCanvas() const;
    // Screen pixels per canvas unit for a screen of that size.
    float ScaleFor(int screenWidth, int screenHeight) const;
    float currentScale() const;
    // Sizes the rectangle and places the object for the screen (done each frame by the canvas
    // system; call it after changing the screen size when you need rectangles at once).
    void ApplyScreen(int screenWidth, int screenHeight);
    void ApplyScreen();

    RectTransform* rectTransform() const;
    // The root canvas this one belongs to (itself when it is a root).
    Canvas* rootCanvas() const;

private:
    // The last blended scale and what it was worked out from: every walk of the interface asks.
    struct ScaleKey {
        int width = 0, height = 0;
        float referenceX = 0.0f, referenceY = 0.0f, match = 0.0f;
    };
    mutable ScaleKey scaleKey_;
    mutable float scale_ = 0.0f;
    mutable bool scaleKnown_ = false;
};

}  // namespace eng
