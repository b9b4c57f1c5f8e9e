/*
 * Builds the particle templates for splashes, explosions, smoke, confetti, the bow wave and the
 * wake. One-shot effects are rows of Burst data that Effect turns into a root with one particle
 * system per row. The bow wave and the wake loop instead and do not play on waking, because the
 * boat starts them and drives their rates. The foam textures are painted from hashed noise, so
 * they take nothing from the game's random source. BuildEffects fills the caller's set and returns
 * the three celebrations apart from it.
 */
#include "content/effects/EffectContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RibbonTrail.h"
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

// The colour keys stay white, so only the alpha changes: full for the first 60 percent of a
// particle's life, then down to nothing at its end.
eng::Gradient FadeOut() {
    return eng::Gradient({{eng::color::white, 0.0f}, {eng::color::white, 1.0f}},
                         {{1.0f, 0.0f}, {1.0f, 0.6f}, {0.0f, 1.0f}});
}

ParticleSystem* AddBurst(eng::Engine& e, GameObject* root, const Burst& b, const Vector3& local = Vector3(0.0f)) {
    GameObject* g = e.CreateTemplate(b.name, root->transform());
    g->transform()->SetLocalPosition(local);
    auto* ps = g->AddComponent<ParticleSystem>();
    // No loop and no steady rate, so the single burst at time 0 is the system's only source of
    // particles and the effect fires once.
    ps->main.loop = false;
    ps->main.duration = 0.1f;
    ps->main.playOnAwake = true;
    ps->main.startLifetime = b.lifetime;
    ps->main.startSpeed = b.speed;
    ps->main.startSize = b.size;
    ps->main.startColor = eng::MinMaxGradient(b.a, b.b);
    ps->main.gravityModifier = b.gravity;
    ps->main.drag = b.drag;
    // In world space, particles already thrown stay on their path when the effect's root moves.
    // Celebration overrides this afterwards.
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

// The lifetime is for the effect as a whole. The callers here pass more than their longest
// particle lives, for example 2.0 against 1.3 for the big splash, so keep that margin when a row's
// lifetime grows.
GameEffect* Effect(eng::Engine& e, const char* name, float lifetime, std::initializer_list<Burst> bursts) {
    GameObject* root = e.CreateTemplate(name);
    auto* fx = root->AddComponent<GameEffect>();
    fx->lifetime = lifetime;
    for (const Burst& b : bursts) fx->particleSystems.push_back(AddBurst(e, root, b));
    return fx;
}

// Spray off the bow: droplets thrown up and out to a side, drawn as short streaks along their
// flight. `pitch` tips the throw up, `yaw` turns it out. Its rate follows the boat's speed.
ParticleSystem* BowSpray(eng::Engine& e, GameObject* root, const char* name, const Vector3& local, float pitch,
                         float yaw, float size) {
    GameObject* g = e.CreateTemplate(name, root->transform());
    g->transform()->SetLocalPosition(local);
    g->transform()->SetLocalRotation(eng::Euler(pitch, yaw, 0.0f));
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.loop = true;
    ps->main.playOnAwake = false;  // the boat starts it once the bow is on the water
    ps->main.startLifetime = eng::MinMaxFloat(0.35f, 0.6f);
    ps->main.startSpeed = eng::MinMaxFloat(3.5f, 6.5f);
    ps->main.startSize = eng::MinMaxFloat(0.07f * size, 0.15f * size);
    ps->main.startColor = eng::MinMaxGradient(kFoam, kSpray);
    ps->main.gravityModifier = 1.6f;
    ps->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    // Drops live 0.6 seconds at most, so 200 can be alive at once only above 200 / 0.6, about 333
    // drops a second. The mist, at up to 0.75 seconds, gets there at about 267.
    ps->main.maxParticles = 200;
    ps->emission.rateOverTime = 0.0f;  // driven by the boat's speed
    ps->shape.shapeType = eng::ParticleShape::Cone;
    ps->shape.angle = 18.0f;
    ps->shape.radius = 0.12f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = FadeOut();
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = eng::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.6f);
    ps->renderMode = eng::ParticleRenderMode::Stretched;
    ps->speedStretch = 0.45f;
    return ps;
}

