/*
 * Checks the small presentation parts on a bare engine: how timed effects end, how colours reach
 * particle systems, how a flag trails its boat, how a coin flies to its target and how models fade
 * with their panels. The tests build their objects by hand, drive them with Frame or Real, and
 * watch an object's end through a Ref, which turns false once it is destroyed. Most frame lengths
 * are exact binary fractions, so time adds up without rounding and the frame of an event can be
 * named.
 */
#include "PresentationKit.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "game/presentation/CurrencyParticle.h"
#include "game/presentation/EffectParts.h"
#include "game/presentation/GameEffect.h"
#include "support/CaseName.h"

namespace {
// One row of the clock table: which clock the effect counts on, how fast game time runs, and the
// frame in which the effect must be gone.
struct LifetimeCase {
    const char* name;
    bool unscaled;
    float timeScale;
    float framesToEnd;  // frames of 0.25 s real time; 0: never on its own
};
TESTSUPPORT_PRINT_CASE_NAME(LifetimeCase)
}  // namespace

class EffectLifetime : public PresentationTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(EffectLifetime, EndsInTheFrameItsTimeReachesTheLifetime) {
    const LifetimeCase& c = GetParam();
    eng::GameObject* go = engine.CreateObject("Splash");
    auto* fx = go->AddComponent<GameEffect>();
    fx->lifetime = 1.0f;
    fx->useUnscaledTime = c.unscaled;
    eng::Ref<eng::GameObject> alive = go;
    eng::Time::SetTimeScale(c.timeScale);
    int frames = 0;
    // The cap ends the loop for the paused row, whose effect never runs out. At 20 frames it lies
    // well above the longest expected run of 8.
    while (alive && frames < 20) {
        engine.Frame(0.25f);
        ++frames;
    }
    if (c.framesToEnd == 0) EXPECT_TRUE(alive);
    else EXPECT_EQ(frames, static_cast<int>(c.framesToEnd));
}
// With a lifetime of 1 s, a frame of 0.25 s at half speed adds 0.125 s of game time, which makes 8
// frames. An effect on real time needs 4 frames whether the scale is 0 or 2.
INSTANTIATE_TEST_SUITE_P(Clocks, EffectLifetime,
                         ::testing::Values(LifetimeCase{"GameTime", false, 1.0f, 4},
                                           LifetimeCase{"SlowMotion", false, 0.5f, 8},
                                           LifetimeCase{"Paused", false, 0.0f, 0},
                                           LifetimeCase{"RealTimePaused", true, 0.0f, 4},
                                           LifetimeCase{"RealTimeFast", true, 2.0f, 4}),
                         testsupport::CaseName());

TEST_F(PresentationTest, ManualEffectsWaitForKillAndDisableOnesOnlySwitchOff) {
    eng::GameObject* manual = engine.CreateObject("Wave");
    auto* wave = manual->AddComponent<FrontWaveEffect>();
    wave->destroy = GameEffect::DestroyType::Manually;
    eng::GameObject* hidden = engine.CreateObject("Hidden");
    auto* hide = hidden->AddComponent<GameEffect>();
    hide->destroyMethod = GameEffect::DestroyMethod::Disable;
    eng::Ref<eng::GameObject> manualRef = manual, hiddenRef = hidden;
    // Twelve frames, long enough for the default lifetime of the second effect to run out. The
    // first one is set to Manually, so time alone must not end it.
    Real(3.0f, 0.25f);
    EXPECT_TRUE(manualRef);
    EXPECT_TRUE(hiddenRef);
    EXPECT_FALSE(hidden->activeSelf());
    // Switching the object on again must reset its clock, or a reused effect would count as
    // expired from the start.
    hidden->SetActive(true);
    EXPECT_FLOAT_EQ(hide->time, 0.0f) << "a new run starts from zero";
    wave->Kill();
    // A frame of no length is enough to carry out the destruction and adds no time that could have
    // ended the effect instead.
    engine.Frame(0.0f);
    EXPECT_FALSE(manualRef);
}

TEST_F(PresentationTest, SwitchingOffADestroyEffectDestroysIt) {
    eng::GameObject* parent = engine.CreateObject("Boat");
    eng::GameObject* smoke = engine.CreateObject("Smoke", parent->transform());
    smoke->AddComponent<GameEffect>()->destroy = GameEffect::DestroyType::Manually;
    eng::Ref<eng::GameObject> ref = smoke;
    // Only the parent is switched off, so the smoke must react to becoming inactive through its
    // parent. It is set to Manually, which rules out its lifetime as the cause.
    parent->SetActive(false);
    engine.Frame(0.0f);
    EXPECT_FALSE(ref);
}

TEST_F(PresentationTest, ParticleColourReachesEveryParticleSystem) {
    eng::GameObject* go = engine.CreateObject("Splash");
    auto* fx = go->AddComponent<GameEffect>();
    auto* a = engine.CreateObject("a", go->transform())->AddComponent<eng::ParticleSystem>();
    auto* b = engine.CreateObject("b", go->transform())->AddComponent<eng::ParticleSystem>();
    // The empty entry stands for a missing reference, and colouring all systems has to skip it.
    fx->particleSystems = {a, b, nullptr};
    const eng::Vector4 blue{0.1f, 0.4f, 1.0f, 1.0f}, white{1.0f, 1.0f, 1.0f, 1.0f};
    fx->SetParticleColor(ParticleGradient::TwoColors(blue, white));
    for (auto* ps : {a, b}) {
        EXPECT_EQ(ps->main.startColor.mode, eng::MinMaxGradient::Mode::TwoColors);
        EXPECT_EQ(ps->main.startColor.colorMin, eng::Color(blue));
        EXPECT_EQ(ps->main.startColor.colorMax, eng::Color(white));
    }
    // With an index only that system changes: b goes over to a single colour while a keeps its
    // pair. Index 7 lies beyond the list of three and must be ignored.
    fx->SetParticleColor(blue, 1);
    fx->SetParticleColor(white, 7);  // no such system: nothing happens
    EXPECT_EQ(b->main.startColor.mode, eng::MinMaxGradient::Mode::Color);
    EXPECT_EQ(a->main.startColor.mode, eng::MinMaxGradient::Mode::TwoColors);
}

