#pragma once
#include <cstdint>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/math/Vector.h"

namespace eng {

class Graphic;

// What the interface hands the renderer each frame: textured, coloured triangles in window
// pixels (origin top-left, y down), in drawing order.
struct UIVertex {
    Vector2 position;
    Vector2 uv;
    Vector4 color;  // straight (not premultiplied) RGBA, 0..1
};

struct UIDrawBatch {
    TexturePtr texture;             // null: plain colour
    bool alphaOnlyTexture = false;  // font atlases: the texture's alpha masks the vertex colour
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    // Scissor rectangle in window pixels (x, y, w, h); w <= 0 means none.
    Vector4 clip{0.0f, 0.0f, 0.0f, 0.0f};
    // Set for an element that draws in 3D (a live model on a card): the batch has no triangles
    // and the renderer draws that element's models here, in `viewRect` (window pixels x, y, w,
    // h), clipped by `clip`. Valid for the frame the list is built in.
    const Graphic* view = nullptr;
    Vector4 viewRect{0.0f};
};

struct UIDrawList {
    std::vector<UIDrawBatch> batches;
    void clear() { batches.clear(); }
};

}  // namespace eng
