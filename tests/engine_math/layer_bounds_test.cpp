/*
 * Covers layer names and masks, axis-aligned boxes, and the planes used to cull them. Layer names
 * are global state, so the LayerNames fixture resets them around each test and captures the log,
 * where refusals are reported. The box and plane tests need no set-up and use positions whose
 * results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/log/Log.h"
#include "engine/math/Bounds.h"
#include "engine/math/LayerMask.h"

using namespace eng;

class LayerNames : public ::testing::Test {
protected:
    void SetUp() override {
        LayerMask::ResetLayerNames();
        Log::StartCapture();
    }
    // Runs after a failed ASSERT too, so names such as Track do not reach later tests.
    void TearDown() override {
        Log::StopCapture();
        LayerMask::ResetLayerNames();
    }
};

TEST_F(LayerNames, BuiltInNamesAndUnknownNames) {
    struct Case {
        const char* name;
        int layer;
    };
    // Lookup is case-sensitive, so water is unknown; -1 means not found, and Track has no number
    // until a test names it.
    const Case cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                          {"UI", 5},      {"water", -1},        {"Track", -1},         {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    EXPECT_EQ(LayerMask::LayerToName(4), "Water");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
}

TEST_F(LayerNames, ContentNamesItsOwnLayers) {
    EXPECT_TRUE(LayerMask::SetLayerName(8, "Track"));
    EXPECT_TRUE(LayerMask::SetLayerName(12, "Ground"));
    EXPECT_EQ(LayerMask::NameToLayer("Track"), 8);
    EXPECT_EQ(LayerMask::LayerToName(12), "Ground");
    EXPECT_TRUE(Log::Captured().empty());

    // Renaming a free layer moves the name; unnaming frees it.
    EXPECT_TRUE(LayerMask::SetLayerName(8, "Road"));
    EXPECT_EQ(LayerMask::NameToLayer("Track"), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(8, ""));
    EXPECT_EQ(LayerMask::NameToLayer("Road"), -1);
}

TEST_F(LayerNames, RefusesBadNaming) {
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Track"));
    // A name can belong to one layer at a time, since NameToLayer has a single number to return.
    EXPECT_FALSE(LayerMask::SetLayerName(9, "Track"));
    EXPECT_TRUE(Log::Contains("Layer name \"Track\" is already layer 8"));
    EXPECT_FALSE(LayerMask::SetLayerName(4, "Sea"));
    EXPECT_TRUE(Log::Contains("built-in layer \"Water\""));
    // Layers run from 0 to 31, one per bit of the mask.
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Sky"));
    EXPECT_FALSE(LayerMask::SetLayerName(-1, "Sky"));
    EXPECT_TRUE(Log::Contains("Layer 32 does not exist"));
    // Refused calls must leave the names as they were.
    EXPECT_EQ(LayerMask::NameToLayer("Track"), 8);
    EXPECT_EQ(LayerMask::LayerToName(9), "");
    EXPECT_EQ(LayerMask::LayerToName(4), "Water");
}

TEST_F(LayerNames, GetMaskContainsAndOperators) {
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Track"));
    ASSERT_TRUE(LayerMask::SetLayerName(31, "Top"));
    LayerMask m = LayerMask::GetMask("Water", "Track");
    // One bit per layer: 16 + 256 = 272.
    EXPECT_EQ(static_cast<int>(m), (1 << 4) | (1 << 8));
    EXPECT_TRUE(m.Contains(4));
    EXPECT_TRUE(m.Contains(8));
    EXPECT_FALSE(m.Contains(0));
    // Needs a range check before any shift, because shifting by a negative count is undefined in
    // C++.
    EXPECT_FALSE(m.Contains(-1));
    EXPECT_FALSE(m.Contains(36));  // 36 is not a layer, although bit 36 % 32 is set

    LayerMask top = LayerMask::GetMask({"Top"});
    EXPECT_TRUE(top.Contains(31));
    // Layer 31 is the sign bit, so the value is negative and a test for a set bit has to ask for
    // not zero, not for greater than zero.
    EXPECT_LT(top.value, 0);

    // An unknown name is logged and adds no bit; the known one still counts.
    EXPECT_EQ(LayerMask::GetMask("Water", "Nope").value, 1 << 4);
    EXPECT_TRUE(Log::Contains("Unknown layer name \"Nope\""));
    EXPECT_EQ(LayerMask::GetMask().value, 0);

    LayerMask ui = 1 << 5;
    EXPECT_EQ((m | ui).value, (1 << 4) | (1 << 5) | (1 << 8));
    EXPECT_EQ((m & (1 << 8)).value, 1 << 8);
    EXPECT_EQ(((1 << 4) | ui).value, (1 << 4) | (1 << 5));
    EXPECT_EQ((~m).value, ~((1 << 4) | (1 << 8)));
    EXPECT_FALSE((~m).Contains(4));
    m |= ui;
    EXPECT_TRUE(m.Contains(5));
    m &= ~ui;
    EXPECT_FALSE(m.Contains(5));
    int asInt = m;  // ray casts take plain ints
    EXPECT_EQ(asInt, (1 << 4) | (1 << 8));
}

TEST(Bounds, EncapsulateContainsIntersects) {
    // Built from centre and full size: size 2 reaches 1 to either side.
    Bounds b(Vector3(0), Vector3(2, 2, 2));
    EXPECT_EQ(b.min(), Vector3(-1));
    EXPECT_EQ(b.max(), Vector3(1));
    EXPECT_TRUE(b.Contains(Vector3(1, 0, -1)));  // on the surface
    EXPECT_FALSE(b.Contains(Vector3(1.01f, 0, 0)));

    // Growing moves the centre as well: x now runs from -1 to 3, so the centre sits at 1.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, 0));
    b.Encapsulate(Bounds(Vector3(0, 5, 0), Vector3(1)));
    EXPECT_EQ(b.max().y, 5.5f);

    Bounds a(Vector3(0), Vector3(2));
    // Both boxes have a face at x = 1, and a shared face counts as overlap.
    EXPECT_TRUE(a.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2))));  // touching
    EXPECT_FALSE(a.Intersects(Bounds(Vector3(2.1f, 0, 0), Vector3(2))));
    EXPECT_FALSE(a.Intersects(Bounds(Vector3(0, 0, -5), Vector3(2))));

    // A negative size is taken by magnitude, so -2 becomes extent 1; otherwise min and max would
    // swap on that axis.
    Bounds neg(Vector3(0), Vector3(-2, 4, 6));
    EXPECT_EQ(neg.extents, Vector3(1, 2, 3));
    // Clamped axis by axis: 5 to 1, -5 to -2, and 0 stays.
    EXPECT_EQ(neg.ClosestPoint(Vector3(5, -5, 0)), Vector3(1, -2, 0));
}

TEST(Frustum, PlanesFromAPerspectiveViewProjection) {
    // A camera at the origin looking along -z (the view convention of the projection matrix).
    Matrix4x4 proj = glm::perspective(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
    FrustumPlanes planes = CalculateFrustumPlanes(proj);
    EXPECT_NEAR(planes[4].GetDistanceToPoint(Vector3(0, 0, -0.5f)), 0.0f, 1e-3f);    // near
    EXPECT_NEAR(planes[5].GetDistanceToPoint(Vector3(0, 0, -100.0f)), 0.0f, 1e-2f);  // far
    for (const Plane& p : planes) {
        EXPECT_NEAR(Magnitude(p.normal), 1.0f, 1e-5f);
        EXPECT_GT(p.GetDistanceToPoint(Vector3(0, 0, -10)), 0.0f);  // normals point inward
    }

    struct Case {
        const char* name;
        Bounds box;
        bool visible;
    };
    // With a 60 degree view the half width at depth 10 is 10 * tan(30), about 5.77. The box from x
    // -7 to -5 crosses that edge and must stay visible, while the one at x = 50 is well outside.
    // The box around the camera has its centre outside the near plane, so testing centres alone
    // would drop it.
    const Case cases[] = {
        {"ahead", Bounds(Vector3(0, 0, -10), Vector3(1)), true},
        {"behind", Bounds(Vector3(0, 0, 10), Vector3(1)), false},
        {"beyond far", Bounds(Vector3(0, 0, -200), Vector3(1)), false},
        {"far off to the side", Bounds(Vector3(50, 0, -10), Vector3(1)), false},
        {"straddling the left edge", Bounds(Vector3(-6, 0, -10), Vector3(2)), true},
        {"around the camera", Bounds(Vector3(0), Vector3(10)), true},
    };
    for (const Case& c : cases) EXPECT_EQ(TestPlanesAABB(planes, c.box), c.visible) << c.name;
}

TEST(Frustum, HugeOrthographicVolumeSeesTheWholeCourse) {
    // The race camera's culling volume: an enormous box in front of the view.
    Matrix4x4 ortho = glm::ortho(-99999.0f, 99999.0f, -99999.0f, 99999.0f, 0.001f, 99999.0f);
    // The shift puts the middle of the volume at the world origin, so z from about -50000 to 50000
    // is seen. 3000 either way is inside; 60000 is behind the view.
    Matrix4x4 m = ortho * glm::translate(Matrix4x4(1.0f), Vector3(0, 0, -99999.0f / 2.0f));
    FrustumPlanes planes = CalculateFrustumPlanes(m);
    EXPECT_TRUE(TestPlanesAABB(planes, Bounds(Vector3(0, 0, 0), Vector3(1))));
    EXPECT_TRUE(TestPlanesAABB(planes, Bounds(Vector3(500, -20, 3000), Vector3(4))));
    EXPECT_TRUE(TestPlanesAABB(planes, Bounds(Vector3(0, 0, -3000), Vector3(4))));
    EXPECT_FALSE(TestPlanesAABB(planes, Bounds(Vector3(0, 0, 60000), Vector3(4))));
}

TEST(Plane, FromNormalAndPoint) {
    // The normal is scaled to length 1. The distance is minus the dot product of normal and point,
    // -3, so height 10 measures 10 - 3 = 7 and height 2 measures -1, the negative side.
    Plane p = Plane::FromNormalAndPoint(Vector3(0, 2, 0), Vector3(5, 3, 1));
    EXPECT_EQ(p.normal, vec3::up);
    EXPECT_FLOAT_EQ(p.distance, -3.0f);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(0, 10, 0)), 7.0f);
    EXPECT_TRUE(p.GetSide(Vector3(0, 4, 0)));
    EXPECT_FALSE(p.GetSide(Vector3(0, 2, 0)));
}
