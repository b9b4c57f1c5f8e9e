/*
 * Holds small, independent behaviours for effects: a label that follows the player, a part that
 * trails its parent's turn, timed removal and a fade for models in the interface. Each works on
 * its own object or references.
 */
#include "game/presentation/EffectParts.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "game/boats/PlayerControl.h"
#include "game/core/The.h"
#include "game/nubo/WorldToCanvasRect.h"

void CoinAddEffect::FixedUpdate() {
    WorldToCanvasRect* follow = worldToCanvasRect.get();
    PlayerControl* player = The::player.get();
    // Without a player the label keeps the last point it was given.
    if (follow && player) follow->vectorTarget = player->transform()->position();
}

namespace {
// Normalised linear blend along the shorter arc, factor clamped.
eng::Quaternion QuatLerp(const eng::Quaternion& a, eng::Quaternion b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // A quaternion and its negative are the same turn; flipping the sign here avoids blending the
    // long way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    eng::Quaternion q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    return glm::normalize(q);
}
}  // namespace

void JiggleObject::Start() { rotation = transform()->rotation(); }

void JiggleObject::FixedUpdate() {
    eng::Transform* parent = transform()->parent();
    eng::Quaternion target = parent ? parent->rotation() : eng::IdentityQuat();
    // Blends from the stored world rotation, since the transform itself has already turned with
    // the parent. Stiffness 15 and a step of 0.02 seconds close 0.3 of the gap.
    rotation = QuatLerp(rotation, target, stiffness * eng::Time::fixedDeltaTime());
    transform()->SetRotation(rotation);
}

void DestroyAfterTime::Update() {
    t += useUnscaledTime ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
    if (t > time) eng::Destroy(gameObject());
}

void UI3DModel::LateUpdate() {
    if (canvasGroups.empty()) return;
    // Alphas multiply, so two panels at 0.5 give 0.25; a group that is gone counts as 1.
    float alpha = 1.0f;
    for (auto& g : canvasGroups)
        if (eng::CanvasGroup* cg = g.get()) alpha *= cg->alpha;
    for (auto& r : renderers)
        if (eng::MeshRenderer* mr = r.get())
            if (eng::Material* m = mr->material()) m->SetFloat("_Visibility", alpha);
}
