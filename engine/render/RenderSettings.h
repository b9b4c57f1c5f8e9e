#pragma once
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace eng {

class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// Scene-wide lighting and fog. The scene builder (and the level setup) set these; they stay as
// they are across scene loads until set again.
struct RenderSettings {
    static inline Color ambientLight{0.42f, 0.45f, 0.5f, 1.0f};
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::Linear;
    static inline Color fogColor{0.86f, 0.94f, 1.0f, 1.0f};
    static inline float fogDensity = 0.01f;        // exponential modes
    static inline float fogStartDistance = 60.0f;  // linear mode
    static inline float fogEndDistance = 400.0f;
    // The sun. When unset (or gone), the brightest enabled directional light is used.
    static inline Ref<Light> sun;

    static void Reset();
};

}  // namespace eng
