#pragma once
#include "engine/core/NotCopied.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

// A sprite (or, without one, a plain colour) in the element's rectangle.
class Image : public Graphic {
    ENG_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin for Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top;
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.

    SpritePtr sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;  // Simple and Filled: fit the sprite's aspect inside the rect
    bool fillCenter = true;       // Sliced: draw the middle
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;  // 0..1
    bool fillClockwise = true;
    int fillOrigin = 0;
    float pixelsPerUnitMultiplier = 1.0f;  // Sliced: larger values make the borders thinner
    // Runtime replacement (a button's pressed or disabled sprite); not copied with clones.
    NotCopied<SpritePtr> overrideSprite;

    Image() = default;
    Image(const Image& o) = default;

    SpritePtr activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    void BuildMesh(UIMesh& mesh) override;
    TexturePtr mainTexture() const override;
    // The sprite's size in canvas units (its pixels / pixelsPerUnit * 100).
    Vector2 nativeSize() const;
    void SetNativeSize();

private:
    void BuildSimple(UIMesh& mesh, const Rect& r, const Sprite* s);
    void BuildSliced(UIMesh& mesh, const Rect& r, const Sprite& s);
    void BuildFilled(UIMesh& mesh, const Rect& r, const Sprite* s);
};

}  // namespace eng
