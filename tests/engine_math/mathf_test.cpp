/*
 * Checks the scalar, angle, vector and smoothing helpers of Mathf against expected values. Many
 * tests walk a local table of cases and stream the inputs into the failure message, so a failing
 * row can be told from its neighbours. The SmoothDamp tests instead feed each result into the next
 * call, together with a velocity the helper updates by reference, so both must be carried along
 * between steps. Exact comparison is used where rounding must not show, a tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"

using namespace eng;

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float in;
        int expected;
    };
    // A half has two nearest integers, and the even one wins: 2.5 gives 2, 3.5 gives 4. Adding 0.5
    // and flooring would give 3 for 2.5. It would also fail at 8388609 (2^23 + 1), where floats
    // are a whole unit apart and the sum itself rounds up to 8388610.
    const Case cases[] = {
        {0.5f, 0},  {1.5f, 2},  {2.5f, 2},    {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2},      {-2.5f, -2},
        {2.49f, 2}, {2.51f, 3}, {-2.51f, -3}, {7.0f, 7}, {0.0f, 0},  {1e7f, 10000000}, {8388609.0f, 8388609}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.expected) << c.in;
        // For -0.5 the expected value is plain 0, and == accepts a result of -0 as equal to it.
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.expected)) << c.in;
    }
}

TEST(Rounding, ToIntSaturatesInsteadOfOverflowing) {
    // Converting a float outside the int range, or a NaN, straight to int is undefined in C++, so
    // these results have to come from an explicit check. NaN fails every ordered comparison and
    // needs an answer of its own, here 0.
    const float big = 1e20f, nan = std::nanf("");
    EXPECT_EQ(Mathf::RoundToInt(big), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(-big), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(nan), 0);
    EXPECT_EQ(Mathf::FloorToInt(-big), INT_MIN);
    EXPECT_EQ(Mathf::CeilToInt(big), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(nan), 0);
}

TEST(Rounding, FloorAndCeil) {
    // A plain cast cuts toward zero and would give 0 here; flooring goes down to -1.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::FloorToInt(2.9f), 2);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(2.1f), 3);
    EXPECT_EQ(Mathf::Floor(-1.25f), -2.0f);
    EXPECT_EQ(Mathf::Ceil(1.25f), 2.0f);
}

TEST(Interpolation, LerpClampsAndUnclampedDoesNot) {
    struct Case {
        float a, b, t, lerp, unclamped;
    };
    // With t = 2 on 0..10 the clamped form stops at 10, while the unclamped one goes on to 0 + 10
    // * 2 = 20. With t = -1 they give 0 and -10.
    const Case cases[] = {
        {0, 10, 0.25f, 2.5f, 2.5f}, {0, 10, -1, 0, -10}, {0, 10, 2, 10, 20},
        {5, -5, 0.5f, 0, 0},        {3, 3, 0.7f, 3, 3},  {-2, 2, 1, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp) << c.a << " " << c.b << " " << c.t;
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.unclamped) << c.a << " " << c.b << " " << c.t;
    }
}

TEST(Interpolation, InverseLerpClampsAndEqualEndsGiveZero) {
    struct Case {
        float a, b, v, expected;
    };
    // Ends may run downwards: for 10..0 the value 2.5 gives (2.5 - 10) / (0 - 10) = 0.75. For
    // 30..2 the value 40 lies before the start, about -0.36, and clamps to 0. Equal ends would
    // divide by zero, so they give 0 whatever the value.
    const Case cases[] = {
        {0, 10, 2.5f, 0.25f}, {0, 10, -5, 0}, {0, 10, 15, 1}, {10, 0, 2.5f, 0.75f},
        {30, 2, 16, 0.5f},    {30, 2, 40, 0}, {4, 4, 4, 0},   {4, 4, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.v), c.expected) << c.a << " " << c.b << " " << c.v;
}

TEST(Interpolation, ClampForFloatsAndInts) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(1.5f, 0.0f, 3.0f), 1.5f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.0001f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.1f), 0.0f);
}

TEST(Interpolation, SmoothStepEasesBetweenTheEnds) {
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(2, 4, 0.5f), 3.0f);
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625. At t = 0.5 it is exactly 0.5, hence 3
    // on 2..4 above.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 1, 0.25f), 0.15625f);
    // Without clamping t first, the cubic would give 9 * (3 - 6) = -27 here.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 1, 3.0f), 1.0f);
}

TEST(MoveTowards, StepsByAtMostTheDeltaAndNeverOvershoots) {
    struct Case {
        float current, target, delta, expected;
    };
    // From 9 to 10 with a delta of 3 only 1 is left, so the result is the target itself. A
    // negative delta is allowed and moves away from the target: 0 becomes -2.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {9, 10, 3, 10}, {5, 5, 1, 5}, {0, 10, -2, -2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.delta), c.expected)
            << c.current << " -> " << c.target << " by " << c.delta;
}

TEST(MoveTowards, Vector3StopsAtTheTarget) {
    // The distance is 5 (a 3-4-5 triangle), so a step of 1 lands on (3/5, 4/5). A delta of exactly
    // 5 already counts as arriving.
    Vector3 a(0, 0, 0), b(3, 4, 0);
    Vector3 step = Mathf::MoveTowards(a, b, 1.0f);
    EXPECT_NEAR(step.x, 0.6f, 1e-6f);
    EXPECT_NEAR(step.y, 0.8f, 1e-6f);
    EXPECT_EQ(Mathf::MoveTowards(a, b, 5.0f), b);
    EXPECT_EQ(Mathf::MoveTowards(a, b, 50.0f), b);
    // The distance is zero here, so there is no direction to normalise; the target must come back
    // instead of NaN.
    EXPECT_EQ(Mathf::MoveTowards(b, b, 1.0f), b);
}

TEST(Angles, RepeatPingPongAndDeltas) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat wraps into 0..length, also from below: -0.5 with length 2 gives 1.5. PingPong folds
    // back at the length instead, so its period is twice as long: 2.5 with length 2 is 0.5 past
    // the fold and gives 1.5.
    const Case cases[] = {
        {0.5f, 2, 0.5f, 0.5f}, {2.5f, 2, 0.5f, 1.5f}, {-0.5f, 2, 1.5f, 0.5f},
        {4, 2, 0, 0},          {3, 2, 1, 1},          {370, 360, 10, 350},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-4f) << c.t << " " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-4f) << c.t << " " << c.length;
    }
    // A hair below zero must not come back as `length`.
    EXPECT_LT(Mathf::Repeat(-1e-9f, 360.0f), 360.0f);
    // A zero length leaves nothing to wrap into and would mean dividing by zero; both answer 0.
    EXPECT_EQ(Mathf::Repeat(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(Mathf::PingPong(5.0f, 0.0f), 0.0f);
}

TEST(Angles, DeltaLerpAndMoveTakeTheShortWay) {
    // The raw difference of 340 is more than half a turn, so a full turn is taken off: 340 - 360 =
    // -20. An exact half turn is reported as +180, not -180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(720, -90), -90);

    // The result is the start plus part of the short difference, and is not wrapped into 0..360:
    // 350 + 20 * 0.5 = 360. With t clamped to 1 the last case ends at 10 - 20 = -10, the same
    // direction as 350.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 5.0f), -10);  // clamped

    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // Only 20 degrees are left, less than the step of 30, so the target comes back as it was
    // passed in: 10, not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5);
}

TEST(Misc, SignAndApproximately) {
    // Zero of either sign counts as positive, so the result is never 0 in these cases.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);

    // The tolerance grows with the size of the inputs: a gap of 0.5 passes at a million while
    // 0.00001 fails at 1. Near zero it shrinks as well, so 1e-30 still differs from 0.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(SmoothDamp, ApproachesWithoutOvershootAndStopsOnTarget) {
    float value = 0.0f, velocity = 0.0f;
    float previous = value;
    for (int i = 0; i < 200; ++i) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, 0.02f);
        ASSERT_GE(value, previous);  // monotone: a critically damped spring does not swing back
        ASSERT_LE(value, 10.0f);
        previous = value;
    }
    // The 200 steps cover 4 seconds, more than 13 smooth times, so hardly any distance should be
    // left.
    EXPECT_NEAR(value, 10.0f, 1e-3f);
}

TEST(SmoothDamp, FollowsTheCriticallyDampedSpringAtAnyStepSize) {
    // x(t) = target * (1 - (1 + w t) e^(-w t)) with w = 2 / smoothTime, from rest at 0.
    const float smoothTime = 0.3f, target = 10.0f, w = 2.0f / smoothTime;
    for (float dt : {0.005f, 0.02f, 0.05f}) {
        float value = 0.0f, velocity = 0.0f, t = 0.0f;
        // Each step size runs for the same one second: 200, 50 and 20 steps. Rounding the quotient
        // keeps the count right if 1 / dt comes out a hair below a whole number.
        for (int i = 0; i < static_cast<int>(std::lround(1.0f / dt)); ++i) {
            value = Mathf::SmoothDamp(value, target, velocity, smoothTime, dt);
            t += dt;
            float expected = target * (1.0f - (1.0f + w * t) * std::exp(-w * t));
            ASSERT_NEAR(value, expected, 0.05f) << "dt " << dt << " t " << t;
        }
    }
}

TEST(SmoothDamp, MaxSpeedLimitsTheStep) {
    float value = 0.0f, velocity = 0.0f;
    for (int i = 0; i < 10; ++i) {
        float before = value;
        // The last argument caps the speed: 5 units/s over 0.1 s allows 0.5 per step. Uncapped,
        // the spring formula of the test above would cover about 59 of the 100 units in the first
        // step.
        value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, 0.1f, 5.0f);
        EXPECT_LE(value - before, 5.0f * 0.1f + 1e-4f);
    }
}

TEST(SmoothDamp, ZeroDeltaTimeChangesNothing) {
    float velocity = 2.0f;
    // Recomputing the velocity as distance over time would be 0 / 0 here, so a step of no length
    // must leave it as it was.
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 1.0f, velocity, 0.3f, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 2.0f);
    Vector3 vel(1, 0, 0);
    EXPECT_EQ(Mathf::SmoothDamp(Vector3(0), Vector3(0), vel, 0.3f, 0.0f), Vector3(0));
    EXPECT_EQ(vel, Vector3(1, 0, 0));
}

TEST(SmoothDamp, Vector3MatchesTheScalarFormAlongAnAxis) {
    Vector3 pos(0), vel(0);
    float x = 0.0f, vx = 0.0f;
    for (int i = 0; i < 50; ++i) {
        pos = Mathf::SmoothDamp(pos, Vector3(0, 0, 8), vel, 0.5f, 0.02f);
        x = Mathf::SmoothDamp(x, 8.0f, vx, 0.5f, 0.02f);
        ASSERT_NEAR(pos.z, x, 1e-4f);
        ASSERT_EQ(pos.x, 0.0f);
    }
    // Capped speed along a diagonal.
    Vector3 p(0), v(0);
    // The cap applies to the length of the step, 0.2, not to each axis; capping x and y separately
    // would let about 0.28 through.
    Vector3 next = Mathf::SmoothDamp(p, Vector3(100, 100, 0), v, 0.1f, 0.1f, 2.0f);
    EXPECT_LE(Magnitude(next - p), 2.0f * 0.1f + 1e-4f);
}

TEST(VectorHelpers, ClampProjectReflect) {
    Vector3 v(3, 4, 0);
    // The length 5 is cut to 2.5, giving (1.5, 2, 0). The unchanged ratio 3 / 4 shows that the
    // direction was kept.
    Vector3 c = Mathf::ClampMagnitude(v, 2.5f);
    EXPECT_NEAR(Magnitude(c), 2.5f, 1e-5f);
    EXPECT_NEAR(c.x / c.y, 0.75f, 1e-5f);
    EXPECT_EQ(Mathf::ClampMagnitude(v, 10.0f), v);

    // The normal need not have unit length: the part along it is 4 / 4 * (0, 2, 0), and taking
    // that off leaves (1, 0, 3). A zero normal defines no plane, so the vector comes back whole.
    EXPECT_EQ(Mathf::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(1, 0, 3));
    EXPECT_EQ(Mathf::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0)), Vector3(1, 2, 3));
    EXPECT_EQ(Mathf::Project(Vector3(1, 2, 3), Vector3(0, 0, 5)), Vector3(0, 0, 3));

    // Reflection is v - 2 * dot(v, n) * n: the dot product is -1, so y goes from -1 to 1.
    EXPECT_EQ(Mathf::Reflect(Vector3(1, -1, 0), vec3::up), Vector3(1, 1, 0));
    EXPECT_EQ(Mathf::Reflect(Vector3(0, 0, 2), vec3::back), Vector3(0, 0, -2));
}

TEST(VectorHelpers, LerpsOfVectors) {
    EXPECT_EQ(Mathf::Lerp(Vector3(0), Vector3(2, 4, 6), 0.5f), Vector3(1, 2, 3));
    EXPECT_EQ(Mathf::Lerp(Vector3(0), Vector3(2, 4, 6), 3.0f), Vector3(2, 4, 6));
    EXPECT_EQ(Mathf::LerpUnclamped(Vector3(0), Vector3(2, 4, 6), -1.0f), Vector3(-2, -4, -6));
    EXPECT_EQ(Mathf::Lerp(Vector2(0, 0), Vector2(4, 8), 0.25f), Vector2(1, 2));
}

TEST(VectorHelpers, SlerpTurnsTheDirectionAndBlendsTheLength) {
    // Lengths 2 and 4 blend to 3 while the direction turns by 45 degrees, which makes x and z
    // equal, about 2.12. A straight lerp would give (1, 0, 2), which is shorter and points
    // elsewhere.
    Vector3 mid = Mathf::Slerp(Vector3(2, 0, 0), Vector3(0, 0, 4), 0.5f);
    EXPECT_NEAR(Magnitude(mid), 3.0f, 1e-5f);
    EXPECT_NEAR(mid.x, mid.z, 1e-5f);
    EXPECT_NEAR(mid.y, 0.0f, 1e-6f);

    // Opposite directions still turn (through some perpendicular) instead of shrinking to zero.
    Vector3 half = Mathf::Slerp(vec3::right, vec3::left, 0.5f);
    EXPECT_NEAR(Magnitude(half), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(half, vec3::right), 0.0f, 1e-5f);

    EXPECT_LT(Distance(Mathf::Slerp(vec3::right, vec3::up, 2.0f), vec3::up), 1e-6f);  // clamped
}
