/*
 * Answers a collision with at most one sound and one effect. OnCollisionEnter takes the relative
 * speed as the force, walks collisionSets in order and lets the first band that accepts it play at
 * the contact point. Order therefore decides where bands overlap, and lastBand keeps its value
 * until another impact matches.
 */
#include "game/boats/ExtendedRigidbody.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/boats/BoatFeedback.h"
#include "game/presentation/GameEffect.h"
#include "game/presentation/GameSound.h"

void ExtendedRigidbody::Awake() {
    body = GetComponent<eng::Rigidbody>();
    coll = GetComponent<eng::Collider>();
    if (eng::Rigidbody* rb = body.get()) {
        rb->maxAngularVelocity = maxAngularVelocity;
        if (sleeping) rb->Sleep();
    }
}

bool ExtendedRigidbody::ImpactForceWithinRange(const CollisionFeedback& feedback, float force) {
    // A band with neither limit above zero accepts any force, so it hides the bands listed after
    // it.
    if (feedback.minImpact <= 0.0f && feedback.maxImpact <= 0.0f) return true;
    // Both ends are exclusive: a band from 5 to 10 rejects exactly 5 and exactly 10.
    return feedback.minImpact < force && force < feedback.maxImpact;
}

void ExtendedRigidbody::OnCollisionEnter(const eng::Collision& collision) {
    const float force = eng::Magnitude(collision.relativeVelocity);
    for (const eng::ContactPoint& contact : collision.contacts) {
        for (size_t i = 0; i < collisionSets.size(); ++i) {
            const CollisionFeedback& band = collisionSets[i];
            if (!ImpactForceWithinRange(band, force)) continue;
            lastBand = static_cast<int>(i);
            if (!band.sounds.empty()) {
                const auto& clip =
                    band.sounds[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(band.sounds.size())))];
                if (GameSound* sound = boatfx::PlayClipAt(clip, contact.point, 4.0f))
                    if (eng::AudioSource* src = sound->source()) {
                        sound->volume = force * band.volume;  // the sound applies it every frame
                        sound->SetVolume();
                        // A randomPitch of 0.2 gives a pitch between 0.8 and 1.2.
                        src->pitch = 1.0f + band.randomPitch * (2.0f * eng::Random::value() - 1.0f);
                        src->minDistance = 4.0f;
                    }
            }
            // Cleared first, so a band without effects doesn't leave the previous impact's effect
            // here.
            lastEffect = nullptr;
            if (!band.effectTemplates.empty()) {
                const auto& tmpl = band.effectTemplates[static_cast<size_t>(
                    eng::Random::Range(0, static_cast<int>(band.effectTemplates.size())))];
                GameEffect* fx = boatfx::CreateEffect(tmpl.get(), contact.point, eng::IdentityQuat());
                if (fx && band.alignEffectToSurface) {
                    eng::Vector3 fwd = fx->transform()->forward();
                    eng::Vector3 v = fwd - eng::Mathf::Project(fwd, contact.normal);
                    // Taking out the part along the normal leaves a forward that lies in the
                    // surface. If the effect faces almost straight along the normal, too little
                    // remains to give a direction and its rotation stays.
                    if (eng::Magnitude(v) > 0.02f) fx->transform()->SetRotation(eng::LookRotation(v, contact.normal));
                }
                lastEffect = fx;
            }
            // Ends both loops: the force is the same for every contact, so one impact plays once
            // however many points touch.
            return;
        }
    }
}
