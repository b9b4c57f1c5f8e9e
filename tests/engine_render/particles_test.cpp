/*
 * Runs particle systems through whole engine frames and checks emission, bursts, lifetimes, play
 * state, cloning and random draws. A test configures a system on a template, instantiates it and
 * steps the engine by a fixed frame time, so the expected counts can be worked out by hand. The
 * later tests repeat one seeded run with a drawing and a headless backend and demand equal
 * recordings. StepAges is tested by itself against plain repeated addition. The random source is
 * shared by everything, so runs seed it first and remove their system before the next one starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

using namespace eng;

namespace {

// Expected ages are built by adding this same float and then compared exactly, so tests that check
// ages must step by it.
constexpr float kFrame = 1.0f / 60.0f;

struct ParticleSim : ::testing::Test {
    Engine engine;
    // The random source is global; a fixed seed keeps one test's draws from depending on which
    // tests ran before.
    void SetUp() override { Random::InitState(7); }
    // A renderer that builds frames, or the headless one that never draws.
    void Drawn(bool drawn) {
        auto backend = std::make_unique<NullRenderBackend>(drawn);
        // The first call adds the render system and later ones only swap its backend, which lets a
        // test switch in the middle of a run.
        if (auto* rs = engine.GetSystem<RenderSystem>()) rs->SetBackend(std::move(backend));
        else engine.AddSystem<RenderSystem>(engine, std::move(backend));
    }

    // A system made on a template so its settings are in place before it wakes.
    ParticleSystem* make(const std::function<void(ParticleSystem&)>& setup) {
        GameObject* t = engine.CreateTemplate("fx");
        auto* ps = t->AddComponent<ParticleSystem>();
        // Particles stay where they were emitted unless a test asks for more. These two lines come
        // before setup so that it can override them.
        ps->shape.enabled = false;
        ps->main.startSpeed = 0.0f;
        setup(*ps);
        return engine.Instantiate(t)->GetComponent<ParticleSystem>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
};

TEST_F(ParticleSim, RateOverTimeEmitsThatManyPerSecond) {
    // Lifetime and duration far exceed the test, so nothing dies or loops and the count is purely
    // what was emitted: 10 in the first second, 15 more in the next 1.5 s.
    ParticleSystem* ps = make([](ParticleSystem& p) {
        p.emission.rateOverTime = 10.0f;
        p.main.startLifetime = 100.0f;
        p.main.duration = 100.0f;
    });
    EXPECT_TRUE(ps->isPlaying()) << "plays on waking by default";
    frames(60);
    EXPECT_EQ(ps->particleCount(), 10);
    frames(90);
    EXPECT_EQ(ps->particleCount(), 25);
    ps->emission.rateOverTime = 0.0f;
    frames(60);
    EXPECT_EQ(ps->particleCount(), 25);
}

TEST_F(ParticleSim, BurstsFireOncePerLoopAndRespectTheCap) {
    ParticleSystem* ps = make([](ParticleSystem& p) {
        p.emission.rateOverTime = 0.0f;
        // A burst is given as time, count, cycles and interval: 30 at the start, then 5 at 0.5 s
        // and 5 again 0.25 s later, which makes 40 in one loop.
        p.emission.bursts = {{0.0f, 30, 1, 0.0f}, {0.5f, 5, 2, 0.25f}};
        p.main.duration = 1.0f;
        p.main.loop = true;
        p.main.startLifetime = 100.0f;
        p.main.maxParticles = 60;
    });
    frames(1);
    EXPECT_EQ(ps->particleCount(), 30);
    frames(50);  // 0.85 s: the second burst fired at 0.5 and 0.75 s
    EXPECT_EQ(ps->particleCount(), 40);
    // 70 frames have now run, about 1.17 s, so the loop of 1 s has restarted and its opening burst
    // meets the cap of 60.
    frames(19);  // the next loop has started: 30 more, but only 20 fit
    EXPECT_EQ(ps->particleCount(), 60);
}

TEST_F(ParticleSim, ParticlesDieAtTheEndOfTheirLifetimeAndAOneShotStops) {
    ParticleSystem* ps = make([](ParticleSystem& p) {
        p.emission.rateOverTime = 0.0f;
        p.emission.bursts = {{0.0f, 8, 1, 0.0f}};
        p.main.loop = false;
        p.main.duration = 0.2f;
        p.main.startLifetime = 0.5f;
    });
    frames(1);
    EXPECT_EQ(ps->particleCount(), 8);
    // The particles were born during the first frame and age from the next one on: 28 steps are
    // 0.467 s, and 3 more make 0.517 s, past their 0.5 s. Emission ended long before, at 0.2 s.
    frames(28);  // about 0.48 s old
    EXPECT_EQ(ps->particleCount(), 8);
    EXPECT_TRUE(ps->isPlaying()) << "a finished one-shot plays on while its particles live";
    EXPECT_FALSE(ps->isEmitting());
    frames(3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSim, GravityPullsDownAndLocalSpaceFollowsTheTransform) {
    ParticleSystem* ps = make([](ParticleSystem& p) {
        p.emission.rateOverTime = 0.0f;
        p.main.gravityModifier = 1.0f;
        p.main.startLifetime = 10.0f;
    });
    // Emits by hand, as the rate is zero and there is no burst.
    ps->Emit(1);
    frames(60);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
    // The fall is summed in steps, which at 1/60 s can differ from the exact 4.905 by about 9.81 /
    // 120 = 0.08; the tolerance leaves room for that.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.2f) << "one second of free fall";

    // No frame runs after the move: WorldPosition applies the transform when asked, while the
    // stored position stays local.
    ps->transform()->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 10.0f, 1e-4f);
    // The stored numbers do not change with the setting; they are merely read as world coordinates
    // now, so the transform no longer adds its 10.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 0.0f, 1e-4f);
}

TEST_F(ParticleSim, StopClearAndReplayAndSwitchingOff) {
    ParticleSystem* ps = make([](ParticleSystem& p) {
        p.emission.rateOverTime = 60.0f;
        p.main.startLifetime = 10.0f;
    });
    frames(10);
    int n = ps->particleCount();
    EXPECT_GT(n, 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    frames(10);
    EXPECT_EQ(ps->particleCount(), n) << "stopping ends emission; the living particles stay";
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    frames(1);
    // 60 per second over one frame of 1/60 s is one particle, so emission has resumed after the
    // stop and the clear.
    EXPECT_EQ(ps->particleCount(), 1);
    // Switching the object off clears and stops the system at once, without waiting for a frame.
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSim, PlayReachesChildSystemsAndStartColorsComeFromTheTwoColours) {
    GameObject* t = engine.CreateTemplate("fx");
    auto* parent = t->AddComponent<ParticleSystem>();
    // Neither system starts by itself, so the child can only be playing because its parent's Play
    // reached it.
    parent->main.playOnAwake = false;
    GameObject* child = engine.CreateTemplate("child", t->transform());
    auto* kid = child->AddComponent<ParticleSystem>();
    kid->main.playOnAwake = false;
    kid->main.startColor = MinMaxGradient(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
    kid->emission.rateOverTime = 600.0f;
    GameObject* go = engine.Instantiate(t);
    auto* p = go->GetComponent<ParticleSystem>();
    // Looked up below the instance, since the child built above belongs to the template and is
    // never played.
    auto* k = go->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
    EXPECT_FALSE(k->isPlaying());
    p->Play();
    EXPECT_TRUE(k->isPlaying());
    frames(6);
    // 600 per second for 6 frames is about 60 particles; 50 leaves some slack and is enough to
    // judge the colours.
    ASSERT_GE(k->particleCount(), 50);
    bool mixed = false;
    for (const Particle& q : k->particles()) {
        // A point between red and blue has r = 1 - t and b = t, so the two add up to 1. The mixed
        // flag then rules out a plain choice of one end or the other.
        EXPECT_NEAR(q.color.r + q.color.b, 1.0f, 1e-4f);
        EXPECT_EQ(q.color.g, 0.0f);
        if (q.color.r > 0.2f && q.color.r < 0.8f) mixed = true;
    }
    EXPECT_TRUE(mixed);
}

TEST_F(ParticleSim, SameSeedSameParticles) {
    // Each run seeds for itself, which also matters because the order in which a comparison's two
    // arguments are evaluated is not fixed.
    auto run = [&](uint32_t seed) {
        Random::InitState(seed);
        ParticleSystem* ps = make([](ParticleSystem& p) {
            p.shape.enabled = true;
            p.main.startSpeed = MinMaxFloat(2.0f, 6.0f);
            p.main.startSize = MinMaxFloat(0.2f, 1.0f);
            p.emission.rateOverTime = 100.0f;
        });
        frames(30);
        std::vector<float> out;
        for (const Particle& q : ps->particles())
            out.insert(out.end(), {q.position.x, q.position.y, q.position.z, q.size});
        // The system has to be gone before the next run, or its emission would take draws from
        // that run's sequence.
        Destroy(ps->gameObject());
        frames(1);
        return out;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST_F(ParticleSim, AnOwnRandomSystemLeavesTheGameSourceWhereItWas) {
    auto run = [&](bool own) {
        Random::InitState(5);
        ParticleSystem* ps = make([own](ParticleSystem& p) {
            p.shape.enabled = true;
            p.main.ownRandom = own;
            p.main.startSize = MinMaxFloat(0.2f, 1.0f);
            p.main.startLifetime = MinMaxFloat(5.0f, 9.0f);
            p.emission.rateOverTime = 100.0f;
        });
        frames(30);
        EXPECT_GT(ps->particleCount(), 40);
        // Both start outside the 0.2 to 1.0 range of sizes, so the first particle replaces them.
        float smallest = 10.0f, largest = 0.0f;
        for (const Particle& q : ps->particles()) {
            smallest = std::min(smallest, q.size);
            largest = std::max(largest, q.size);
        }
        EXPECT_GT(largest - smallest, 0.3f) << "its start values are still drawn";
        Destroy(ps->gameObject());
        frames(1);
        // Shows how far the shared sequence has moved. With its own source the system may not take
        // a single draw from it, not even to get started.
        return Random::NextUInt();  // the game's next draw
    };
    // The reference is the first draw after seeding, with no particle system having run.
    Random::InitState(5);
    const uint32_t untouched = Random::NextUInt();
    EXPECT_EQ(run(true), untouched);
    EXPECT_NE(run(false), untouched) << "a plain system draws from the game's source";
}

TEST_F(ParticleSim, OddSettingsNeitherCrashNorRunAway) {
    // Each value would break a naive loop: a zero duration never advances, the rate asks for over
    // 16 million particles a frame, and the burst has negative cycles and interval. A negative cap
    // has to act as zero.
    ParticleSystem* ps = make([](ParticleSystem& p) {
        p.main.duration = 0.0f;
        p.main.maxParticles = -5;
        p.emission.rateOverTime = 1e9f;
        p.main.startLifetime = -1.0f;
        p.emission.bursts = {{0.0f, 1000000, -3, -1.0f}};
    });
    frames(3);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->main.maxParticles = 100;
    ps->main.startLifetime = 1.0f;
    // With a usable cap and lifetime, a huge step must finish without being walked through frame
    // by frame, and NaN must not upset the count.
    ps->Simulate(1e30f);
    ps->Simulate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_LE(ps->particleCount(), 100);
}

TEST_F(ParticleSim, ACloneOfARunningSystemStartsEmptyAndStoppedWithTheSameSettings) {
    ParticleSystem* ps = make([](ParticleSystem& p) {
        // With playing on waking left on, the clone would start by itself and the checks for a
        // stopped one would say nothing.
        p.main.playOnAwake = false;
        p.emission.rateOverTime = 60.0f;
        p.main.startLifetime = 100.0f;
        p.main.duration = 100.0f;
    });
    ps->Play();
    frames(30);
    const int running = ps->particleCount();
    ASSERT_GT(running, 0);

    auto* clone = engine.Instantiate(ps->gameObject())->GetComponent<ParticleSystem>();
    EXPECT_FALSE(clone->isPlaying());
    EXPECT_EQ(clone->particleCount(), 0);
    EXPECT_EQ(clone->time(), 0.0f);
    clone->Play();
    frames(30);
    EXPECT_EQ(clone->particleCount(), running) << "the clone emits as the original did";
    // The original kept emitting through the clone's 30 frames, so it has twice its earlier count;
    // the long lifetime keeps all of them alive.
    EXPECT_EQ(ps->particleCount(), 2 * running);
}

}  // namespace

// Headless, particles only age; every random draw is still made, so the random sequence, the
// counts and the lifetimes are those of a drawn run, for every shape and random setting.
// Lifetimes drawn from a range: particles die out of birth order. Each step drops exactly the
// ones it took past their lifetime, keeps the others in their order and adds the newborn behind.
TEST_F(ParticleSim, ExpiredParticlesLeaveAndTheOthersKeepTheirOrder) {
    for (bool drawn : {true, false}) {
        Drawn(drawn);
        ParticleSystem* ps = make([](ParticleSystem& p) {
            p.main.startLifetime = MinMaxFloat(0.05f, 0.6f);
            p.main.startSize = MinMaxFloat(0.1f, 1.0f);
            p.emission.rateOverTime = 120.0f;
        });
        // A copy of the last step's particles, as particles() gives a reference to a list that the
        // next frame changes.
        std::vector<Particle> before;
        int died = 0, diedBeforeAnOlderOne = 0;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            const std::vector<Particle>& now = ps->particles();
            size_t k = 0;
            bool survivorSeen = false;
            // Walks the old list while k walks the new one, and k moves only past survivors. If b
            // dies out of a, b, c, then a is matched with now[0] and c with now[1].
            for (const Particle& q : before) {
                // Foretells death with the same float sum as the step itself, so a particle that
                // lands exactly on its lifetime counts as expired.
                if (q.age + kFrame >= q.lifetime) {
                    ++died;
                    // Something older is still alive, so this particle left from behind a
                    // survivor. Dropping particles from the front only would not be enough here.
                    if (survivorSeen) ++diedBeforeAnOlderOne;
                    continue;
                }
                survivorSeen = true;
                ASSERT_LT(k, now.size()) << "frame " << f;
                EXPECT_EQ(now[k].lifetime, q.lifetime) << "frame " << f << ", particle " << k;
                EXPECT_EQ(now[k].size, q.size) << "frame " << f << ", particle " << k;
                EXPECT_EQ(now[k].age, q.age + kFrame) << "frame " << f << ", particle " << k;
                ++k;
            }
            // Whatever lies beyond the survivors was born in this step and has not aged yet.
            for (; k < now.size(); ++k) EXPECT_EQ(now[k].age, 0.0f) << "newborn, frame " << f;
            before = now;
        }
        // These two make sure the run really had deaths, and deaths out of birth order; without
        // them the checks above could pass on an easy sequence.
        EXPECT_GT(died, 50) << (drawn ? "drawn" : "headless");
        EXPECT_GT(diedBeforeAnOlderOne, 5) << (drawn ? "drawn" : "headless");
        Destroy(ps->gameObject());
        frames(1);
    }
}

// Plays one seeded run per shape twice, drawn and headless, and compares the recordings as a
// whole. They hold counts, ages, lifetimes and sizes but no positions or velocities, since undrawn
// particles do not move. The ranges for speed, rotation and colour are there to cause draws whose
// results headless runs have no use for.
TEST_F(ParticleSim, UndrawnParticlesMakeTheSameDrawsAndLiveAsLong) {
    const ParticleShape shapes[] = {ParticleShape::Point, ParticleShape::Cone, ParticleShape::Sphere,
                                    ParticleShape::Hemisphere, ParticleShape::Box};
    for (ParticleShape shape : shapes) {
        auto run = [&](bool drawn) {
            Drawn(drawn);
            Random::InitState(11);
            ParticleSystem* ps = make([&](ParticleSystem& p) {
                p.shape.enabled = true;
                p.shape.shapeType = shape;
                p.main.startLifetime = MinMaxFloat(0.2f, 0.9f);
                p.main.startSpeed = MinMaxFloat(1.0f, 3.0f);
                p.main.startSize = MinMaxFloat(0.1f, 0.5f);
                p.main.startRotation = MinMaxFloat(0.0f, 90.0f);
                p.main.startColor = MinMaxGradient(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
                p.main.gravityModifier = 1.0f;
                p.emission.rateOverTime = 80.0f;
                p.emission.bursts.push_back(ParticleBurst{0.1f, 12});
            });
            std::vector<float> seen;
            for (int f = 0; f < 90; ++f) {
                frames(1);
                seen.push_back(static_cast<float>(ps->particleCount()));
                for (const Particle& q : ps->particles()) seen.insert(seen.end(), {q.age, q.lifetime, q.size});
            }
            // One draw too many or too few anywhere in the run changes this last value, even if
            // every recorded particle agrees.
            seen.push_back(Random::value());  // where the sequence has got to
            Destroy(ps->gameObject());
            frames(1);
            return seen;
        };
        std::vector<float> drawn = run(true), headless = run(false);
        EXPECT_EQ(drawn, headless) << "shape " << static_cast<int>(shape);
    }
}

namespace {

// Undrawn particles read seldom, emitted into between steps, cleared, and switched to drawn
// halfway: every read still matches a run that was drawn all along, and so do the draws.
TEST_F(ParticleSim, UndrawnParticlesReadSeldomMatchADrawnRun) {
    // The third mode begins headless and gets a drawing backend at frame 45, so particles that
    // have only aged so far must carry on as if drawn from the start.
    enum Mode { DrawnThroughout, Headless, HeadlessThenDrawn };
    auto run = [&](Mode mode) {
        Drawn(mode == DrawnThroughout);
        Random::InitState(23);
        ParticleSystem* ps = make([](ParticleSystem& p) {
            p.main.startLifetime = MinMaxFloat(0.05f, 0.6f);
            p.main.startSize = MinMaxFloat(0.1f, 1.0f);
            p.emission.rateOverTime = 90.0f;
        });
        std::vector<float> seen;
        for (int f = 0; f < 80; ++f) {
            if (mode == HeadlessThenDrawn && f == 45) Drawn(true);
            frames(1);
            // The count is read every frame, but the particles only every 11th. A headless system
            // that puts off updating ages must still know how many have died in between.
            seen.push_back(static_cast<float>(ps->particleCount()));
            if (f % 13 == 0) ps->Emit(3);  // joins the particles born this step
            // Falls between two reads, after frame 22 and before frame 33, so ages still pending
            // at the clear must not come back later.
            if (f == 30) ps->Clear();
            if (f % 11 == 0)
                for (const Particle& q : ps->particles()) seen.insert(seen.end(), {q.age, q.lifetime, q.size});
        }
        for (const Particle& q : ps->particles()) seen.insert(seen.end(), {q.age, q.lifetime, q.size});
        seen.push_back(Random::value());
        Destroy(ps->gameObject());
        frames(1);
        return seen;
    };
    const std::vector<float> drawn = run(DrawnThroughout);
    // Keeps the comparison from passing on nearly empty recordings.
    EXPECT_GT(drawn.size(), 400u);
    EXPECT_EQ(run(Headless), drawn);
    EXPECT_EQ(run(HeadlessThenDrawn), drawn);
}

}  // namespace

namespace {

// The first step on which adding dt one step at a time reaches the lifetime, the slow way.
uint32_t StepsByAdding(float dt, float lifetime, uint32_t limit) {
    // Steps count from 1, so a lifetime of zero or less is reached on the first. NaN never
    // satisfies the comparison and runs to the limit, like any lifetime too long for it.
    float age = 0.0f;
    for (uint32_t k = 1; k <= limit; ++k) {
        age += dt;
        if (age >= lifetime) return k;
    }
    return StepAges::kTooFar;
}

// After Reset(dt), At(k) is the age after k steps and StepsToReach(lifetime) the first step whose
// age is not below the lifetime. Both must agree with a float that dt is added to again and again,
// rounding included; multiplying k by dt would round differently and could put a death one step
// off.
TEST(StepAges, ReachesEachLifetimeOnTheStepThatAddingOneAtATimeDoes) {
    const float dts[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.02f, 0.1f, 0.0137f};
    for (float dt : dts) {
        StepAges ages;
        ages.Reset(dt);
        // Exactly on a sum, a hair either side of it, zero or less, and lives of many lengths.
        std::vector<float> lifetimes = {0.0f, -0.5f, dt, 0.35f, 0.6f, 1.0f, 5.0f, 100.0f, 600.0f};
        float sum = 0.0f;
        // Summed rather than computed as 37 * dt, so that it equals an age the steps really pass
        // through. A lifetime of exactly this value is reached on step 37.
        for (int k = 0; k < 37; ++k) sum += dt;
        lifetimes.insert(lifetimes.end(), {sum, std::nextafter(sum, 0.0f), std::nextafter(sum, 1.0f)});
        for (float lifetime : lifetimes) {
            uint32_t k = ages.StepsToReach(lifetime);
            EXPECT_EQ(k, StepsByAdding(dt, lifetime, StepAges::kMaxSteps)) << "dt " << dt << ", lifetime " << lifetime;
            // Even 600 s in steps of 0.0137 s, close to 44,000 of them, has to be within reach.
            ASSERT_NE(k, StepAges::kTooFar);
            EXPECT_GE(ages.At(k), lifetime);
            // Together with the line before, this pins k as the first step that gets there. Step 1
            // has no earlier step to compare with.
            if (k > 1) EXPECT_LT(ages.At(k - 1), lifetime);
        }
        float age = 0.0f;
        for (uint32_t k = 1; k <= 500; ++k) {
            age += dt;
            // Stops at the first mismatch, as every later sum builds on it.
            ASSERT_EQ(ages.At(k), age) << "dt " << dt << ", step " << k;
        }
    }
    StepAges ages;
    ages.Reset(1.0f / 60.0f);
    // Infinity and NaN are never reached, and 5000 s at this step would take 300,000 steps, beyond
    // the limit.
    for (float never : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 5000.0f})
        EXPECT_EQ(ages.StepsToReach(never), StepAges::kTooFar) << never;
}

// Headless runs whose steps change length, whose particles outlive any table, or that empty
// and start again: counts, play state, ages and draws all match a run that was drawn.
TEST_F(ParticleSim, UndrawnRunsOfChangingStepsMatchADrawnRun) {
    struct Case {
        const char* name;
        MinMaxFloat lifetime;
        float rate;
        bool loop;
        // Gives the length of each frame; a plain function pointer is enough because the lambdas
        // below capture nothing.
        float (*frameTime)(int frame);
    };
    // The first case goes from 1/60 to 1/30 s, then through five frames of zero length and back,
    // so ages can't come from one step length alone. The second draws lifetimes of up to 4000 s,
    // or 240,000 steps. In the third, emission ends after 0.2 s and the last particle is dead by
    // 0.5 s, so the system is empty before it is played again at frame 40.
    const Case cases[] = {
        {"steps change length", MinMaxFloat(0.05f, 0.7f), 70.0f, true,
         [](int f) { return f < 30 ? kFrame : f < 50 ? 1.0f / 30.0f : f < 55 ? 0.0f : kFrame; }},
        {"some outlive the table", MinMaxFloat(0.05f, 4000.0f), 50.0f, true, [](int) { return kFrame; }},
        {"a one-shot empties and plays again", MinMaxFloat(0.1f, 0.3f), 200.0f, false,
         [](int f) { return f % 17 == 0 ? 0.05f : kFrame; }},
    };
    for (const Case& c : cases) {
        auto run = [&](bool drawn) {
            Drawn(drawn);
            Random::InitState(31);
            ParticleSystem* ps = make([&](ParticleSystem& p) {
                p.main.startLifetime = c.lifetime;
                p.main.loop = c.loop;
                p.main.duration = 0.2f;
                p.emission.rateOverTime = c.rate;
            });
            std::vector<float> seen;
            for (int f = 0; f < 120; ++f) {
                if (!c.loop && f % 40 == 0) ps->Play();
                // Five frames, 70 to 74, run between Pause and Play; counts, play state and later
                // ages must come out alike in both runs.
                if (f == 70) ps->Pause();
                if (f == 75) ps->Play();
                engine.Frame(c.frameTime(f));
                seen.push_back(static_cast<float>(ps->particleCount()));
                // Also compares when a one-shot counts as finished, which depends on noticing the
                // death of its last particle in the same frame.
                seen.push_back(ps->isPlaying() ? 1.0f : 0.0f);
                if (f % 7 == 0)
                    for (const Particle& q : ps->particles()) seen.insert(seen.end(), {q.age, q.lifetime});
            }
            seen.push_back(Random::value());
            Destroy(ps->gameObject());
            frames(1);
            return seen;
        };
        const std::vector<float> drawn = run(true);
        // Each run records at least 240 values from counts and play states; the higher bar proves
        // that particles were compared as well.
        EXPECT_GT(drawn.size(), 600u) << c.name;
        EXPECT_EQ(run(false), drawn) << c.name;
    }
}

}  // namespace
