/*
 * Checks how quaternions are built from Euler angles and look directions, read back as angles, and
 * blended. Rotations are mostly compared by what they do to vectors, because a quaternion and its
 * negative are the same turn and different angle triples can describe one pose. Two tests compare
 * the raw bits of the parts instead, since there the exact arithmetic is what has to stay the
 * same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <glm/gtx/quaternion.hpp>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

using namespace eng;

namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    // The tolerance is a distance, not a limit per axis. A NaN in the actual vector makes this
    // comparison false and so fails the check.
    if (Distance(actual, expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ToString(actual) << " (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not " << ToString(expected);
}

// Compares where the two rotations send the axes: finer than the angle between them, which
// reads as 0 below about 0.16 degrees.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float degrees = 0.01f) {
    // Takes the worst of the three axes. The gap between two unit vectors is close to the angle in
    // radians when small, so it can be scaled to degrees; for large angles it reads low, about 81
    // for a quarter turn. Since only the turned axes count, q and -q compare as equal.
    float worst = 0.0f;
    for (const Vector3& axis : {vec3::right, vec3::up, vec3::forward})
        worst = std::max(worst, Distance(a * axis, b * axis) * Mathf::Rad2Deg);
    if (worst <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by about " << worst << " degrees";
}

}  // namespace

TEST(Euler, KnownRotationsApplyZThenXThenY) {
    struct Case {
        Vector3 euler, v, expected;
    };
    // In the mixed rows the order decides the result. For {90, 0, 90} the z turn takes right to up
    // and the x turn then takes up to forward, (0, 0, 1). With x first, right would stay put and
    // end at up, (0, 1, 0).
    const Case cases[] = {
        {{90, 0, 0}, vec3::forward, {0, -1, 0}},
        {{-90, 0, 0}, vec3::forward, {0, 1, 0}},
        {{0, 90, 0}, vec3::forward, {1, 0, 0}},
        {{0, 180, 0}, vec3::forward, {0, 0, -1}},
        {{0, 0, 90}, vec3::right, {0, 1, 0}},
        {{0, 0, 90}, vec3::up, {-1, 0, 0}},
        // Orders told apart: z is applied before x, x before y.
        {{90, 0, 90}, vec3::right, {0, 0, 1}},
        {{0, 90, 90}, vec3::up, {0, 0, 1}},
        {{90, 90, 0}, vec3::up, {1, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Euler(c.euler) * c.v, c.expected)) << ToString(c.euler);
}

// The turn is the product of the three axis turns exactly as glm multiplies them, down to the
// sign of a zero part (a race replays the same only with the same bits).
TEST(Euler, KeepsTheBitsOfGlmsProductOfTheThreeTurns) {
    const Vector3 cases[] = {Vector3(0.0f),
                             Vector3(-0.0f, 0.0f, -0.0f),
                             Vector3(0.0f, 90.0f, 0.0f),
                             Vector3(-0.0f, -90.0f, 0.0f),
                             Vector3(30.0f, -45.0f, 10.0f),
                             Vector3(-180.0f, 180.0f, -30.0f),
                             Vector3(0.001f, 359.9f, -720.5f)};
    auto turn = [](float degrees, const Vector3& axis) {
        return glm::angleAxis(degrees * 0.017453292519943295f, axis);
    };
    for (const Vector3& e : cases) {
        // A quaternion product acts from right to left, so the z turn written last is the first
        // applied. Regrouping or reordering the factors would change the rounding and break the
        // comparison below.
        const Quaternion expected = turn(e.y, vec3::up) * turn(e.x, vec3::right) * turn(e.z, vec3::forward);
        const Quaternion got = Euler(e);
        // Bits are compared because == takes 0 and -0 as equal.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(expected[i]))
                << ToString(e) << " part " << i;
    }
}

TEST(Euler, EulerAnglesRoundTrip) {
    // Each x lies strictly within 90 degrees of level (270.1 stands for -89.9). Only there do the
    // same three angles come back; steeper pitches return as another triple for the same rotation.
    const Vector3 angles[] = {{0, 0, 0},       {10, 20, 30},    {45, 300, 170},   {330, 200, 315},   {80, 10, 350},
                              {89.5f, 45, 30}, {89.9f, 40, 25}, {270.1f, 40, 25}, {270.5f, 120, 60}, {5, 359, 1}};
    for (const Vector3& e : angles) {
        Vector3 back = EulerAngles(Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
            // The difference is taken around the circle, so 359.99 read back for 0 counts as 0.01
            // off, not as 359.99.
            EXPECT_NEAR(Mathf::DeltaAngle(back[i], e[i]), 0.0f, 0.02f) << ToString(e) << " axis " << i;
        }
    }
}

TEST(Euler, EulerAnglesGiveTheSameRotationOutsideTheCanonicalRange) {
    // Here x is at, very near or beyond a quarter turn. At exactly 90 the y and z turns share one
    // axis and only their combination is fixed, so the angles themselves can't be compared, only
    // the rotation they make.
    const Vector3 angles[] = {{120, 0, 0},   {-100, 30, 40},   {90, 30, 0},       {90, 30, 20},
                              {-90, 10, 50}, {89.99f, 40, 25}, {-89.99f, 40, 25}, {200, 200, 200}};
    for (const Vector3& e : angles) {
        Quaternion q = Euler(e);
        EXPECT_TRUE(SameRotation(Euler(EulerAngles(q)), q)) << ToString(e);
    }
    // Pitching by 120 degrees equals pitching by 60 with y and z both turned by 180, which is the
    // triple with x inside the quarter turn.
    Vector3 flipped = EulerAngles(Euler(120, 0, 0));
    EXPECT_TRUE(Near(flipped, {60, 180, 180}, 1e-3f));
}

TEST(LookRotation, ForwardAxisLooksAlongTheDirection) {
    EXPECT_TRUE(SameRotation(LookRotation(vec3::forward), IdentityQuat()));
    EXPECT_TRUE(SameRotation(LookRotation(vec3::right), Euler(0, 90, 0)));
    // A positive x angle tips forward downwards, so one unit down for one unit ahead is +45
    // degrees.
    EXPECT_TRUE(SameRotation(LookRotation(Vector3(0, -1, 1)), Euler(45, 0, 0)));
    EXPECT_TRUE(SameRotation(LookRotation(Vector3(5, 0, 0)), Euler(0, 90, 0)));  // length does not matter

    Vector3 dir = Normalized(Vector3(1, 2, 3));
    Quaternion q = LookRotation(dir, vec3::up);
    EXPECT_TRUE(Near(q * vec3::forward, dir));
    EXPECT_NEAR(Dot(q * vec3::right, vec3::up), 0.0f, 1e-5f);  // no roll
    // The zero dot product above would also hold for an upside-down pose; this rules it out.
    EXPECT_GT((q * vec3::up).y, 0.0f);

    // A custom up rolls the result.
    EXPECT_TRUE(Near(LookRotation(vec3::forward, vec3::right) * vec3::up, vec3::right));
}

TEST(LookRotation, StraightUpOrDownPitchesWithoutTurningSideways) {
    // These directions are parallel to the usual up, so their cross product is zero and gives no
    // sideways axis. The result must then be a pure pitch with no y or z turn. A zero direction
    // gives the identity.
    EXPECT_TRUE(SameRotation(LookRotation(vec3::down), Euler(90, 0, 0)));
    EXPECT_TRUE(SameRotation(LookRotation(vec3::up), Euler(-90, 0, 0)));
    EXPECT_TRUE(SameRotation(LookRotation(vec3::zero), IdentityQuat()));
    // Within a hair of straight down: still a proper rotation looking that way.
    for (Vector3 dir : {Vector3(3e-6f, -1, 0), Vector3(0, -1, 5e-6f), Vector3(2e-7f, 1, 0)}) {
        Quaternion q = LookRotation(dir);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * vec3::forward, Normalized(dir), 1e-4f)) << ToString(dir);
        // Up must stay at right angles to the view direction even where the sideways axis comes
        // from a tiny, badly rounded cross product.
        EXPECT_NEAR(Dot(q * vec3::up, Normalized(dir)), 0.0f, 1e-4f);
    }
}

TEST(QuaternionBlend, SlerpMidpoints) {
    struct Case {
        Quaternion a, b;
        float t;
        Quaternion expected;
    };
    // Each expected turn is the start plus t times the short difference: a quarter of 90 is 22.5.
    // Between 10 and 350 the short way is 20 degrees through 0; the long way would meet at 180.
    const Case cases[] = {
        {IdentityQuat(), Euler(0, 90, 0), 0.5f, Euler(0, 45, 0)},
        {IdentityQuat(), Euler(0, 170, 0), 0.5f, Euler(0, 85, 0)},
        {IdentityQuat(), Euler(0, 90, 0), 0.25f, Euler(0, 22.5f, 0)},
        {Euler(0, 10, 0), Euler(0, 350, 0), 0.5f, IdentityQuat()},  // the short way, through 0
        {Euler(30, 0, 0), Euler(90, 0, 0), 0.5f, Euler(60, 0, 0)},
        {IdentityQuat(), Euler(0, 90, 0), 3.0f, Euler(0, 90, 0)},  // clamped
        {IdentityQuat(), Euler(0, 90, 0), -1.0f, IdentityQuat()},
    };
    for (const Case& c : cases) EXPECT_TRUE(SameRotation(Mathf::Slerp(c.a, c.b, c.t), c.expected)) << c.t;
}

TEST(QuaternionBlend, LerpIsNormalisedAndTakesTheShortWay) {
    Quaternion a = Euler(0, 20, 0);
    // Averaging the parts gives a quaternion shorter than 1, so it has to be normalised before
    // use. Halfway between 20 and 60 degrees the result is 40.
    Quaternion l = Mathf::Lerp(a, Euler(0, 60, 0), 0.5f);
    EXPECT_NEAR(glm::length(l), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(l, Euler(0, 40, 0), 0.5f));
    // -a is the same rotation as a: blending toward it must not pass through zero.
    Quaternion same = Mathf::Lerp(a, -a, 0.5f);
    EXPECT_NEAR(glm::length(same), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(same, a));
    // A start and its negative have a dot product of -1; one sign must be flipped first, or the
    // blend would treat the same rotation as far apart.
    EXPECT_TRUE(SameRotation(Mathf::Slerp(a, -a, 0.5f), a));
    EXPECT_TRUE(SameRotation(Mathf::Lerp(a, Euler(0, 60, 0), 7.0f), Euler(0, 60, 0)));
}

TEST(QuaternionBlend, RotateTowardsStepsAndLandsExactly) {
    Quaternion from = IdentityQuat(), to = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Mathf::RotateTowards(from, to, 30), Euler(0, 30, 0)));
    // Once the step reaches the remaining angle the target itself must come back, which is why ==
    // is used rather than a tolerance. With start and target equal the angle is zero and must not
    // be divided by.
    EXPECT_EQ(Mathf::RotateTowards(from, to, 90), to);
    EXPECT_EQ(Mathf::RotateTowards(from, to, 500), to);
    EXPECT_EQ(Mathf::RotateTowards(to, to, 1), to);
}

TEST(Euler, AxesLeftAtZeroGiveTheFullTurnsResultToTheBit) {
    // Each axis turned on its own, the general way: the shortcut for zero axes must not differ
    // from it in any bit, the sign of a zero included (a -0 turn is turned like any other).
    auto general = [](float x, float y, float z) {
        const float k = 0.017453292519943295f;
        return glm::angleAxis(y * k, vec3::up) * glm::angleAxis(x * k, vec3::right) *
               glm::angleAxis(z * k, vec3::forward);
    };
    // All 729 combinations are tried, so zeros occur on one, two and three axes. The value 1e-30
    // is tiny but not zero: treating it as zero by a tolerance would change the bits.
    const float values[] = {0.0f, -0.0f, 22.0f, -6.0f, -2.0f, 90.0f, -180.0f, 1e-30f, 720.5f};
    for (float x : values)
        for (float y : values)
            for (float z : values) {
                Quaternion a = Euler(x, y, z), b = general(x, y, z);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i]))
                        << x << " " << y << " " << z << " component " << i;
            }
}
