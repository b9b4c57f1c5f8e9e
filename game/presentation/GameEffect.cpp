/*
 * Times a visual effect, ends it and recolours its particle systems. OnEnable restarts the clock,
 * Update advances it and calls Kill once the lifetime is reached. OnDisable calls Kill too, so
 * switching the object off from outside ends the effect the same way.
 */
#include "game/presentation/GameEffect.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

void GameEffect::OnEnable() { time = 0.0f; }

void GameEffect::OnDisable() { Kill(); }

void GameEffect::Update() {
    if (destroy != DestroyType::AfterTime) return;
    time += useUnscaledTime ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
    if (time >= lifetime) Kill();
}

void GameEffect::Kill() {
    time = 0.0f;
    // SetActive(false) can lead back here through OnDisable, so the activeSelf test keeps an
    // object that is already off from being switched off again.
    if (destroyMethod == DestroyMethod::Destroy) eng::Destroy(gameObject());
    else if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void GameEffect::SetParticleColor(const eng::Vector4& color) {
    SetParticleColor(ParticleGradient::TwoColors(color, color));
}

// Leaves particleColor and particleColorSets as they were; the gradient overload is the one that
// records them.
void GameEffect::SetParticleColor(const eng::Vector4& color, int particleSystemIndex) {
    if (particleSystemIndex < 0 || particleSystemIndex >= static_cast<int>(particleSystems.size())) return;
    if (eng::ParticleSystem* ps = particleSystems[static_cast<size_t>(particleSystemIndex)].get())
        ps->main.startColor = eng::MinMaxGradient(eng::Color(color));
}

void GameEffect::SetParticleColor(const ParticleGradient& gradient) {
    particleColor = gradient;
    ++particleColorSets;
    eng::MinMaxGradient c = gradient.mode == ParticleGradient::Mode::Color
                                ? eng::MinMaxGradient(eng::Color(gradient.colorMax))
                                : eng::MinMaxGradient(eng::Color(gradient.colorMin), eng::Color(gradient.colorMax));
    for (auto& ref : particleSystems)
        if (eng::ParticleSystem* ps = ref.get()) ps->main.startColor = c;
}
