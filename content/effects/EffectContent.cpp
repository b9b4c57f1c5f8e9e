#include "content/effects/EffectContent.h"

#include <initializer_list>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/render/ParticleSystem.h"
#include "game/presentation/GameEffect.h"

namespace content {
namespace {

using eng::Color;
using eng::GameObject;
using eng::ParticleSystem;
using eng::Vector3;

// Bright, readable colours: foam is near white with a hint of the water, fire is warm.
constexpr Color kFoam{0.92f, 0.97f, 1.0f, 1.0f};
constexpr Color kSpray{0.62f, 0.86f, 1.0f, 0.95f};
constexpr Color kFireHot{1.0f, 0.93f, 0.35f, 1.0f};
constexpr Color kFireDeep{1.0f, 0.42f, 0.12f, 1.0f};
constexpr Color kSmokeLight{0.86f, 0.86f, 0.88f, 0.9f};
constexpr Color kSmokeDark{0.45f, 0.45f, 0.5f, 0.85f};

struct Burst {
    const char* name;
    int count;
    eng::MinMaxFloat lifetime, speed, size;
    Color a, b;
    float gravity = 1.0f;
    eng::ParticleShape shape = eng::ParticleShape::Hemisphere;
    float angle = 25.0f;
    float radius = 0.3f;
    float drag = 0.0f;
};

eng::Gradient FadeOut() {
    return eng::Gradient({{eng::color::white, 0.0f}, {eng::color::white, 1.0f}},
                         {{1.0f, 0.0f}, {1.0f, 0.6f}, {0.0f, 1.0f}});
}

ParticleSystem* AddBurst(eng::Engine& e, GameObject* root, const Burst& b, const Vector3& local = Vector3(0.0f)) {
    GameObject* g = e.CreateTemplate(b.name, root->transform());
    g->transform()->SetLocalPosition(local);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.1f;
    ps->main.playOnAwake = true;
    ps->main.startLifetime = b.lifetime;
    ps->main.startSpeed = b.speed;
    ps->main.startSize = b.size;
    ps->main.startColor = eng::MinMaxGradient(b.a, b.b);
    ps->main.gravityModifier = b.gravity;
    ps->main.drag = b.drag;
    ps->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {eng::ParticleBurst{0.0f, b.count, 1, 0.01f}};
    ps->shape.shapeType = b.shape;
    ps->shape.angle = b.angle;
    ps->shape.radius = b.radius;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = FadeOut();
    return ps;
}

GameEffect* Effect(eng::Engine& e, const char* name, float lifetime, std::initializer_list<Burst> bursts) {
    GameObject* root = e.CreateTemplate(name);
    auto* fx = root->AddComponent<GameEffect>();
    fx->lifetime = lifetime;
    for (const Burst& b : bursts) fx->particleSystems.push_back(AddBurst(e, root, b));
    return fx;
}

ParticleSystem* WaveSide(eng::Engine& e, GameObject* root, const char* name, const Vector3& local, float angle,
                         float size) {
    GameObject* g = e.CreateTemplate(name, root->transform());
    g->transform()->SetLocalPosition(local);
    g->transform()->SetLocalRotation(eng::Euler(-30.0f, angle, 0.0f));
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.loop = true;
    ps->main.playOnAwake = false;  // the boat starts it once the bow is on the water
    ps->main.startLifetime = eng::MinMaxFloat(0.45f, 0.7f);
    ps->main.startSpeed = eng::MinMaxFloat(2.0f, 3.5f);
    ps->main.startSize = eng::MinMaxFloat(0.25f * size, 0.45f * size);
    ps->main.startColor = eng::MinMaxGradient(kFoam, kSpray);
    ps->main.gravityModifier = 0.8f;
    ps->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = 200;
    ps->emission.rateOverTime = 0.0f;  // driven by the boat's speed
    ps->shape.shapeType = eng::ParticleShape::Cone;
    ps->shape.angle = 12.0f;
    ps->shape.radius = 0.1f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = FadeOut();
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = eng::AnimationCurve::Linear(0.0f, 0.6f, 1.0f, 1.4f);
    return ps;
}

FrontWaveEffect* BowWave(eng::Engine& e) {
    GameObject* root = e.CreateTemplate("FrontWave");
    auto* fw = root->AddComponent<FrontWaveEffect>();
    fw->destroy = GameEffect::DestroyType::Manually;  // the boat ends it when the bow leaves the water
    fw->leftParticles = WaveSide(e, root, "Left", Vector3(-0.45f, 0.0f, 0.2f), -70.0f, 1.0f);
    fw->rightParticles = WaveSide(e, root, "Right", Vector3(0.45f, 0.0f, 0.2f), 70.0f, 1.0f);
    fw->middleParticles = WaveSide(e, root, "Middle", Vector3(0.0f, 0.0f, 0.4f), 0.0f, 1.3f);
    fw->particleSystems = {fw->leftParticles, fw->rightParticles, fw->middleParticles};
    return fw;
}

GameEffect* Celebration(eng::Engine& e, const char* name, Color a, Color b) {
    // Confetti in front of the camera: it falls slowly and spins; the camera parents it.
    GameEffect* fx = Effect(e, name, 3.0f,
                            {{"Confetti",
                              90,
                              {1.6f, 2.6f},
                              {5.0f, 9.0f},
                              {0.08f, 0.16f},
                              a,
                              b,
                              0.5f,
                              eng::ParticleShape::Cone,
                              35.0f,
                              0.5f,
                              1.2f},
                             {"Sparkle",
                              40,
                              {0.6f, 1.2f},
                              {3.0f, 6.0f},
                              {0.05f, 0.1f},
                              kFireHot,
                              eng::color::white,
                              0.1f,
                              eng::ParticleShape::Sphere,
                              25.0f,
                              0.3f,
                              1.5f}});
    fx->transform()->SetLocalPosition(Vector3(0.0f, -1.5f, 6.0f));
    fx->transform()->SetLocalRotation(eng::Euler(-90.0f, 0.0f, 0.0f));
    for (auto& ps : fx->particleSystems) ps->main.simulationSpace = eng::ParticleSystemSimulationSpace::Local;
    return fx;
}

}  // namespace

CelebrationEffects BuildEffects(eng::Engine& e, ResourceManager::Effects& out) {
    out.frontWave = BowWave(e);
    out.waterSplashSmall = Effect(e, "WaterSplashSmall", 1.2f,
                                  {{"Drops", 14, {0.5f, 0.8f}, {2.5f, 4.5f}, {0.15f, 0.3f}, kFoam, kSpray, 1.2f}});
    out.waterSplashBig = Effect(e, "WaterSplashBig", 2.0f,
                                {{"Column",
                                  36,
                                  {0.8f, 1.3f},
                                  {5.0f, 9.0f},
                                  {0.3f, 0.6f},
                                  kFoam,
                                  kSpray,
                                  1.5f,
                                  eng::ParticleShape::Cone,
                                  20.0f,
                                  0.6f},
                                 {"Ring",
                                  24,
                                  {0.6f, 1.0f},
                                  {3.0f, 5.0f},
                                  {0.4f, 0.7f},
                                  kFoam,
                                  kFoam,
                                  0.6f,
                                  eng::ParticleShape::Cone,
                                  80.0f,
                                  0.8f}});
    out.waterSplashPerfect =
        Effect(e, "WaterSplashPerfect", 1.6f,
               {{"Ring",
                 40,
                 {0.6f, 1.0f},
                 {5.0f, 7.0f},
                 {0.3f, 0.5f},
                 kFoam,
                 kSpray,
                 0.8f,
                 eng::ParticleShape::Cone,
                 85.0f,
                 1.0f},
                {"Sparkle", 16, {0.5f, 0.9f}, {2.0f, 4.0f}, {0.15f, 0.25f}, kFireHot, eng::color::white, 0.2f}});
    out.unsinkWater = Effect(e, "UnsinkWater", 2.0f,
                             {{"Spray",
                               50,
                               {0.8f, 1.4f},
                               {6.0f, 10.0f},
                               {0.3f, 0.55f},
                               kFoam,
                               kSpray,
                               1.4f,
                               eng::ParticleShape::Cone,
                               15.0f,
                               1.0f}});
    out.explosion = Effect(e, "Explosion", 2.5f,
                           {{"Fire",
                             40,
                             {0.4f, 0.8f},
                             {4.0f, 8.0f},
                             {0.6f, 1.1f},
                             kFireHot,
                             kFireDeep,
                             -0.1f,
                             eng::ParticleShape::Sphere,
                             25.0f,
                             0.5f,
                             1.5f},
                            {"Smoke",
                             24,
                             {1.2f, 2.0f},
                             {1.5f, 3.5f},
                             {0.9f, 1.6f},
                             kSmokeLight,
                             kSmokeDark,
                             -0.15f,
                             eng::ParticleShape::Sphere,
                             25.0f,
                             0.8f,
                             0.8f}});
    out.obstacleExplosion = Effect(e, "ObstacleExplosion", 1.8f,
                                   {{"Chips",
                                     24,
                                     {0.5f, 0.9f},
                                     {4.0f, 7.0f},
                                     {0.2f, 0.4f},
                                     kFireDeep,
                                     kSmokeLight,
                                     1.5f,
                                     eng::ParticleShape::Sphere}});
    auto smoke = [&](const char* name, int count, float size) {
        return Effect(e, name, 1.5f,
                      {{"Puffs",
                        count,
                        {0.6f, 1.1f},
                        {1.0f, 2.5f},
                        {0.5f * size, 0.9f * size},
                        kSmokeLight,
                        kSmokeDark,
                        -0.05f,
                        eng::ParticleShape::Hemisphere,
                        25.0f,
                        0.2f * size,
                        1.0f}});
    };
    out.impactSmokeSmall = smoke("ImpactSmokeSmall", 8, 0.7f);
    out.impactSmokeMid = smoke("ImpactSmokeMid", 14, 1.0f);
    out.impactSmokeLarge = smoke("ImpactSmokeLarge", 22, 1.5f);

    CelebrationEffects c;
    c.finishline = Celebration(e, "FinishlineCelebration", Color(1.0f, 0.85f, 0.2f), Color(0.3f, 0.9f, 1.0f));
    c.levelUp = Celebration(e, "LevelUpCelebration", Color(0.4f, 1.0f, 0.45f), Color(1.0f, 0.95f, 0.4f));
    c.challengeComplete = Celebration(e, "ChallengeCelebration", Color(1.0f, 0.45f, 0.8f), Color(0.5f, 0.7f, 1.0f));
    return c;
}

}  // namespace content
