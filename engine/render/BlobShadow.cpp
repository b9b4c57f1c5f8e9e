/*
 * Builds a flat quad with a soft disc texture and hangs it under a parent object. CreateBlobShadow
 * makes a mesh for each shadow but takes the material from a cache that lasts as long as the
 * program. Changing a cached material therefore changes every shadow of that opacity.
 */
#include "engine/render/BlobShadow.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/ParticleSystem.h"

namespace eng {

MeshPtr BlobShadowMesh(float radius) {
    float r = std::isfinite(radius) && radius > 0.0f ? radius : 1.0f;
    MeshPtr m = meshes::Quad(2.0f * r, 2.0f * r);
    m->name = "BlobShadow";
    return m;
}

MaterialPtr BlobShadowMaterial(float opacity) {
    static std::map<int, MaterialPtr> cache;
    // Rounds to hundredths: 0.354 gives step 35 and alpha 0.35. NaN and infinity become 0.35
    // first, since clamp would let NaN through.
    int step = static_cast<int>(std::lround(std::clamp(std::isfinite(opacity) ? opacity : 0.35f, 0.0f, 1.0f) * 100.0f));
    MaterialPtr& m = cache[step];
    if (!m) {
        m = Material::Create("Unlit Transparent", "BlobShadow");
        m->SetMainTexture(SoftDiscTexture());
        m->SetColor(Color(0.0f, 0.0f, 0.0f, static_cast<float>(step) / 100.0f));
        // Drawn before other transparent things: it lies on the water, under splashes.
        m->SetRenderQueue(RenderQueue::Transparent - 50);
    }
    return m;
}

GameObject* CreateBlobShadow(Engine& engine, Transform* parent, float radius, float opacity, const std::string& name) {
    GameObject* go = engine.CreateObject(name, parent);
    go->AddComponent<MeshFilter>(BlobShadowMesh(radius));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(BlobShadowMaterial(opacity));
    return go;
}

}  // namespace eng