TEST_F(PresentationTest, DestroyAfterTimeOutlivesItsTimeByOneFrame) {
    for (bool unscaled : {false, true}) {
        eng::GameObject* go = engine.CreateObject("Debris");
        auto* d = go->AddComponent<DestroyAfterTime>();
        d->useUnscaledTime = unscaled;
        eng::Ref<eng::GameObject> ref = go;
        eng::Time::SetTimeScale(unscaled ? 0.0f : 1.0f);
        // Four frames add up to exactly 1.0, and the object has to survive that because its time
        // must be exceeded, not just reached. The fifth frame brings 1.25. A GameEffect differs
        // here: it ends in the very frame that reaches its lifetime.
        Real(1.0f, 0.25f);
        EXPECT_TRUE(ref) << "exactly 1 s is not past it";
        engine.Frame(0.25f);
        EXPECT_FALSE(ref) << unscaled;
    }
}

TEST_F(PresentationTest, JiggleLagsBehindItsParentAndCatchesUp) {
    eng::GameObject* parent = engine.CreateObject("Boat");
    eng::GameObject* flag = engine.CreateObject("Flag", parent->transform());
    flag->AddComponent<JiggleObject>();
    // Lets the flag settle in its parent's pose first, so that the lag measured later comes from
    // the turn alone.
    engine.Frame(0.02f);
    parent->transform()->SetRotation(eng::Euler(0.0f, 90.0f, 0.0f));
    engine.Frame(0.02f);
    float lag = eng::Angle(flag->transform()->rotation(), parent->transform()->rotation());
    // After one frame the flag must have started to follow, so the gap is below 89 of the 90
    // degrees, but it must not have covered more than 50 of them.
    EXPECT_GT(lag, 40.0f);
    EXPECT_LT(lag, 89.0f);
    Real(1.0f, 0.02f);
    EXPECT_LT(eng::Angle(flag->transform()->rotation(), parent->transform()->rotation()), 0.5f);
}

TEST_F(PresentationTest, AFlyingCoinArrivesAfterItsFlightAndOptionalPause) {
    for (bool pause : {false, true}) {
        eng::GameObject* go = engine.CreateObject("Coin");
        auto* coin = go->AddComponent<CurrencyParticle>();
        eng::GameObject* target = engine.CreateObject("Counter");
        target->transform()->SetPosition({10.0f, 0.0f, 0.0f});
        coin->target = target->transform();
        coin->targetCurve = eng::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        coin->scaleCurve = eng::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
        coin->useVelocity = false;
        coin->pauseBeforeMovement = pause;
        coin->targetSpeed = 3.0f;
        eng::Ref<eng::GameObject> alive = go;
        float t = 0.0f, halfway = -1.0f;
        // The limit of 2 s stops the loop if the coin never arrives. The position is read only
        // while the Ref holds, as the coin is destroyed on arrival.
        while (alive && t < 2.0f) {
            engine.Frame(1.0f / 64.0f);
            t += 1.0f / 64.0f;
            if (alive && halfway < 0.0f && go->transform()->position().x >= 5.0f) halfway = t;
        }
        // At speed 3 the flight takes 1/3 s. In steps of 1/64 s the first total past that is 22
        // steps, or 0.344 s, and the upper limit of 0.38 leaves room for two more. The pause adds
        // between 0.3 and 0.75 s.
        const float pauseMin = pause ? 0.3f : 0.0f, pauseMax = pause ? 0.75f : 0.0f;
        EXPECT_GE(t, pauseMin + 0.33f) << pause;
        EXPECT_LE(t, pauseMax + 0.38f) << pause;
        EXPECT_GT(halfway, 0.0f) << "pulled toward its target on the way";
    }
}

TEST_F(PresentationTest, UIModelsFadeWithTheirPanelsOnTheirOwnMaterial) {
    auto shared = eng::Material::Create("Standard", "boat");
    shared->SetFloat("_Visibility", 1.0f);
    auto* shown = engine.CreateObject("shown")->AddComponent<eng::MeshRenderer>();
    auto* other = engine.CreateObject("other")->AddComponent<eng::MeshRenderer>();
    shown->SetSharedMaterial(shared);
    other->SetSharedMaterial(shared);
    auto* outer = engine.CreateObject("panel")->AddComponent<eng::CanvasGroup>();
    auto* inner = engine.CreateObject("card")->AddComponent<eng::CanvasGroup>();
    outer->alpha = 0.5f;
    inner->alpha = 0.4f;
    auto* model = engine.CreateObject("model")->AddComponent<UI3DModel>();
    model->renderers = {shown, nullptr};
    model->canvasGroups = {outer, nullptr, inner};
    engine.Frame(0.0f);
    // The alphas of the panels multiply, 0.5 * 0.4 = 0.2, and the empty entries in both lists are
    // skipped. The value has to go to the renderer's own material, because writing to the shared
    // one would fade every object that uses it.
    EXPECT_FLOAT_EQ(shown->material()->GetFloat("_Visibility"), 0.2f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Visibility"), 1.0f) << "other users of the material keep theirs";
    EXPECT_EQ(other->sharedMaterial(), shared);
}
