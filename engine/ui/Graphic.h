#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/UIDraw.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Triangles of one interface element in its local space (canvas units, y up).
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Corners in order bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const Vector2 pos[4], const Vector2 uv[4], const Color& color);
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color);
    void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c);
};

// Base of everything the interface draws. `color` is the authored colour; `tint` is a runtime
// multiplier the selectables use for their pressed/disabled looks.
class Graphic : public Component {
public:
    Color color = color::white;
    bool raycastTarget = true;
    Color tint = color::white;

    Graphic() = default;
    Graphic(const Graphic& o) : Component(o), color(o.color), raycastTarget(o.raycastTarget) {}

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    // Local-space mesh (colour not yet multiplied by tint or canvas groups).
    virtual void BuildMesh(UIMesh& mesh) = 0;
    virtual TexturePtr mainTexture() const { return nullptr; }
    virtual bool alphaOnlyTexture() const { return false; }
    // Whether a point in this element's local space hits it.
    virtual bool HitLocal(const Vector2& local) const;
    // True for an element the renderer draws in 3D in its rectangle (see UIDrawBatch::view);
    // its BuildMesh is not asked for.
    virtual bool drawsIn3D() const { return false; }
};

// Changes the mesh of a Graphic on the same object after it is built (shadows, outlines).
class MeshEffect : public Component {
public:
    virtual void ModifyMesh(UIMesh& mesh) const = 0;
};

// A copy of the mesh drawn underneath, offset and in one colour.
class Shadow : public MeshEffect {
    ENG_COMPONENT(Shadow)
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance{1.0f, -1.0f};
    bool useGraphicAlpha = true;  // the copy's alpha follows the vertex alpha

    void ModifyMesh(UIMesh& mesh) const override;

protected:
    void AppendCopy(UIMesh& mesh, size_t vertexCount, size_t indexCount, Vector2 offset) const;
};

// Copies in the four diagonal directions (eight with `thick`), under the original.
class Outline : public Shadow {
    ENG_COMPONENT(Outline)
public:
    bool thick = false;
    void ModifyMesh(UIMesh& mesh) const override;
};

// Clips the drawing and hit testing of everything below it to its rectangle (the screen
// bounding box of the rectangle when rotated).
class RectMask : public Component {
    ENG_COMPONENT(RectMask)
public:
};

}  // namespace eng
