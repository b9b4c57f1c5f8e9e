#pragma once
#include "engine/core/Component.h"

// The line at the end of the course: publishes its forward coordinate as the finish position
// and ends the race when the player's boat passes it.
class FinishLine : public eng::Component {
    ENG_COMPONENT(FinishLine)
public:
    eng::Ref<eng::GameObject> passEffects;
    bool passed = false;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void Pass();
};
