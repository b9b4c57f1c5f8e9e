#pragma once
#include <vector>

#include "engine/core/Engine.h"

class Pawn;
namespace eng {
class MeshRenderer;
}

// A ramp that launches a boat upwards, once per boat. The launch itself comes with the ramps;
// today a ramp remembers the boats that used it.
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

    void Use(Pawn* pawn);
};
