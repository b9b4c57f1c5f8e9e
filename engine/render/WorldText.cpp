/*
 * Builds a text label as a mesh of glyph quads and keeps it turned to the camera. Text changes
 * just mark the label dirty, and LateUpdate does the rebuild, so several changes in one frame cost
 * one layout. Colour and alpha go straight to the material and need no new mesh. Both paths stop
 * early when the engine's renderer draws no frames, while the stored text, colour and alpha stay
 * readable.
 */
#include "engine/render/WorldText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Font.h"

namespace eng {

void WorldText::Awake() {
    dirty_ = true;
    ApplyColor();
}

bool WorldText::RendersFrames() const {
    Engine* e = Engine::Current();
    RenderSystem* rs = e ? e->GetSystem<RenderSystem>() : nullptr;
    return rs && rs->backend().drawsFrames();
}

void WorldText::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
}

void WorldText::SetAlpha(float a) {
    // NaN and infinities become fully opaque; clamp alone would let a NaN through.
    a = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0f;
    if (a == alpha_) return;
    alpha_ = a;
    ApplyColor();
}

void WorldText::SetColor(const Vector4& c) {
    color = c;
    ApplyColor();
}

// The label's alpha scales the colour's own: a colour alpha of 0.8 with alpha_ at 0.5 gives 0.4.
// Rebuild calls this too, so a colour written directly to the field reaches the material by then.
void WorldText::ApplyColor() {
    if (!RendersFrames()) return;
    if (MeshRenderer* r = GetComponent<MeshRenderer>())
        if (Material* m = r->material()) m->SetColor(Color(color.x, color.y, color.z, color.w * alpha_));
}

void WorldText::FaceCamera() {
    if (Camera* cam = Camera::main()) FaceCamera(*cam);
}

void WorldText::FaceCamera(const Camera& cam) {
    Transform* t = transform();
    const Quaternion q = cam.transform()->rotation();
    const Transform* parent = t->parent();
    const Quaternion turned = parent ? parent->rotation() : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    // SetRotation works the local rotation out from these alone, so the same inputs give the
    // local rotation it already has.
    auto same = [](const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // All inputs and the resulting local rotation must match bit for bit before the turn is
    // skipped. Comparing the local rotation catches other code having turned the label since, even
    // when camera and parent stood still.
    if (faced_ && facedUnderParent_ == (parent != nullptr) && same(q, facedCamera_) && same(turned, facedParent_) &&
        same(t->localRotation(), facedLocal_))
        return;
    t->SetRotation(q);
    faced_ = true;
    facedUnderParent_ = parent != nullptr;
    facedCamera_ = q;
    facedParent_ = turned;
    // Read back after SetRotation, because the check above compares against what the transform
    // really holds.
    facedLocal_ = t->localRotation();
}

void WorldText::SetVisible(bool visible) {
    visible_ = visible;
    gameObject()->VisitHierarchy(true, [visible](GameObject* o) {
        if (MeshRenderer* r = o->GetComponent<MeshRenderer>())
            if (r->enabled() != visible) r->SetEnabled(visible);
        return true;
    });
}

// Only Awake and SetText set dirty_ again after a rebuild. A new fontSize, font or outline setting
// by itself therefore shows up at the next rebuild, not at once.
void WorldText::LateUpdate() {
    if (billboard) FaceCamera();
    if (dirty_) Rebuild();
}

void WorldText::Rebuild() {
    dirty_ = false;
    if (!RendersFrames()) {
        quads_ = 0;
        return;
    }
    MeshFilter* filter = GetComponent<MeshFilter>();
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!filter || !renderer) return;
    FontPtr f = font ? font : Fonts::Default();
    if (!f) return;

    Material* m = renderer->material();
    // A shader already chosen on the material is kept; the default fills in only when there is
    // none.
    if (m && m->shader() == nullptr) m->SetShader(Shader::Find("Unlit Transparent"));
    if (m) {
        m->SetMainTexture(f->atlas());
        m->SetFloat("_Curve", 0.0f);
    }
    ApplyColor();

    TextLayoutSettings settings;
    settings.alignment = TextAnchor::MiddleCenter;
    settings.wrap = false;
    settings.richText = false;
    TextLayout layout = f->Layout(text_, fontSize, settings);

    // A fresh mesh every time: copies made from one template start out sharing the same one.
    auto mesh = std::make_shared<MeshData>();
    mesh->name = "WorldText";
    // Layout pixels to world units: at 100 pixels per unit a glyph 32 pixels wide becomes 0.32
    // units. Zero, negative or NaN falls back to the same 100 that lineHeight uses.
    const float s = pixelsPerUnit > 0.0f ? 1.0f / pixelsPerUnit : 0.01f;
    auto addQuad = [&](const GlyphQuad& q, Vector2 shift, const Vector4& colour) {
        // Index of the quad's first corner, taken before the corners are pushed: the third quad
        // starts at 8, so its indices run from 8 to 11.
        auto base = static_cast<uint32_t>(mesh->positions.size());
        // y down in the layout, y up in the world
        const Vector2 lo = q.min + shift, hi = q.max + shift;
        mesh->positions.push_back({lo.x * s, -lo.y * s, 0.0f});
        mesh->positions.push_back({hi.x * s, -lo.y * s, 0.0f});
        mesh->positions.push_back({hi.x * s, -hi.y * s, 0.0f});
        mesh->positions.push_back({lo.x * s, -hi.y * s, 0.0f});
        mesh->uv.push_back({q.uvMin.x, q.uvMin.y});
        mesh->uv.push_back({q.uvMax.x, q.uvMin.y});
        mesh->uv.push_back({q.uvMax.x, q.uvMax.y});
        mesh->uv.push_back({q.uvMin.x, q.uvMax.y});
        for (int k = 0; k < 4; ++k) {
            mesh->normals.push_back({0.0f, 0.0f, -1.0f});
            mesh->colors.push_back(colour);
        }
        // both windings: seen from either side whatever the culling of the shader
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(base + i);
    };
    int quads = 0;
    if (outlineWidth > 0.0f) {
        // Transparent text writes no depth, so the fill drawn last lies on top of the ring.
        static const Vector2 kRing[] = {{1, 0},  {0.707f, 0.707f},   {0, 1},  {-0.707f, 0.707f},
                                        {-1, 0}, {-0.707f, -0.707f}, {0, -1}, {0.707f, -0.707f}};
        // Eight shifted copies of the whole text come before the fill: 10 glyph quads give 80 for
        // the ring and 10 for the fill, 90 in all.
        for (const Vector2& dir : kRing)
            for (const GlyphQuad& q : layout.quads) {
                addQuad(q, dir * outlineWidth, outlineColor);
                ++quads;
            }
    }
    for (const GlyphQuad& q : layout.quads) {
        addQuad(q, Vector2(0.0f), q.color);
        ++quads;
    }
    mesh->version = 1;
    filter->sharedMesh = mesh;
    quads_ = quads;
}

}  // namespace eng
