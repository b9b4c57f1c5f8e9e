#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace eng {
class Rigidbody;
class Collider;
}  // namespace eng
class GameEffect;

// Gives any physics object impact sounds and effects chosen by how hard it was hit.
class ExtendedRigidbody : public eng::Component {
    ENG_COMPONENT(ExtendedRigidbody)
public:
    enum class ImpactVibration : int32_t { None = 0, Small = 1, Medium = 2, Large = 3 };

    // One band of impact strengths with what it plays.
    struct CollisionFeedback {
        std::string Name;
        float minImpact = 0.0f;
        float maxImpact = 0.0f;
        std::vector<eng::AudioClipPtr> sounds;
        float volume = 1.0f;
        float randomPitch = 0.0f;
        std::vector<eng::Ref<GameEffect>> effectTemplates;
        bool alignEffectToSurface = false;
        ImpactVibration vibrationType = ImpactVibration::None;
    };

    bool sleeping = false;
    float maxAngularVelocity = 60.0f;
    std::vector<CollisionFeedback> collisionSets;
    eng::Ref<eng::Rigidbody> body;
    eng::Ref<eng::Collider> coll;

    // What the last matching impact did (headless runs and tests read it).
    int lastBand = -1;
    eng::Ref<GameEffect> lastEffect;

    void Awake() override;
    void OnCollisionEnter(const eng::Collision& collision) override;

    static bool ImpactForceWithinRange(const CollisionFeedback& feedback, float force);
};
