#pragma once
#include "engine/core/Component.h"

// A dock by the water; removes itself once the camera has passed it.
class WaterDock : public eng::Component {
    ENG_COMPONENT(WaterDock)
public:
    void LateUpdate() override;
};
