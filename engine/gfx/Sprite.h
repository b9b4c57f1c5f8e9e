#pragma once
#include <memory>
#include <string>

#include "engine/gfx/Texture.h"
#include "engine/math/Vector.h"

namespace eng {

// A rectangle of a texture drawn by the interface, with an optional nine-slice border.
struct Sprite {
    std::string name;
    TexturePtr texture;
    Vector4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height in 0..1 (y down)
    Vector4 border{0.0f};                    // left, bottom, right, top in pixels of the texture
    float pixelsPerUnit = 100.0f;
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
