#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

class Pawn;
namespace eng {
class MeshRenderer;
}

// A ramp that launches a boat upwards, once per boat. The launch follows the boat's speed and
// the ramp's height; the player is rewarded for hitting the ramp on its centre line.
class JumpRamp : public eng::Component {
    ENG_COMPONENT(JumpRamp)
public:
    eng::Ref<eng::Transform> direction;
    float pushMultiplier = 1.0f;
    static inline float jumpBoostMultiplier = 1.0f;
    float width = 3.0f;
    eng::Ref<eng::Transform> endPoint;
    std::vector<eng::Ref<Pawn>> pawnsUsed;
    std::vector<eng::Ref<eng::MeshRenderer>> arrows;
    eng::Vector4 arrowColor{1.0f};

    void Start() override;
    void Update() override;

    void Use(Pawn* pawn);

    // Launch strength factor for a boat this far (sideways) off the ramp's centre line.
    static float Aim(bool isPlayer, float offsetX, float width);
};

// A placeholder in a piece template that turns into a small or big ramp when the piece is made.
class RampSpawner : public eng::Component {
    ENG_COMPONENT(RampSpawner)
public:
    enum class Type : int32_t { Small = 0, Big = 1, Long = 2 };
    Type type = Type::Small;

    void Awake() override;
};
