#pragma once
#include "engine/core/Component.h"

namespace eng {
class Rigidbody;
}

// One piece of a wreck (under a skin's crash debris holder): when the holder is switched on it
// flies off with the boat's speed and a kick of its own.
class CrashDebris : public eng::Component {
    ENG_COMPONENT(CrashDebris)
public:
    float kick = 4.0f;       // sideways and upward speed added, at most
    float spin = 6.0f;       // radians per second, at most
    float keepSpeed = 0.6f;  // share of the boat's velocity the piece keeps

    void OnEnable() override;
};
