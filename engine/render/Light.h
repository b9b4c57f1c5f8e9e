#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace eng {

class Engine;

enum class LightType { Directional };

// A light. Our scenes use one directional sun: it shines along its transform's forward (+z),
// so the direction towards it is the rotation applied to (0, 0, -1).
class Light : public Component {
    ENG_COMPONENT(Light)
public:
    Light() = default;
    Light(const Light& o) = default;

    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    Vector3 directionToLight() const;

    // Enabled lights of every engine, in the order they were switched on.
    static const std::vector<Light*>& enabledLights();
    // RenderSettings::sun if it is set and enabled, else the brightest enabled directional light
    // of the engine (the current one by default); null when there is none.
    static Light* FindSun(const Engine* engine = nullptr);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
