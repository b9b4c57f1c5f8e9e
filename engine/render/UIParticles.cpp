/*
 * Turns live particles into tinted interface quads in the element's local space. Local-space
 * particles are used as they are, while others go through the inverse of the element's matrix.
 */
#include "engine/render/UIParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ParticleSystem.h"

namespace eng {

void UIParticles::BuildMesh(UIMesh& mesh) {
    const ParticleSystem* ps = GetComponent<ParticleSystem>();
    if (!ps || ps->particleCount() == 0) return;
    const bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
    Matrix4x4 toLocal(1.0f);
    float sizeScale = 1.0f;
    if (!local) {
        const Matrix4x4& m = transform()->localToWorldMatrix();
        // A collapsed scale has no inverse. The negated test also rejects a NaN determinant.
        if (!(std::fabs(glm::determinant(m)) > 1e-12f)) return;
        toLocal = glm::inverse(m);
        // Uses the x axis length alone: under a scale of 2, a particle of world size 1 becomes 0.5
        // local units wide.
        sizeScale = 1.0f / std::max(glm::length(Vector3(m[0])), 1e-6f);
    }
    Vector2 uvMin(0.0f), uvMax(1.0f);
    if (sprite) {
        const Vector4& r = sprite->uvRect;
        uvMin = Vector2(r.x, r.y);
        uvMax = uvMin + Vector2(r.z, r.w);
    }
    for (const Particle& p : ps->particles()) {
        const float half = ps->CurrentSize(p) * 0.5f * sizeScale;
        if (!(half > 0.0f)) continue;
        const Vector3 at = local ? p.position : Vector3(toLocal * Vector4(ps->WorldPosition(p), 1.0f));
        Color c = ps->CurrentColor(p);
        c = Color(c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a);
        mesh.AddQuad(Vector2(at.x - half, at.y - half), Vector2(at.x + half, at.y + half), uvMin, uvMax, c);
    }
}

}  // namespace eng
