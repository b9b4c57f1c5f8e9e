/*
 * Checks AnimationCurve, keys joined by cubic Hermite segments, against values worked out by hand.
 * The tests go from evaluation, through presets and stepped segments, to adding and removing keys.
 * Keys stay sorted with one key per time, and a time outside them reads the nearest end value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/AnimationCurve.h"

using namespace eng;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}

TEST(AnimationCurve, HermiteSegmentsAgainstHandComputedValues) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float time, expected;
    };
    // Keys are time, value, incoming slope, outgoing slope. With flat ends the curve is 3t^2 -
    // 2t^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve smooth{{0, 0, 0, 0}, {1, 1, 0, 0}};
    const AnimationCurve linear{{0, 0, 1, 1}, {1, 1, 1, 1}};
    // Tangents are slopes per unit time: over a 2 s segment they count double.
    const AnimationCurve wide{{0, 0, 0, 2}, {2, 1, 0, 0}};
    // At 1.5 the fraction is 0.25, and slopes -1 and 4 become -2 and 8 over the 2 s segment:
    // 1.6875 - 0.28125 - 0.375 = 1.03125.
    const AnimationCurve mixed{{1, 2, 0, -1}, {3, 0, 4, 0}};
    const AnimationCurve three{{0, 0, 1, 1}, {1, 1, 0, 0}, {2, 0, 0, 0}};
    const Case cases[] = {
        {"flat ease, middle", smooth, 0.5f, 0.5f},
        {"flat ease, quarter", smooth, 0.25f, 0.15625f},
        {"flat ease, three quarters", smooth, 0.75f, 0.84375f},
        {"slope-1 keys, quarter", linear, 0.25f, 0.25f},
        {"slope-1 keys, 0.8", linear, 0.8f, 0.8f},
        {"tangent scaled by the interval", wide, 1.0f, 1.0f},
        {"both tangents", mixed, 1.5f, 1.03125f},
        {"first of three segments", three, 0.5f, 0.625f},
        {"second of three segments", three, 1.5f, 0.5f},
        {"on a middle key", three, 1.0f, 1.0f},
        {"before the first key", mixed, -10.0f, 2.0f},
        {"after the last key", mixed, 10.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.3f), 0.0f);
    AnimationCurve one{{2, 7, 1, 1}};
    for (float t : {-5.0f, 2.0f, 9.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f);
    // Even a NaN time gives the lone key's value.
    EXPECT_EQ(one(std::nanf("")), 7.0f);
}

TEST(AnimationCurve, Presets) {
    AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 4);
    for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) EXPECT_NEAR(lin.Evaluate(t), 2.0f * t, 1e-5f) << t;
    EXPECT_EQ(lin.Evaluate(3.0f), 4.0f);

    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
    EXPECT_GT(ease.Evaluate(0.9f), 0.9f);  // slow end

    AnimationCurve flat = AnimationCurve::Constant(0, 1, 3.0f);
    for (float t : {-1.0f, 0.3f, 2.0f}) EXPECT_EQ(flat.Evaluate(t), 3.0f);

    // Equal start and end times would make a segment of zero length, so one key is left and the
    // first value, 5, wins.
    EXPECT_EQ(AnimationCurve::Linear(1, 5, 1, 9).length(), 1);
    EXPECT_EQ(AnimationCurve::Linear(1, 5, 1, 9).Evaluate(3.0f), 5.0f);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
    // An infinite outgoing slope holds the first value right up to the next key; put into the
    // cubic it would give infinity.
    AnimationCurve step{{0, 0, 0, kInf}, {1, 1, 0, 0}};
    EXPECT_EQ(step.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(step.Evaluate(0.999f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 1.0f);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesDuplicates) {
    AnimationCurve c;
    // AddKey returns the index where the key landed, or -1 if refused: 0.0 goes in front of 1.0
    // and gets 0, then 0.5 lands between them at 1. NaN has no place in the order.
    EXPECT_EQ(c.AddKey(1.0f, 10.0f), 0);
    EXPECT_EQ(c.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(c.AddKey(0.5f, 5.0f), 1);
    EXPECT_EQ(c.AddKey(2.0f, 20.0f), 3);
    EXPECT_EQ(c.AddKey(0.5f, 99.0f), -1);
    EXPECT_EQ(c.AddKey(std::nanf(""), 1.0f), -1);
    ASSERT_EQ(c.length(), 4);
    const float times[] = {0.0f, 0.5f, 1.0f, 2.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i].time, times[i]);
    EXPECT_EQ(c[1].value, 5.0f);

    // Keys handed over out of order are sorted; the first of two at one time is kept.
    AnimationCurve unsorted{{1, 1, 0, 0}, {0, 0, 0, 0}, {1, 9, 0, 0}};
    ASSERT_EQ(unsorted.length(), 2);
    EXPECT_NEAR(unsorted.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(unsorted.Evaluate(1.0f), 1.0f);

    c.RemoveKey(0);
    // An index out of range is ignored. Three keys are left, the first now at 0.5 with value 5.
    c.RemoveKey(17);
    EXPECT_EQ(c.length(), 3);
    EXPECT_EQ(c.Evaluate(-1.0f), 5.0f);
}
