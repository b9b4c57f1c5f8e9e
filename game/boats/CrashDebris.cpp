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
    eng::Vector3 out = transform()->localPosition();
    out.y = 0.0f;
    out = eng::Normalized(out);
    rb->SetVelocity(boatVelocity * keepSpeed + out * eng::Random::Range(0.3f, 1.0f) * kick +
                    eng::Vector3(0.0f, eng::Random::Range(0.5f, 1.0f) * kick, 0.0f));
    rb->SetAngularVelocity(eng::Vector3(eng::Random::Range(-spin, spin), eng::Random::Range(-spin, spin),
                                        eng::Random::Range(-spin, spin)));
}
