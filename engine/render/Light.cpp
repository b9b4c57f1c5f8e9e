/*
 * Keeps one process-wide list of enabled lights and picks a sun from it. OnEnable and OnDisable
 * maintain the list, and FindSun searches it when the sun in the render settings does not qualify.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/RenderSettings.h"

namespace eng {

namespace {
std::vector<Light*>& registry() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

void RenderSettings::Reset() {
    ambientLight = Color(0.42f, 0.45f, 0.5f, 1.0f);
    fog = false;
    fogMode = FogMode::Linear;
    fogColor = Color(0.86f, 0.94f, 1.0f, 1.0f);
    fogDensity = 0.01f;
    fogStartDistance = 60.0f;
    fogEndDistance = 400.0f;
    sun = nullptr;
}

Vector3 Light::directionToLight() const { return transform()->rotation() * Vector3(0.0f, 0.0f, -1.0f); }

const std::vector<Light*>& Light::enabledLights() { return registry(); }

void Light::OnEnable() {
    auto& r = registry();
    // The search keeps a repeated OnEnable from listing the light twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Light::OnDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Light* Light::FindSun(const Engine* engine) {
    if (!engine) engine = Engine::Current();
    if (Light* s = RenderSettings::sun.get())
        if (s->isActiveAndEnabled() && s->gameObject()->engine() == engine) return s;
    Light* best = nullptr;
    for (Light* l : registry()) {
        if (l->type != LightType::Directional || l->gameObject()->engine() != engine) continue;
        // On a tie the light enabled first wins: intensities 1.0, 1.5, 1.5 give the second light.
        if (!best || l->intensity > best->intensity) best = l;
    }
    return best;
}

}  // namespace eng
