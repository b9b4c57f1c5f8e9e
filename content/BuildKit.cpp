/*
 * Building steps that put objects into the engine's scene, plus a few helpers that only compute an
 * answer. An object made by Child is given its mesh and material by Show, then its layer, and no
 * state is kept here between calls.
 */
#include "content/BuildKit.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace content {

eng::GameObject* Child(eng::Engine& e, eng::GameObject* parent, const char* name, const eng::Vector3& localPos) {
    eng::GameObject* g = e.CreateTemplate(name, parent->transform());
    g->transform()->SetLocalPosition(localPos);
    return g;
}

eng::MeshRenderer* Show(eng::GameObject* g, eng::MeshPtr mesh, eng::MaterialPtr material) {
    g->AddComponent<eng::MeshFilter>(std::move(mesh));
    auto* r = g->AddComponent<eng::MeshRenderer>();
    r->SetSharedMaterial(std::move(material));
    return r;
}

eng::MeshRenderer* Show(eng::GameObject* g, eng::MeshPtr mesh, eng::MaterialPtr material, bool isStatic) {
    eng::MeshRenderer* r = Show(g, std::move(mesh), std::move(material));
    g->isStatic = isStatic;
    return r;
}

eng::Matrix4x4 At(const eng::Vector3& pos, const eng::Vector3& scale, float yaw) {
    // Each call multiplies on the right, so a point is scaled first, then turned, then moved: with
    // scale (2,1,1), yaw 90 and pos (5,0,0), the point (1,0,0) goes to (2,0,0), (0,0,-2) and
    // finally (5,0,-2).
    eng::Matrix4x4 m = glm::translate(eng::Matrix4x4(1.0f), pos);
    m = glm::rotate(m, glm::radians(yaw), eng::Vector3(0, 1, 0));
    return glm::scale(m, scale);
}

int LayerOr(const Tuning& t, const char* name, int fallback) {
    int l = LayerOf(t, name);
    // Layer 0 counts as found; only a negative answer gives the fallback.
    return l >= 0 ? l : fallback;
}

void SetLayerDeep(eng::GameObject* g, int layer) {
    g->VisitHierarchy(true, [layer](eng::GameObject* o) {
        o->layer = layer;
        return true;
    });
}

bool LooksDrawn(eng::Engine& e) {
    const eng::RenderSystem* rs = e.GetSystem<eng::RenderSystem>();
    return !rs || rs->canDraw();
}

}  // namespace content
