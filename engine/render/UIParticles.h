#pragma once
#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

class ParticleSystem;

// Draws the particles of the particle system on the same object as flat quads of the
// interface, in the element's place in the interface's order and under its masks (a burst of
// sparks on a card). Sizes and positions are in the element's own units; the sprite (white
// squares without one) is tinted by each particle's colour and by this graphic's colour.
class UIParticles : public Graphic {
    ENG_COMPONENT(UIParticles)
public:
    SpritePtr sprite;

    UIParticles() { raycastTarget = false; }
    UIParticles(const UIParticles& o) = default;

    void BuildMesh(UIMesh& mesh) override;
    TexturePtr mainTexture() const override { return sprite ? sprite->texture : nullptr; }
    bool HitLocal(const Vector2&) const override { return false; }
};

}  // namespace eng
