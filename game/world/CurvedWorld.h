#pragma once
#include "engine/core/Component.h"
#include "engine/sequence/Routine.h"

// Bends the world away towards the horizon through the "_Curvature" shader value.
class CurvedWorld : public eng::Component {
    ENG_COMPONENT(CurvedWorld)
public:
    float curvature = 2.0f;

    void Start() override;
    static void SetValues(float curvature);

private:
    eng::Routine ApplyAtEndOfFrame();
};
