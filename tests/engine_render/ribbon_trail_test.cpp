#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "engine/render/RibbonTrail.h"

using namespace eng;

namespace {

struct Ribbon : ::testing::Test {
    Engine engine;
    RibbonTrail* trail = nullptr;
    void SetUp() override {
        trail = engine.CreateObject("trail")->AddComponent<RibbonTrail>();
        trail->lifetime = 1.0f;
        trail->minDistance = 0.5f;
        trail->startWidth = 1.0f;
        trail->endWidth = 3.0f;
        trail->emitting = true;
    }
    // Moves the trail's object `dz` forward, then advances a tenth of a second.
    void Step(float dz) {
        Transform* t = trail->transform();
        t->SetPosition(t->position() + Vector3(0.0f, 0.0f, dz));
        trail->Advance(0.1f);
    }
};

TEST_F(Ribbon, LaysAPointEveryMinDistanceThatWidensAsItAgesAndDies) {
    for (int i = 0; i < 10; ++i) Step(0.2f);  // 0.2 .. 2.0: points at 0.2, 0.8, 1.4, 2.0
    const auto& pts = trail->points();
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_FLOAT_EQ(pts.front().position.z, 0.2f);
    EXPECT_NEAR(pts.back().position.z, 2.0f, 1e-5f);
    EXPECT_NEAR(pts.back().distance, 1.8f, 1e-5f) << "the texture runs with the distance laid";
    EXPECT_TRUE(pts.front().startsSegment);
    EXPECT_FALSE(pts.back().startsSegment);
    EXPECT_NEAR(trail->WidthOf(pts.front()), 1.0f + 2.0f * 0.9f, 1e-4f) << "0.9 s old of a 1 s life";
    EXPECT_NEAR(trail->WidthOf(pts.back()), 1.0f, 1e-4f);

    trail->emitting = false;
    trail->Advance(0.15f);  // the first point reaches its lifetime
    ASSERT_EQ(trail->points().size(), 3u);
    EXPECT_TRUE(trail->points().front().startsSegment) << "the oldest one left starts the strip";
    trail->Advance(1.0f);
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(Ribbon, APauseBreaksTheStripAndEachPointKeepsItsWidthScale) {
    Step(0.0f);
    Step(0.6f);
    trail->emitting = false;
    Step(0.6f);  // nothing laid while paused
    ASSERT_EQ(trail->points().size(), 2u);
    trail->emitting = true;
    trail->widthScale = 2.0f;
    Step(0.1f);  // closer than minDistance, but a new run starts with a point
    Step(0.6f);
    const auto& pts = trail->points();
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_TRUE(pts[2].startsSegment);
    EXPECT_FALSE(pts[3].startsSegment);
    EXPECT_FLOAT_EQ(pts[1].widthScale, 1.0f) << "laid before the change";
    EXPECT_FLOAT_EQ(pts[3].widthScale, 2.0f);
    EXPECT_NEAR(trail->WidthOf(pts[3]), 2.0f, 1e-4f);
}

TEST_F(Ribbon, OddPositionsAndTheCapKeepItBounded) {
    trail->maxPoints = 5;
    for (int i = 0; i < 20; ++i) Step(1.0f);
    ASSERT_EQ(trail->points().size(), 5u);
    EXPECT_NEAR(trail->points().back().position.z, 20.0f, 1e-4f) << "the oldest go first";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    trail->transform()->SetPosition(Vector3(nan, 0.0f, 0.0f));
    trail->Advance(0.1f);
    trail->emitting = false;
    trail->Advance(0.1f);
    trail->emitting = true;
    trail->Advance(0.1f);  // a new run at a NaN position
    for (const auto& p : trail->points()) EXPECT_TRUE(std::isfinite(p.position.x));
}

// The strip and the bounds are read straight after the steps, before anything asks for the list.
TEST_F(Ribbon, TheStripAndBoundsHoldOnlyTheLivingPoints) {
    struct Case {
        const char* what;
        int maxPoints;
        float lifetime;
    };
    const Case cases[] = {{"a full trail drops its oldest", 4, 100.0f}, {"old points die", 256, 0.35f}};
    for (const Case& c : cases) {
        trail->Clear();
        trail->transform()->SetPosition(Vector3(0.0f));
        trail->maxPoints = c.maxPoints;
        trail->lifetime = c.lifetime;
        for (int i = 0; i < 12; ++i) Step(1.0f);  // a point a step, at z = 1 .. 12
        MeshData strip;
        const size_t indices = trail->AppendStrip(strip);
        const Bounds b = trail->bounds();
        const auto& pts = trail->points();
        ASSERT_EQ(pts.size(), 4u) << c.what;
        EXPECT_TRUE(pts.front().startsSegment) << c.what << ": nothing left before it to join";
        EXPECT_FLOAT_EQ(pts.front().position.z, 9.0f) << c.what;
        EXPECT_EQ(indices, 3u * 6u) << c.what << ": one strip through the four";
        ASSERT_EQ(strip.positions.size(), 8u) << c.what;
        for (const Vector3& v : strip.positions) EXPECT_GE(v.z, 9.0f - 1e-4f) << c.what;
        EXPECT_NEAR(b.min().z, 9.0f - 0.5f * trail->WidthOf(pts.front()), 1e-3f) << c.what;
    }
}

TEST_F(Ribbon, ItDrawsNoRandomNumbers) {
    Random::InitState(11);
    Random::State before = Random::GetState();
    for (int i = 0; i < 30; ++i) Step(0.4f);
    MeshData strip;
    EXPECT_GT(trail->AppendStrip(strip), 0u);
    Random::State after = Random::GetState();
    EXPECT_TRUE(before.x == after.x && before.y == after.y && before.z == after.z && before.w == after.w);
}

// A point's age is every step since it was laid, added one at a time, whatever the steps are:
// steps of one length, a change of length while points live, steps that add nothing, and a
// lifetime changed under the living points. The strip's colours follow the same ages.
TEST_F(Ribbon, AgesAreEveryStepAddedInTurnAndThePointsDieOnTheStepTheyReachTheirLifetime) {
    struct Case {
        const char* what;
        float (*stepAt)(int step);
    };
    const Case cases[] = {
        {"steps of one length", [](int) { return 1.0f / 60.0f; }},
        {"the length changes while points live",
         [](int i) { return i < 40 ? 1.0f / 60.0f : i < 70 ? 1.0f / 30.0f : 0.0137f; }},
        {"steps that add nothing",
         [](int i) { return i % 9 == 4 ? 0.0f : i % 13 == 6 ? std::numeric_limits<float>::quiet_NaN() : 1.0f / 60.0f; }},
    };
    for (const Case& c : cases) {
        trail->Clear();
        trail->lifetime = 0.5f;
        trail->color = Gradient({{Color(1, 0, 0, 1), 0.0f}, {Color(0, 0, 1, 1), 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
        std::vector<float> ages;  // what the living points' ages must be, oldest first
        for (int i = 0; i < 150; ++i) {
            if (i == 110) trail->lifetime = 0.3f;
            const float s = c.stepAt(i);
            Transform* t = trail->transform();
            t->SetPosition(t->position() + Vector3(0.0f, 0.0f, 1.0f));  // far enough for a point a step
            trail->Advance(s);
            if (std::isfinite(s) && s > 0.0f)
                for (float& a : ages) a += s;
            while (!ages.empty() && !(ages.front() < trail->lifetime)) ages.erase(ages.begin());
            ages.push_back(0.0f);
            if (i % 3 == 1) continue;  // some steps nobody looks
            const auto& pts = trail->points();
            ASSERT_EQ(pts.size(), ages.size()) << c.what << ", step " << i;
            for (size_t k = 0; k < pts.size(); ++k) ASSERT_EQ(pts[k].age, ages[k]) << c.what << ", step " << i;
            if (i % 10 == 0 && pts.size() > 1) {
                MeshData strip;
                trail->AppendStrip(strip);
                ASSERT_EQ(strip.colors.size(), 2 * pts.size()) << c.what;
                EXPECT_EQ(strip.colors.back().x, trail->ColorOf(pts.back()).r) << c.what;
                EXPECT_EQ(strip.colors.front().z, trail->ColorOf(pts.front()).b) << c.what;
            }
        }
    }
}

}  // namespace