FrontWaveEffect* BowWave(eng::Engine& e) {
    GameObject* root = e.CreateTemplate("FrontWave");
    auto* fw = root->AddComponent<FrontWaveEffect>();
    fw->destroy = GameEffect::DestroyType::Manually;  // the boat ends it when the bow leaves the water
    // The three bow systems draw from the game's random source as they always have; the finer mist
    // beside them has its own, so the races stay what they were.
    fw->leftParticles = BowSpray(e, root, "Left", Vector3(-0.4f, 0.0f, 0.2f), -38.0f, -72.0f, 1.0f);
    // The right side mirrors the left: x and yaw change sign and the rest stays equal. Change both
    // together or the wave turns lopsided.
    fw->rightParticles = BowSpray(e, root, "Right", Vector3(0.4f, 0.0f, 0.2f), -38.0f, 72.0f, 1.0f);
    fw->middleParticles = BowSpray(e, root, "Middle", Vector3(0.0f, 0.0f, 0.4f), -20.0f, 0.0f, 1.2f);
    fw->middleParticles->main.startSpeed = eng::MinMaxFloat(1.5f, 3.0f);
    // The mists below are appended to this list and have no pointer of their own, so the list
    // reaches all five systems and the named pointers only the first three. Assigning it after the
    // loop would drop the mists.
    fw->particleSystems = {fw->leftParticles, fw->rightParticles, fw->middleParticles};
    for (float side : {-1.0f, 1.0f}) {
        ParticleSystem* mist = BowSpray(e, root, side < 0.0f ? "LeftMist" : "RightMist",
                                        Vector3(0.45f * side, 0.0f, 0.0f), -55.0f, 60.0f * side, 0.6f);
        mist->main.ownRandom = true;
        mist->main.startSpeed = eng::MinMaxFloat(4.0f, 8.0f);
        mist->main.startLifetime = eng::MinMaxFloat(0.4f, 0.75f);
        mist->shape.angle = 28.0f;
        fw->particleSystems.push_back(mist);
    }
    return fw;
}

// Value noise on a grid of `cells` across and `rows` along that wraps both ways, so the texture
// tiles. No random source: a hash of the cell.
float TiledNoise(float u, float v, int cells, int rows, uint32_t salt) {
    // Turns a grid corner into a fixed value from 0 to 1. The arithmetic is unsigned on purpose:
    // it wraps on overflow, which would be undefined for int. A different salt gives a different
    // pattern on the same grid.
    auto hash = [salt](int x, int y) {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + salt * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
    };
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(rows);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Easing the fractions makes the slope zero at the grid lines, so cells join without visible
    // creases.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    // The double remainder also handles negative cells, since % keeps the sign in C++: with 8
    // cells, -1 becomes (-1 + 8) % 8 = 7. Cell 8 becomes 0, which is how the right edge meets the
    // left. Both cells and rows must be above zero.
    auto at = [&](int cx, int cy) { return hash(((cx % cells) + cells) % cells, ((cy % rows) + rows) % rows); };
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// Eased step: 0 up to lo, 1 from hi on, and 0.5 halfway between. lo and hi must differ, or the
// division fails.
float Smooth(float lo, float hi, float x) {
    float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Returns a texture that has its size but no pixels yet; they are filled when the painter is
// called. The painter keeps only a plain function pointer, so it depends on nothing that dies with
// this call.
eng::TexturePtr PaintedTexture(const char* name, int w, int h, bool repeat, float (*alphaAt)(float u, float v)) {
    auto tex = std::make_shared<eng::Texture>();
    tex->name = name;
    tex->width = w;
    tex->height = h;
    tex->repeat = repeat;
    tex->mipmaps = true;
    tex->painter = [alphaAt](eng::Texture& t) {
        t.pixels.resize(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                // Half a texel is added to sample at texel centres: 64 texels across give u from
                // 0.5 / 64 to 63.5 / 64, evenly placed about the middle.
                float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(t.width);
                float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(t.height);
                uint8_t* px = &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + x) * 4];
                // The colour is white throughout and the shape lives in the alpha alone, so the
                // tint is left to the particle or trail.
                px[0] = px[1] = px[2] = 255;
                // The clamp comes before the cast, because a value outside 0 to 255 would not fit
                // the byte.
                px[3] = static_cast<uint8_t>(std::lround(std::clamp(alphaAt(u, v), 0.0f, 1.0f) * 255.0f));
            }
    };
    return tex;
}

