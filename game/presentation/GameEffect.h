#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "game/world/ParticleGradient.h"

namespace eng {
class ParticleSystem;
}

// The component on every visual effect (splashes, smoke, explosions, celebrations): it lives
// for a set time (game or real time) and then destroys or hides itself. Effects are plain
// instances of their templates, not pooled.
class GameEffect : public eng::Component {
    ENG_COMPONENT(GameEffect)
public:
    enum class DestroyType : int32_t { AfterTime = 0, Manually = 1 };
    enum class DestroyMethod : int32_t { Destroy = 0, Disable = 1 };

    DestroyType destroy = DestroyType::AfterTime;
    DestroyMethod destroyMethod = DestroyMethod::Destroy;
    float lifetime = 1.0f;
    bool useUnscaledTime = false;
    float time = 0.0f;
    std::vector<eng::Ref<eng::ParticleSystem>> particleSystems;

    // The colours last handed over; every particle system takes them as its start colour.
    ParticleGradient particleColor;
    int particleColorSets = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    virtual void Kill();
    void SetParticleColor(const eng::Vector4& color);
    void SetParticleColor(const eng::Vector4& color, int particleSystemIndex);
    void SetParticleColor(const ParticleGradient& gradient);
};

// A boat's bow wave: three particle systems placed and steered by the boat.
class FrontWaveEffect : public GameEffect {
    ENG_COMPONENT(FrontWaveEffect)
public:
    eng::Ref<eng::ParticleSystem> leftParticles;
    eng::Ref<eng::ParticleSystem> rightParticles;
    eng::Ref<eng::ParticleSystem> middleParticles;
};
