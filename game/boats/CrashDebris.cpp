/*
 * Launches a wreck piece whenever it is enabled, overwriting its velocity and spin with values
 * built from the boat's motion and random draws.
 */
#include "game/boats/CrashDebris.h"

#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/boats/Pawn.h"

void CrashDebris::OnEnable() {
    eng::Rigidbody* rb = GetComponent<eng::Rigidbody>();
    if (!rb) return;
    eng::Vector3 boatVelocity(0.0f);
    if (Pawn* boat = gameObject()->GetComponentInParent<Pawn>())
        if (boat->body) boatVelocity = boat->body->velocity();
    // The offset from the parent, flattened, gives the sideways direction, so pieces on opposite
    // sides part.
    eng::Vector3 out = transform()->localPosition();
    out.y = 0.0f;
    out = eng::Normalized(out);
    // One draw per statement: the order of draws inside one expression differs between compilers.
    float up = eng::Random::Range(0.5f, 1.0f);
    float away = eng::Random::Range(0.3f, 1.0f);
    // With kick 4 the upward part is 2 to 4; a boat at 30 adds 18.
    rb->SetVelocity(boatVelocity * keepSpeed + out * away * kick + eng::Vector3(0.0f, up * kick, 0.0f));
    float spinZ = eng::Random::Range(-spin, spin);
    float spinY = eng::Random::Range(-spin, spin);
    float spinX = eng::Random::Range(-spin, spin);
    rb->SetAngularVelocity(eng::Vector3(spinX, spinY, spinZ));
}
