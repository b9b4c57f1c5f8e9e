/*
 * Drives tweens and delayed calls through engine frames of a known length and compares the values
 * and callbacks with sums worked out by hand. The static Tween calls add the tweens, the chained
 * setters adjust them before the first frame, and Frames advances them. Covered are the scaled and
 * real clocks, easing, delays, the ways a tween can end early, the limit on how many run, and the
 * pose a transform tween starts from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/sequence/Tween.h"
#include "support/CaseName.h"

using namespace eng;

namespace {

struct Plain : Component {
    ENG_COMPONENT(Plain)
};

class TweenTest : public ::testing::Test {
protected:
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    Engine engine;
};

}  // namespace

struct ClockCase {
    const char* name;
    bool ignoreTimeScale;
    float timeScale;
    long expectedFrame;  // -1: never within 30 frames
};
TESTSUPPORT_PRINT_CASE_NAME(ClockCase)

class DelayedCallTest : public TweenTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(DelayedCallTest, FiresOnceAtTheRightFrame) {
    const ClockCase& c = GetParam();
    engine.SetTimeScale(c.timeScale);
    std::vector<long> firedAt;
    TweenDescr d = Tween::DelayedCall(0.3f, [&] { firedAt.push_back(Time::frameCount()); });
    d.SetIgnoreTimeScale(c.ignoreTimeScale);
    Frames(30);
    if (c.expectedFrame < 0) {
        EXPECT_TRUE(firedAt.empty());
        EXPECT_TRUE(Tween::IsTweening(d.id()));
    } else {
        EXPECT_EQ(firedAt, (std::vector<long>{c.expectedFrame}));
        EXPECT_FALSE(Tween::IsTweening(d.id()));
    }
}

// A 0.3 s call at 0.1 s a frame fires in frame 3. At half scale a frame counts 0.05 s, which makes
// it frame 6, and at scale zero the scaled clock stands still while the real one still gives 3.
INSTANTIATE_TEST_SUITE_P(Clocks, DelayedCallTest,
                         ::testing::Values(ClockCase{"Scaled", false, 1.0f, 3}, ClockCase{"ScaledHalf", false, 0.5f, 6},
                                           ClockCase{"ScaledPaused", false, 0.0f, -1},
                                           ClockCase{"RealPaused", true, 0.0f, 3}),
                         testsupport::CaseName());

struct EaseCase {
    const char* name;
    Ease ease;
    float midpoint;
};
TESTSUPPORT_PRINT_CASE_NAME(EaseCase)

class EaseTest : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTest, MidpointValueAndExactEnd) {
    std::vector<float> values;
    int completed = 0;
    Tween::Value(nullptr, 10.0f, 20.0f, 0.5f)
        .SetEase(GetParam().ease)
        .SetOnUpdate([&](float v) { values.push_back(v); })
        .SetOnComplete([&] { ++completed; });
    // Half of the 0.5 s passes in a frame, so frame 1 gives the midpoint and frame 2 the end; the
    // third shows that a finished tween neither updates nor completes again. With EaseInQuad the
    // midpoint is 10 + 10 x 0.25 = 12.5.
    Frames(3, 0.25f);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0], 10.0f + 10.0f * GetParam().midpoint);
    EXPECT_EQ(values[1], 20.0f);
    EXPECT_EQ(completed, 1);
}

INSTANTIATE_TEST_SUITE_P(Eases, EaseTest,
                         ::testing::Values(EaseCase{"Linear", Ease::Linear, 0.5f},
                                           EaseCase{"EaseInQuad", Ease::EaseInQuad, 0.25f},
                                           EaseCase{"EaseOutQuad", Ease::EaseOutQuad, 0.75f},
                                           EaseCase{"EaseInOutQuad", Ease::EaseInOutQuad, 0.5f}),
                         testsupport::CaseName());

TEST(EaseValue, ShapesAndClamping) {
    // The two halves are parabolas: 2 x 0.25 x 0.25 = 0.125 on the way in, and 1 - 2 x 0.25 x 0.25
    // = 0.875 on the way out.
    EXPECT_FLOAT_EQ(EaseValue(Ease::EaseInOutQuad, 0.25f), 0.125f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::EaseInOutQuad, 0.75f), 0.875f);
    for (Ease e : {Ease::Linear, Ease::EaseInQuad, Ease::EaseOutQuad, Ease::EaseInOutQuad}) {
        EXPECT_EQ(EaseValue(e, -1.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 2.0f), 1.0f);
    }
}

TEST_F(TweenTest, RealTimeTweenAdvancesWhilePausedAndScaledOneDoesNot) {
    engine.SetTimeScale(0.0f);
    float real = -1.0f, scaled = -1.0f;
    Tween::Value(nullptr, 0.0f, 1.0f, 0.5f).SetIgnoreTimeScale().SetOnUpdate([&](float v) { real = v; });
    Tween::Value(nullptr, 0.0f, 1.0f, 0.5f).SetOnUpdate([&](float v) { scaled = v; });
    Frames(2);
    // Two frames make 0.2 of 0.5 s, which is 0.4. The scaled tween did get updates, since its
    // value left the initial -1 for 0.
    EXPECT_FLOAT_EQ(real, 0.4f);
    EXPECT_EQ(scaled, 0.0f) << "updated with no progress";
    Frames(3);
    EXPECT_EQ(real, 1.0f);
    EXPECT_EQ(Tween::count(), 1);
}

TEST_F(TweenTest, DelayPostponesTheStartAndCarriesTheRestOfTheFrame) {
    std::vector<float> values;
    // Frame 1 ends at 0.1 s, inside the delay, and gives no update. Frame 2 ends at 0.2 s, 0.05
    // past the delay, so the value is 0.05 / 0.2 = 0.25; frame 3 adds 0.5, and frame 4 stops at
    // the end. That is three values in four frames.
    Tween::Value(nullptr, 0.0f, 1.0f, 0.2f).SetDelay(0.15f).SetOnUpdate([&](float v) { values.push_back(v); });
    Frames(4);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.25f, 1e-5f);  // 0.05 s into the tween
    EXPECT_NEAR(values[1], 0.75f, 1e-5f);
    EXPECT_EQ(values[2], 1.0f);
}

struct CancelCase {
    const char* name;
    int how;  // 0 by id, 1 by object, 2 all
    std::vector<std::string> fired;
};
TESTSUPPORT_PRINT_CASE_NAME(CancelCase)

class CancelTest : public TweenTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, CancelledTweensNeverComplete) {
    GameObject* one = engine.CreateObject("one");
    GameObject* two = engine.CreateObject("two");
    std::vector<std::string> fired;
    int a = Tween::DelayedCall(one, 0.2f, [&] { fired.push_back("a"); }).id();
    Tween::Value(one, 0.0f, 1.0f, 0.2f).SetOnComplete([&] { fired.push_back("b"); });
    Tween::DelayedCall(two, 0.2f, [&] { fired.push_back("c"); });
    switch (GetParam().how) {
        case 0: Tween::Cancel(a); break;
        case 1: Tween::Cancel(one); break;
        default: Tween::CancelAll(); break;
    }
    EXPECT_FALSE(Tween::IsTweening(a));
    // Cancelling by id removes just the delayed call, so the value tween still keeps this object
    // busy.
    EXPECT_EQ(Tween::IsTweening(one), GetParam().how == 0);
    Frames(5);
    EXPECT_EQ(fired, GetParam().fired);
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest,
                         ::testing::Values(CancelCase{"ById", 0, {"b", "c"}}, CancelCase{"ByObject", 1, {"c"}},
                                           CancelCase{"All", 2, {}}),
                         testsupport::CaseName());

TEST_F(TweenTest, CancelAllFromInsideACallbackIsSafe) {
    std::vector<std::string> fired;
    // Both calls are due in frame 1, so the reset cancels a tween the running update has yet to
    // reach and then adds one while that update is under way. The inner lambda's reference is to
    // the test's own vector, so it stays good after the outer callback is gone.
    Tween::DelayedCall(0.1f, [&] {
        fired.push_back("reset");
        Tween::CancelAll();
        Tween::DelayedCall(0.1f, [&] { fired.push_back("made after the reset"); });
    });
    Tween::DelayedCall(0.1f, [&] { fired.push_back("cancelled in the same frame"); });
    Frames(3);
    EXPECT_EQ(fired, (std::vector<std::string>{"reset", "made after the reset"}));
}

TEST_F(TweenTest, DestroyedOwnerTweenNeverCallsBack) {
    GameObject* go = engine.CreateObject("boat");
    Plain* part = go->AddComponent<Plain>();
    std::vector<std::string> fired;
    // The callbacks touch their owners: ASan catches any call after the destroy.
    Tween::DelayedCall(go, 0.3f, [&fired, go] { fired.push_back("object " + go->name); });
    Tween::Value(part, 0.0f, 1.0f, 0.3f).SetOnUpdate([&fired, part](float) {
        fired.push_back("part " + part->name());
    });
    Destroy(part);
    Frames(1);  // the component goes at the end of this frame; its tween has had one update
    EXPECT_EQ(fired, (std::vector<std::string>{"part boat"}));
    EXPECT_TRUE(Tween::IsTweening(go));
    // At this point 0.1 s of the 0.3 s call has passed. The frame in which the object goes brings
    // it to 0.2 s, so the call is not yet due when its owner dies.
    Destroy(go);
    fired.clear();
    Frames(5);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(Tween::IsTweening(go));
    EXPECT_EQ(Tween::count(), 0);
}

TEST_F(TweenTest, CapacityRefusesWithOneLogLineAndInitIsOneTime) {
    Log::StartCapture();
    Tween::Init(2);
    Tween::Init(100);  // ignored
    int a = Tween::DelayedCall(0.1f, [] {}).id();
    int b = Tween::DelayedCall(0.2f, [] {}).id();
    TweenDescr refused = Tween::DelayedCall(0.1f, [] {});
    // Refused as well but must add no second log line: the count below is one error for two
    // refusals.
    TweenDescr refusedAgain = Tween::Value(nullptr, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, a);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusedAgain.id(), 0);
    refusedAgain.SetEase(Ease::EaseInQuad).SetOnUpdate([](float) {});  // harmless on a refused tween
    size_t errors = 0;
    for (auto& line : Log::Captured()) errors += line.level == Log::Level::Error;
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(Log::Contains("Tween refused: 2 tweens are already running"));
    Frames(1);  // a completes
    int c = Tween::DelayedCall(0.1f, [] {}).id();
    EXPECT_GT(c, b) << "ids are never reused";
    Log::StopCapture();
}

TEST_F(TweenTest, BadCapacityIsIgnored) {
    Log::StartCapture();
    Tween::Init(0);
    EXPECT_TRUE(Log::Contains("Tween::Init: the capacity must be positive, got 0"));
    // The rejected call does not use up the one-time setting, so this one still takes effect.
    Tween::Init(3);
    EXPECT_EQ(engine.GetSystem<Tweener>()->capacity(), 3);
    Log::StopCapture();
}

TEST_F(TweenTest, SceneUnloadDropsOwnerlessTweens) {
    engine.RegisterScene("s", [](Engine&) {});
    GameObject* keeper = engine.CreateObject("keeper");
    keeper->dontDestroyOnLoad = true;
    std::vector<std::string> fired;
    Tween::DelayedCall(0.1f, [&] { fired.push_back("ownerless"); });
    Tween::DelayedCall(keeper, 0.1f, [&] { fired.push_back("keeper"); });
    engine.LoadSceneNow("s");
    Frames(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"keeper"}));
}

TEST_F(TweenTest, TransformTweensStartFromThePoseAtTheirStart) {
    GameObject* go = engine.CreateObject("piece");
    go->transform()->SetLocalPosition(Vector3(0, 0, 0));
    // With the 0.1 s delay the move begins at 0.1 s, by which time the piece is at 2. At 0.2 s it
    // is halfway: 2 + 8 x 0.5 = 6. Taking the start when the tween was made would give 5.
    Tween::MoveLocal(go, Vector3(10, 0, 0), 0.2f).SetDelay(0.1f);
    go->transform()->SetLocalPosition(Vector3(2, 0, 0));  // moved before the tween starts
    Tween::ScaleLocal(go, Vector3(3, 3, 3), 0.2f).SetEase(Ease::EaseOutQuad);
    Tween::RotateLocal(go, Euler(0, 90, 0), 0.2f);
    Frames(2);
    EXPECT_NEAR(go->transform()->localPosition().x, 2.0f + 8.0f * 0.5f, 1e-4f);
    Frames(1);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(10, 0, 0));
    EXPECT_EQ(go->transform()->localScale(), Vector3(3, 3, 3));
    EXPECT_NEAR(Angle(go->transform()->localRotation(), Euler(0, 90, 0)), 0.0f, 0.1f);
}

TEST_F(TweenTest, MismatchedUpdateCallbackIsLoggedAndIgnored) {
    Log::StartCapture();
    bool called = false;
    // The tween's values are Vector3 and the callback takes a float, so the callback is dropped
    // with a log line instead of being fed a converted value.
    Tween::Value(nullptr, Vector3(0.0f), Vector3(1.0f), 0.1f).SetOnUpdate([&](float) { called = true; });
    Frames(2);
    EXPECT_FALSE(called);
    EXPECT_TRUE(Log::Contains("update callback does not match the tween's value type"));
    Log::StopCapture();
}
