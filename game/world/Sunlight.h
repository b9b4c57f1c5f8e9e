#pragma once
#include "engine/core/Component.h"

namespace eng {
class Light;
}

// The sun: wraps the directional light and pushes its colour and direction to the shaders.
class Sunlight : public eng::Component {
    ENG_COMPONENT(Sunlight)
public:
    eng::Ref<eng::Light> lightComp;

    void Awake() override;
    void GetLightComponent();
    void Refresh();
};