// Across the strip (u) the foam is thickest in two lines near the edges, where the hull's wave
// breaks, with broken churn between; along it (v) it comes and goes in streaks.
float FoamStripAlpha(float u, float v) {
    // 0 on the middle line, 1 at an edge; the edges wander a little so they never rule a line.
    float e = std::fabs(2.0f * u - 1.0f) + 0.22f * (TiledNoise(0.0f, v, 1, 12, 5u) - 0.5f);
    float lumps = TiledNoise(u, v, 8, 16, 1u);
    // Many cells across and few along make these lumps long and thin, so they read as streaks
    // running down the strip.
    float streaks = TiledNoise(u, v, 24, 4, 2u);
    // A band that rises from 0.45, is full between 0.78 and 0.86 and is gone at 1. Leaving the
    // wander aside, e = 0.8 falls at u = 0.1 and u = 0.9, hence the two lines.
    float edgeLine = Smooth(0.45f, 0.78f, e) * (1.0f - Smooth(0.86f, 1.0f, e));
    float churn = Smooth(0.42f, 0.7f, lumps) * 0.75f * (1.0f - Smooth(0.6f, 0.95f, e));
    // The stronger of the two is taken rather than their sum, so the alpha stays within 1 where
    // edge line and churn overlap.
    float a = std::max(edgeLine * (0.55f + 0.45f * streaks), churn * (0.6f + 0.4f * streaks));
    // Cuts gaps through both layers. Where both noises are 0 the input is 0.15, below 0.25, and
    // the foam vanishes; where both are 0.5 it is 0.65 and nothing is removed.
    return a * Smooth(0.25f, 0.55f, 0.5f * lumps + 0.5f * streaks + 0.15f);
}

// A ragged round patch with holes.
float FoamPatchAlpha(float u, float v) {
    float dx = 2.0f * u - 1.0f, dy = 2.0f * v - 1.0f;
    float d = std::sqrt(dx * dx + dy * dy);
    float n = TiledNoise(u, v, 6, 6, 3u);
    float fine = TiledNoise(u, v, 14, 14, 4u);
    // The noise moves the start of the fade between 0.55 and 0.85 of the radius, which makes the
    // rim ragged. The end stays at 1, so the patch is clear before it reaches the corners and no
    // square outline shows.
    float edge = 1.0f - Smooth(0.55f + 0.3f * n, 1.0f, d);
    // The noise thins the patch to 0.35 of its strength at the least, so the holes are pale rather
    // than fully open.
    return edge * (0.35f + 0.65f * Smooth(0.3f, 0.65f, 0.6f * fine + 0.4f * n));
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
    // Six units ahead of the parent and a little below its middle. The pitch of -90 degrees then
    // turns the cone from forward to straight up, so the confetti rises through the view.
    fx->transform()->SetLocalPosition(Vector3(0.0f, -1.5f, 6.0f));
    fx->transform()->SetLocalRotation(eng::Euler(-90.0f, 0.0f, 0.0f));
    // Replaces the world space set by AddBurst, so the confetti moves with the camera instead of
    // being left behind. It has to run after Effect has made the systems.
    for (auto& ps : fx->particleSystems) ps->main.simulationSpace = eng::ParticleSystemSimulationSpace::Local;
    return fx;
}

}  // namespace

// The texture object is made on the first call and shared by later ones. It repeats because the
// strip is laid along a trail of any length; the patch below does not, as it is one round shape.
eng::TexturePtr FoamStripTexture() {
    static eng::TexturePtr t = PaintedTexture("FoamStrip", 64, 128, true, FoamStripAlpha);
    return t;
}

eng::TexturePtr FoamPatchTexture() {
    static eng::TexturePtr t = PaintedTexture("FoamPatch", 32, 32, false, FoamPatchAlpha);
    return t;
}

