/*
 * Publishes the light's colour, multiplied by its intensity, and its direction as global shader
 * values. Awake does this once, so Refresh must be called again after the light's colour,
 * intensity or rotation changes.
 */
#include "game/world/Sunlight.h"

#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Shader.h"
#include "game/core/The.h"

void Sunlight::Awake() {
    The::sunlight = this;
    GetLightComponent();
    Refresh();
}

void Sunlight::GetLightComponent() {
    if (!lightComp) lightComp = GetComponent<eng::Light>();
}

void Sunlight::Refresh() {
    if (!lightComp) GetLightComponent();
    eng::Light* light = lightComp.get();
    if (!light) return;
    const eng::Color& c = light->color;
    float i = light->intensity;
    eng::Shader::SetGlobalVector("_SunlightColor", eng::Vector4(c.r * i, c.g * i, c.b * i, 0.0f));
    // The light shines along its forward axis, so the opposite vector points towards the sun.
    eng::Vector3 toSun = transform()->rotation() * eng::Vector3(0.0f, 0.0f, -1.0f);
    eng::Shader::SetGlobalVector("_SunlightDirection", eng::Vector4(toSun, 0.0f));
}
