/*
 * Launches boats off ramps and swaps ramp placeholders for real ramps. Start derives the push and
 * the width from the rendered bounds, and Use combines them with the boat's speed, its sideways
 * offset and the ramp's direction into a new upward velocity. Update tints the arrows until the
 * tutorial is completed and the camera has passed the end point, then removes the ramp.
 */
#include "game/world/JumpRamp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/boats/BoatFeedback.h"
#include "game/boats/Pawn.h"
#include "game/boats/PlayerControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"

void JumpRamp::Start() {
    if (auto* r = gameObject()->GetComponent<eng::MeshRenderer>()) {
        eng::Vector3 size = r->bounds().size();
        // A ramp 3 units high pushes with 1.5; without a renderer the default push and width stay.
        pushMultiplier = 0.5f * size.y;
        width = size.x;
    }
}

void JumpRamp::Update() {
    GameCamera* cam = The::gameCamera.get();
    if (endPoint && Var::tutorialCompleted && cam && endPoint->position().z < cam->transform()->position().z) {
        eng::Destroy(gameObject());
        return;
    }
    for (auto& a : arrows)
        if (a)
            if (eng::Material* m = a->material()) m->SetVector("_ColorMult", arrowColor);
}

float JumpRamp::Aim(bool isPlayer, float offsetX, float width) {
    if (!isPlayer) return 1.0f;
    // A zero-width ramp counts every boat as far off centre (and avoids a division by zero).
    float t = width > 0.0f ? std::clamp(std::abs(offsetX) / (width * 0.4f), 0.0f, 1.0f) : 1.0f;
    // Falls evenly from 1 on the centre line to 0.3 at 40% of the width. With width 3 that limit
    // is 1.2, so an offset of 0.6 gives t = 0.5 and a factor of 0.65.
    return 1.0f + (0.3f - 1.0f) * t;
}

void JumpRamp::Use(Pawn* pawn) {
    if (!pawn) return;
    for (auto& p : pawnsUsed)
        if (p.get() == pawn) return;
    // Noted before the launch, so a second contact by the same boat returns above.
    pawnsUsed.push_back(pawn);

    eng::Rigidbody* body = pawn->body.get();
    const bool isPlayer = The::player && The::player.get() == pawn;
    const float aim = Aim(isPlayer, transform()->position().x - pawn->transform()->position().x, width);
    const eng::Vector3 vel = body ? body->velocity() : eng::Vector3(0.0f);
    const float speed = glm::length(vel);

    eng::Vector3 d = (direction ? direction->rotation() : transform()->rotation()) * eng::Vector3(0.0f, 0.0f, 1.0f);
    const eng::Vector3 s = transform()->localScale();
    d.y *= s.z;
    d.z *= s.x;
    const float len = glm::length(d);
    const eng::Vector3 n = len > 0.0f ? d / len : eng::Vector3(0.0f);
    // Only the y part is used below. At speed 20 with n.y = 0.5, a push of 1.5 and both other
    // factors 1, the boat leaves upwards at 15.
    const eng::Vector3 launch = n * speed * pushMultiplier * aim * jumpBoostMultiplier;

    pawn->rampJump = true;
    ResourceManager* res = The::resources.get();
    boatfx::PlayClipAt(res ? res->sounds.jumpRamp : nullptr, pawn->transform()->position(), 5.0f);

    if (!body) return;
    if (!isPlayer) {
        // Other boats lose their sideways speed here, while the player keeps it.
        body->SetVelocity(eng::Vector3(0.0f, launch.y, vel.z));
    } else {
        body->SetVelocity(eng::Vector3(vel.x, launch.y, vel.z));
        Var::Raise(Var::rampJumps);
        Var::Raise(Var::rampJumpsTotal);
    }
}

void RampSpawner::Awake() {
    ResourceManager* res = The::resources.get();
    JumpRamp* tmpl = nullptr;
    if (res) {
        if (type == Type::Small) tmpl = res->templates.smallRamp.get();
        else if (type == Type::Big) tmpl = res->templates.bigRamp.get();
    }
    if (tmpl) {
        eng::Transform* t = transform();
        eng::GameObject* clone = eng::Instantiate(tmpl->gameObject(), t->position(), t->rotation());
        if (clone) {
            clone->SetActive(false);
            if (type == Type::Big) clone->transform()->SetLocalScale(t->localScale());
            clone->transform()->SetParent(t->parent(), true);
            clone->SetActive(true);
        }
    }
    // The placeholder goes even when nothing was cloned, as with Long, which has no template here.
    eng::Destroy(gameObject());
}