// Makes three children of the parent at the stern: spray thrown up, a widening foam ribbon and
// flat patches of churn. They are returned so that the boat can control each one. Both particle
// systems stay still until started, even the spray, whose rate is already set.
WakeParts BuildWake(eng::Engine& e, GameObject* parent, const Vector3& stern, float sprayRate) {
    WakeParts w;
    // The spray keeps the draws the stern's puffs always took from the game's random source: the
    // same rate, shape and kinds of start values; only how they look changed.
    GameObject* s = e.CreateTemplate("backWave", parent->transform());
    s->transform()->SetLocalPosition(stern);
    auto* spray = s->AddComponent<ParticleSystem>();
    spray->main.playOnAwake = false;
    spray->main.loop = true;
    spray->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    spray->main.startLifetime = eng::MinMaxFloat(0.45f, 0.8f);
    spray->main.startSpeed = eng::MinMaxFloat(1.5f, 3.5f);
    spray->main.startSize = eng::MinMaxFloat(0.08f, 0.17f);
    spray->main.startColor = eng::MinMaxGradient(kFoam);
    spray->main.gravityModifier = 1.2f;
    spray->main.drag = 0.6f;
    spray->emission.rateOverTime = sprayRate;
    spray->shape.angle = 55.0f;
    spray->colorOverLifetime.enabled = true;
    spray->colorOverLifetime.color = FadeOut();
    spray->renderMode = eng::ParticleRenderMode::Stretched;
    spray->speedStretch = 0.5f;
    // The cone's axis points up and back from the stern.
    s->transform()->SetLocalRotation(eng::Euler(-50.0f, 180.0f, 0.0f));
    w.spray = spray;

    GameObject* f = e.CreateTemplate("foamTrail", parent->transform());
    f->transform()->SetLocalPosition(stern);
    auto* foam = f->AddComponent<eng::RibbonTrail>();
    foam->lifetime = 1.8f;
    foam->minDistance = 0.6f;
    foam->startWidth = 1.1f;
    foam->endWidth = 5.5f;
    foam->uvLength = 6.0f;
    foam->lift = 0.06f;
    // It comes up out of the stern's churn rather than starting at a hard edge.
    foam->color = eng::Gradient({{Color(1.0f, 1.0f, 1.0f, 1.0f), 0.0f}, {Color(0.82f, 0.94f, 1.0f, 1.0f), 1.0f}},
                                {{0.0f, 0.0f}, {0.9f, 0.1f}, {0.65f, 0.4f}, {0.0f, 1.0f}});
    // Each wake gets a material of its own here, while the texture behind it is shared.
    eng::MaterialPtr strip = eng::Material::Create("Particles", "FoamStrip");
    strip->SetMainTexture(FoamStripTexture());
    foam->SetSharedMaterial(strip);
    w.foam = foam;

    GameObject* c = e.CreateTemplate("foamChurn", parent->transform());
    c->transform()->SetLocalPosition(stern + Vector3(0.0f, 0.08f, 0.0f));
    c->transform()->SetLocalRotation(eng::Euler(0.0f, 180.0f, 0.0f));
    auto* churn = c->AddComponent<ParticleSystem>();
    churn->main.playOnAwake = false;
    churn->main.loop = true;
    // With its own random source the churn can change its rate with speed without shifting the
    // numbers the rest of the game draws.
    churn->main.ownRandom = true;
    churn->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    churn->main.startLifetime = eng::MinMaxFloat(1.0f, 1.6f);
    churn->main.startSpeed = eng::MinMaxFloat(0.5f, 2.0f);
    churn->main.startSize = eng::MinMaxFloat(0.5f, 0.9f);
    // Every patch uses the same picture, and a random turn hides the repeat.
    churn->main.startRotation = eng::MinMaxFloat(0.0f, 360.0f);
    churn->main.startColor = eng::MinMaxGradient(kFoam);
    churn->main.drag = 1.2f;
    churn->emission.rateOverTime = 0.0f;  // the boat sets it by its speed
    churn->shape.shapeType = eng::ParticleShape::Box;
    churn->shape.boxSize = Vector3(0.9f, 0.0f, 0.3f);
    churn->sizeOverLifetime.enabled = true;
    // Patches grow as they age: one that starts at size 0.5 goes from 0.35 to 1.3. With the fade
    // below, the foam seems to spread and thin out.
    churn->sizeOverLifetime.size = eng::AnimationCurve::Linear(0.0f, 0.7f, 1.0f, 2.6f);
    churn->colorOverLifetime.enabled = true;
    // The alpha starts at 0 so that patches do not pop into view, and it peaks at 0.6 so that
    // overlapping ones do not build up to solid white at once.
    churn->colorOverLifetime.color = eng::Gradient({{eng::color::white, 0.0f}, {eng::color::white, 1.0f}},
                                                   {{0.0f, 0.0f}, {0.6f, 0.12f}, {0.35f, 0.5f}, {0.0f, 1.0f}});
    churn->renderMode = eng::ParticleRenderMode::Horizontal;
    churn->speedStretch = 0.6f;
    eng::MaterialPtr patch = eng::Material::Create("Particles", "FoamPatch");
    patch->SetMainTexture(FoamPatchTexture());
    churn->SetSharedMaterial(patch);
    w.churn = churn;
    return w;
}

// Writes each template pointer into out, replacing what was there, and returns the celebrations
// separately because they are no part of that set.
CelebrationEffects BuildEffects(eng::Engine& e, ResourceManager::Effects& out) {
    out.frontWave = BowWave(e);
    out.waterSplashSmall = Effect(e, "WaterSplashSmall", 1.2f,
                                  {{"Drops", 14, {0.5f, 0.8f}, {2.5f, 4.5f}, {0.15f, 0.3f}, kFoam, kSpray, 1.2f}});
    // Two rows make the big splash: a fast column in a narrow 20 degree cone, and a slower ring
    // whose 80 degree cone throws it almost flat.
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
    // Negative gravity makes fire and smoke drift up. Smoke lives at least 1.2 seconds and fire at
    // most 0.8, so smoke is left hanging after the flames have gone.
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
    // The three impact smokes differ only in count and scale. The scale acts on puff size and on
    // the radius they start from, but not on speed or lifetime: at 1.5 the puffs are 0.75 to 1.35
    // in size and start within 0.3.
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
