/*
 * Casts rays and spheres into small worlds and checks what they hit, how far away, and what the
 * hit records hold afterwards. The expected values are mostly sums on shape tops: a box of height
 * 1 centred at y is met from above at y + 0.5. Many tests then change a pose, a size, a mesh or a
 * parent and cast again, with or without a step in between, which pins down when a change becomes
 * visible to queries. Downward probes go through RayDownY, which gives the height of the hit, or
 * -1e9 where nothing is met.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <vector>

#include "PhysicsTestUtil.h"
#include "engine/physics/PhysicsWorld.h"

using namespace eng;
using namespace phys_test;

namespace {

// Each test gets a fixture of its own, so objects made in one test are gone before the next
// begins.
class QueryTest : public ::testing::Test {
protected:
    Engine engine;
};

// A record as a cast that met nothing hands it back: every field at its empty value.
void ExpectEmptyRecord(const RaycastHit& hit) {
    EXPECT_EQ(hit.collider.rawTarget(), nullptr);
    EXPECT_EQ(hit.rigidbody.rawTarget(), nullptr);
    EXPECT_EQ(hit.transform.rawTarget(), nullptr);
    EXPECT_EQ(hit.point, vec3::zero);
    EXPECT_EQ(hit.normal, vec3::zero);
    EXPECT_EQ(hit.distance, 0.0f);
    // The empty value is -1 because 0 is a valid triangle index.
    EXPECT_EQ(hit.triangleIndex, -1);
}

// Boxes stacked below the ray on layers 3 (top), 5 and 8 (bottom).
TEST_F(QueryTest, RaysHitOnlyLayersInTheMaskAndTheNearestFirst) {
    // The boxes are 1 high, so their tops lie at 6.5, 3.5 and 0.5, the heights the cases expect.
    StaticBox(engine, "top", {0, 6, 0}, {2, 1, 2}, 3);
    StaticBox(engine, "middle", {0, 3, 0}, {2, 1, 2}, 5);
    StaticBox(engine, "bottom", {0, 0, 0}, {2, 1, 2}, 8);
    struct Case {
        int mask;
        const char* expected;  // nullptr: no hit
        float y;
    };
    const Case cases[] = {
        {Physics::AllLayers, "top", 6.5f}, {1 << 5, "middle", 3.5f}, {(1 << 5) | (1 << 8), "middle", 3.5f},
        {1 << 8, "bottom", 0.5f},          {1 << 4, nullptr, 0},     {0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        // The direction has length 2, yet the distance is expected in world units: the top box is
        // met at 20 - 6.5 = 13.5, not at half of that. The origin is a little off centre, which
        // changes neither height nor normal.
        bool got = Physics::Raycast({0.3f, 20, 0.2f}, {0, -2, 0}, hit, 100.0f, c.mask);
        ASSERT_EQ(got, c.expected != nullptr);
        // After a miss there is no collider to follow, so the checks below must be skipped.
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
        EXPECT_NEAR(hit.point.y, c.y, 1e-4f);
        EXPECT_NEAR(hit.distance, 20.0f - c.y, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
        EXPECT_EQ(hit.transform.get(), hit.collider->transform()) << "static: the collider's own transform";
        EXPECT_EQ(hit.rigidbody.get(), nullptr);
    }
    // The nearest top is 13.5 away, so a length of 13 falls short and 13.6 just reaches it.
    EXPECT_FALSE(Physics::Raycast({0, 20, 0}, vec3::down, 13.0f)) << "maximum distance";
    EXPECT_TRUE(Physics::Raycast({0, 20, 0}, vec3::down, 13.6f));
    EXPECT_FALSE(Physics::Raycast({0, 20, 0}, vec3::zero)) << "no direction";

    // The results come sorted by distance, with one entry for each box along the ray.
    auto all = Physics::RaycastAll({0, 20, 0}, vec3::down);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject()->name, "top");
    EXPECT_EQ(all[2].collider->gameObject()->name, "bottom");
    EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(QueryTest, RaysStartingInsideAShapeAndTriggers) {
    // The floor spans y -0.5 to 0.5 and the trigger zone 2 to 4, with the water a flat sheet at
    // -3, so the height of a hit tells which of the three was met.
    StaticBox(engine, "floor", {0, 0, 0}, {10, 1, 10});
    GameObject* zone = StaticBox(engine, "zone", {0, 3, 0}, {4, 2, 4});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    StaticMesh(engine, "water", FlatQuad(5), {0, -3, 0});

    EXPECT_NEAR(RayDownY({0, 10, 0}), 0.5f, 1e-4f) << "triggers are not hit by default";
    // This switch is not tied to one cast, so it is set back right after the probe. The later
    // casts in this test pass through the zone and rely on that.
    Physics::SetQueriesHitTriggers(true);
    EXPECT_NEAR(RayDownY({0, 10, 0}), 4.0f, 1e-4f);
    Physics::SetQueriesHitTriggers(false);

    // From y = 0.2 the ray starts within the floor, passes out through its underside and goes on
    // to the water.
    EXPECT_NEAR(RayDownY({0, 0.2f, 0}), -3.0f, 1e-4f) << "the box the ray starts in is not hit";
    GameObject* hull = engine.CreateObject("hull");
    hull->transform()->SetPosition({8, 5, 0});
    // Direction 2 lays the capsule along z, where it reaches from z = -1 to 1 around the body's
    // centre.
    hull->AddComponent<CapsuleCollider>()->direction = 2;
    hull->AddComponent<Rigidbody>()->useGravity = false;
    // At z = 0 the surface is 0.5 above the start. At z = 0.9 the ray starts in the round cap, 0.4
    // beyond the cap's centre, where the surface is sqrt(0.25 - 0.16) = 0.3 above. A length of 0.6
    // crosses it in both cases, so the misses are not for want of reach.
    for (float z : {-0.9f, 0.0f, 0.9f})
        EXPECT_FALSE(Physics::Raycast({8, 5, z}, vec3::up, 0.6f)) << "a ray from inside the hull, z " << z;
    // The near end is at z = -1, 2 away from the start. No step has run since the hull was made,
    // so the cast itself has to pick it up.
    EXPECT_TRUE(Physics::Raycast({8, 5, -3}, vec3::forward, 3.0f)) << "the hull from outside";
    RaycastHit up;
    ASSERT_TRUE(Physics::Raycast({0, -4, 0}, vec3::up, up));
    EXPECT_NEAR(up.point.y, -3.0f, 1e-4f) << "meshes are hit from both sides";
    EXPECT_NEAR(up.normal.y, -1.0f, 1e-5f) << "normal faces the ray";

    RaycastHit s;
    // The distance is how far the sphere's centre travels: with radius 0.5 it stops at y = 1.0,
    // which is 9 below the start. The contact point lies on the floor's top at 0.5.
    ASSERT_TRUE(Physics::SphereCast({0, 10, 0}, 0.5f, vec3::down, s));
    EXPECT_NEAR(s.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(s.point.y, 0.5f, 1e-3f);
}

// Rays cast together give each ray's own answer: the nearest hit along it, misses where it
// meets nothing in the mask or within its length, nothing for rays that are not rays.
TEST_F(QueryTest, RaysCastTogetherAnswerEachRayAlone) {
    StaticBox(engine, "top", {0, 6, 0}, {2, 1, 2}, 3);
    StaticBox(engine, "bottom", {0, 0, 0}, {2, 1, 2}, 8);
    StaticBox(engine, "far", {40, 0, 0}, {2, 1, 2}, 3);
    StaticMesh(engine, "water", FlatQuad(5), {0, -3, 30});
    GameObject* hull = engine.CreateObject("hull");
    // The hull is put away from the boxes at x = -8, where the rays aimed at the boxes cannot meet
    // it.
    hull->transform()->SetPosition({-8, 5, 0});
    hull->AddComponent<CapsuleCollider>()->direction = 2;
    hull->AddComponent<Rigidbody>()->useGravity = false;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected distances follow from the tops: 20 - 6.5 = 13.5 for top, 5 - 0.5 = 4.5 for a
    // ray starting below the top box, 20 - 0.5 = 19.5 for far, and 10 - (-3) = 13 for the water.
    struct Case {
        Physics::Ray ray;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    // Rays that cannot be cast, with a zero direction, a NaN origin or a negative length, are
    // mixed in with good ones. They must count as misses without upsetting the answers of their
    // neighbours or shifting the order of the results.
    const Case cases[] = {
        {{{0.3f, 20, 0.2f}, {0, -2, 0}, 100.0f}, "top", 13.5f}, {{{0, 5, 0}, vec3::down, 100.0f}, "bottom", 4.5f},
        {{{0, 20, 0}, vec3::down, 13.0f}, nullptr, 0},  // too short
        {{{40, 20, 0}, vec3::down, 100.0f}, "far", 19.5f},      {{{0, 10, 30}, vec3::down, 100.0f}, "water", 13.0f},
        {{{-8, 5, 0.9f}, vec3::up, 0.6f}, nullptr, 0},  // starts inside the hull
        {{{-8, 5, -3}, vec3::forward, 3.0f}, "hull", 2.0f},     {{{0, 20, 0}, vec3::zero, 100.0f}, nullptr, 0},
        {{{0, nan, 0}, vec3::down, 100.0f}, nullptr, 0},        {{{0, 20, 0}, vec3::down, -1.0f}, nullptr, 0},
        {{{20, 20, 0}, vec3::down, 100.0f}, nullptr, 0},  // between the boxes
    };
    constexpr size_t n = std::size(cases);
    Physics::Ray rays[n];
    for (size_t i = 0; i < n; ++i) rays[i] = cases[i].ray;
    RaycastHit hits[n];
    bool found[n];
    // Ray 0 hits, so this leftover distance has to be replaced by 13.5.
    hits[0].distance = 99.0f;
    Physics::RaycastEach(rays, hits, found, Physics::AllLayers);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(found[i], cases[i].expected != nullptr);
        RaycastHit alone;
        // The single cast is the reference for the batch. Distances, points and normals are
        // compared exactly, so both paths have to arrive at the same floats and not merely close
        // ones.
        bool aloneFound = Physics::Raycast(rays[i].origin, rays[i].direction, alone, rays[i].maxDistance);
        EXPECT_EQ(aloneFound, found[i]);
        if (!found[i]) {
            EXPECT_EQ(hits[i].collider.get(), nullptr);
            continue;
        }
        EXPECT_EQ(hits[i].collider->gameObject()->name, cases[i].expected);
        EXPECT_NEAR(hits[i].distance, cases[i].distance, 1e-3f);
        EXPECT_EQ(hits[i].collider.get(), alone.collider.get());
        EXPECT_EQ(hits[i].distance, alone.distance) << "bit for bit the same as a ray alone";
        EXPECT_EQ(hits[i].point, alone.point);
        EXPECT_EQ(hits[i].normal, alone.normal);
        EXPECT_EQ(hits[i].rigidbody.get(), alone.rigidbody.get());
        EXPECT_EQ(hits[i].triangleIndex, alone.triangleIndex);
    }

    // The mask applies to every ray; spans shorter than the rays cut the list.
    Physics::RaycastEach(std::span(rays, 2), std::span(hits, 2), std::span(found, 1), 1 << 8);
    EXPECT_TRUE(found[0]);
    EXPECT_EQ(hits[0].collider->gameObject()->name, "bottom");
    EXPECT_EQ(hits[1].collider->gameObject()->name, "bottom") << "left as it was";
}

// Hit records handed in again after a cast that filled them come back as fresh ones for rays that
// miss, references and all; so does a record that holds no references but other values.
TEST_F(QueryTest, RaysCastTogetherClearTheRecordsOfRaysThatMiss) {
    StaticMesh(engine, "water", FlatQuad(5), {0, 0, 0});
    GameObject* crate = StaticBox(engine, "crate", {20, 0, 0}, {2, 1, 2}, 0);
    // A kinematic body stays where it is put and gives the crate's hit a rigidbody reference to be
    // cleared later.
    crate->AddComponent<Rigidbody>()->isKinematic = true;
    // The three hits fill different parts of the records: the water gives a triangle index, the
    // crate a rigidbody, and the third a transform. The third ray leaves out its length and takes
    // the default.
    Physics::Ray hitting[3] = {
        {{0, 5, 0}, vec3::down, 10.0f}, {{20, 5, 0}, vec3::down, 10.0f}, {{1, 5, 1}, vec3::down}};
    RaycastHit hits[3];
    bool found[3];
    Physics::RaycastEach(hitting, hits, found, Physics::AllLayers);
    ASSERT_TRUE(found[0] && found[1] && found[2]);
    ASSERT_GE(hits[0].triangleIndex, 0);
    ASSERT_NE(hits[1].rigidbody.get(), nullptr);
    ASSERT_NE(hits[2].transform.get(), nullptr);

    // These miss for three reasons: nothing lies above, the crate's top is 4.5 away but the ray is
    // 1 long, and a zero direction is no ray at all.
    Physics::Ray missing[3] = {{{0, 5, 0}, vec3::up, 10.0f}, {{20, 5, 0}, vec3::down, 1.0f}, {{0, 5, 0}, vec3::zero}};
    // Record 2 is emptied first and then given plain values, so it differs from a fresh record in
    // numbers alone. Records 0 and 1 still hold the references of the first batch.
    hits[2] = RaycastHit{};
    hits[2].point = {1, 2, 3};
    hits[2].distance = 7.0f;
    hits[2].triangleIndex = 4;
    Physics::RaycastEach(missing, hits, found, Physics::AllLayers);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(found[i]);
        ExpectEmptyRecord(hits[i]);
    }
}


// A batch that casts nothing still hands back fresh records: none of its rays is a ray, none
// meets anything in the world's broadphase, or there is no world at all.
TEST(QueryRecords, RaysThatCastNothingClearTheRecordsTheyAreHanded) {
    // Fills both records and both flags with leftovers. The arrays are passed by reference to keep
    // their size of 2, and a null collider gives records with numbers but no references.
    auto stale = [](RaycastHit (&hits)[2], bool (&found)[2], Collider* c) {
        for (RaycastHit& h : hits) {
            h.collider = c;
            h.transform = c ? c->transform() : nullptr;
            h.point = h.normal = {1, 2, 3};
            h.distance = 7.0f;
            h.triangleIndex = 4;
        }
        found[0] = found[1] = true;
    };
    auto expectFresh = [](const RaycastHit (&hits)[2], const bool (&found)[2]) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(found[i]);
            ExpectEmptyRecord(hits[i]);
        }
    };
    // The records are declared outside the block so that they outlive the engine and can be handed
    // in again once it is gone.
    RaycastHit hits[2];
    bool found[2];
    {
        Engine engine;
        GameObject* box = StaticBox(engine, "box", {0, 0, 0}, {2, 1, 2});
        Collider* c = box->GetComponent<BoxCollider>();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case {
            const char* what;
            Physics::Ray rays[2];
        };
        // The first pair fails before any casting, by a zero direction and a NaN origin. The
        // second pair is made of good rays at x = 50 and 60, far from the box, which spans x -1 to
        // 1.
        const Case cases[] = {
            {"not rays", {{{0, 5, 0}, vec3::zero, 10.0f}, {{nan, 5, 0}, vec3::down, 10.0f}}},
            {"nothing in their box", {{{50, 5, 0}, vec3::down, 10.0f}, {{60, 5, 0}, vec3::down, 10.0f}}},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            stale(hits, found, c);
            Physics::RaycastEach(k.rays, hits, found, Physics::AllLayers);
            expectFresh(hits, found);
        }
    }
    // The engine and its box were destroyed with the block, so null is passed here; the old
    // collider pointer must not be used any more.
    stale(hits, found, nullptr);
    Physics::Ray rays[2] = {{{0, 5, 0}, vec3::down, 10.0f}, {{0, 5, 0}, vec3::down, 10.0f}};
    Physics::RaycastEach(rays, hits, found, Physics::AllLayers);
    SCOPED_TRACE("no world");
    expectFresh(hits, found);
}

// A record handed to a single cast comes back as that cast's answer whatever it held: the hit's
// own values where it hits, a fresh record where it misses.
TEST(QueryRecords, SingleCastsReplaceEveryFieldOfTheRecordTheyAreHanded) {
    Engine engine;
    GameObject* box = StaticBox(engine, "box", {0, 0, 0}, {2, 1, 2});
    StaticMesh(engine, "water", FlatQuad(5), {20, 0, 0});
    Rigidbody* ball = Ball(engine, "ball", {40, 0, 0});
    // Without gravity the ball stays at x = 40, out of the way of the casts. It serves as a
    // rigidbody to plant in the records.
    ball->useGravity = false;
    Steps(engine, 1);
    struct Cast {
        const char* what;
        std::function<bool(RaycastHit&)> cast;
        bool hits;
        float distance;
    };
    // The ray meets the box's top at 5 - 0.5 = 4.5. The sphere's centre stops its radius earlier,
    // at 5 - 0.5 - 0.5 = 4.0.
    const Cast casts[] = {
        {"ray hits", [](RaycastHit& h) { return Physics::Raycast({0, 5, 0}, vec3::down, h, 10.0f); }, true, 4.5f},
        {"ray misses", [](RaycastHit& h) { return Physics::Raycast({0, 5, 0}, vec3::up, h, 10.0f); }, false, 0},
        {"sphere hits", [](RaycastHit& h) { return Physics::SphereCast({0, 5, 0}, 0.5f, vec3::down, h, 10.0f); },
         true, 4.0f},
        {"sphere misses", [](RaycastHit& h) { return Physics::SphereCast({0, 5, 0}, 0.5f, vec3::up, h, 10.0f); },
         false, 0},
    };
    for (const Cast& c : casts) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // Each round starts from a record filled by a real hit on another object and then given a
        // false rigidbody and normal. The box is static and no mesh, so even a hit must bring the
        // rigidbody back to null and the triangle index to -1.
        ASSERT_TRUE(Physics::Raycast({20, 5, 0}, vec3::down, hit, 10.0f));  // the water's triangle
        ASSERT_GE(hit.triangleIndex, 0);
        hit.rigidbody = ball;
        hit.normal = {1, 2, 3};
        EXPECT_EQ(c.cast(hit), c.hits);
        EXPECT_EQ(hit.rigidbody.rawTarget(), nullptr);
        EXPECT_EQ(hit.triangleIndex, -1);
        if (c.hits) {
            EXPECT_EQ(hit.collider.get(), box->GetComponent<BoxCollider>());
            EXPECT_EQ(hit.transform.get(), box->transform());
            EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        } else {
            ExpectEmptyRecord(hit);
        }
    }
}

// Rays are clipped to the box around everything in the world before they are cast: a ray from
// far outside must still reach the statics at one end of the world and the moving bodies at the
// other (once settled, the broadphase keeps them in two trees), from every side, and each alone.
TEST(QueryClip, RaysFromFarOutsideReachWhatLiesAtEitherEndOfTheWorld) {
    struct World {
        const char* what;
        bool statics, body;
    };
    // The engine is built anew for each mix, so that one run has nothing but statics and another
    // nothing but a moving body.
    for (const World w : {World{"statics and a body", true, true}, World{"statics only", true, false},
                          World{"a body only", false, true}}) {
        SCOPED_TRACE(w.what);
        Engine engine;
        if (w.statics) {
            StaticBox(engine, "low", {-50, -20, -40}, {2, 2, 2});
            StaticBox(engine, "high", {-30, 10, -20}, {2, 2, 2});
        }
        if (w.body) {
            Rigidbody* ball = Ball(engine, "ball", {50, 30, 40}, 1.0f);
            ball->useGravity = false;
        }
        // The steps give the broadphase time to settle. With gravity off the ball is still at its
        // starting place afterwards.
        Steps(engine, 20);
        struct Ray {
            Vector3 target;  // centre of what the ray aims at, 1 from each face
            const char* expected;
        };
        std::vector<Ray> rays;
        if (w.statics) rays.insert(rays.end(), {{{-50, -20, -40}, "low"}, {{-30, 10, -20}, "high"}});
        if (w.body) rays.push_back({{50, 30, 40}, "ball"});
        for (const Ray& r : rays) {
            for (const Vector3& dir : {vec3::right, vec3::left, vec3::up, vec3::down, vec3::forward, vec3::back}) {
                SCOPED_TRACE(testing::Message() << r.expected << " along " << dir.x << "," << dir.y << "," << dir.z);
                // The start is 1000 behind the target's centre and each shape reaches 1 from its
                // centre, hence the expected 999. The targets differ by more than 2 on every axis,
                // so no ray along one axis meets another target on its way.
                const Vector3 origin = r.target - dir * 1000.0f;
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast(origin, dir, hit));
                EXPECT_EQ(hit.collider->gameObject()->name, r.expected);
                EXPECT_NEAR(hit.distance, 999.0f, 1e-3f);
                // A batch of one ray must give exactly the distance of the single cast, since both
                // have to clip the long ray without changing the result.
                Physics::Ray each[1] = {{origin, dir, Physics::Infinity}};
                RaycastHit eachHit[1];
                bool found[1];
                Physics::RaycastEach(each, eachHit, found, Physics::AllLayers);
                ASSERT_TRUE(found[0]);
                EXPECT_EQ(eachHit[0].distance, hit.distance);
            }
        }
        // With statics and a body present, this ray runs right through the box around the world
        // and touches nothing: clipping to that box must not turn into a hit.
        EXPECT_FALSE(Physics::Raycast({0, 1000, 0}, vec3::down)) << "the middle of the world is empty";
    }
}
// A body moved by code is seen by the next cast, with its colliders; an edited collider setting
// is seen from the next step, or at once after SyncTransforms.
TEST_F(QueryTest, CastsSeeMovedBodiesAtOnceAndEditedCollidersFromTheStep) {
    GameObject* crate = engine.CreateObject("crate");
    crate->transform()->SetPosition({0, 2, 0});
    BoxCollider* box = crate->AddComponent<BoxCollider>();
    Rigidbody* rb = crate->AddComponent<Rigidbody>();
    // Being kinematic, the crate does not fall during the steps, so changes in height come from
    // the edits alone.
    rb->isKinematic = true;
    GameObject* lid = engine.CreateObject("lid");
    // The false keeps the lid's local pose, so its place is counted from the crate. The lid has no
    // Rigidbody of its own and its collider moves with the crate's body.
    lid->transform()->SetParent(crate->transform(), false);
    lid->transform()->SetLocalPosition({3, 0, 0});
    lid->AddComponent<BoxCollider>();
    Steps(engine, 1);
    EXPECT_NEAR(RayDownY({0, 10, 0}), 2.5f, 1e-4f);

    crate->transform()->SetPosition({0, 4, 0});
    EXPECT_NEAR(RayDownY({0, 10, 0}), 4.5f, 1e-4f) << "the body moved by its transform";
    EXPECT_NEAR(RayDownY({3, 10, 0}), 4.5f, 1e-4f) << "its child collider went along";
    // The lid now sits at 4 + 1 = 5, so its top is at 5.5, and again no step was needed for a
    // change of pose.
    lid->transform()->SetLocalPosition({3, 1, 0});
    EXPECT_NEAR(RayDownY({3, 10, 0}), 5.5f, 1e-4f) << "a child collider moved within the body";

    // With a height of 3 the top would be 4 + 1.5 = 5.5, but a cast alone does not take up a
    // changed size and still finds 4.5. Poses and collider settings thus become visible at
    // different times.
    box->size = {1, 3, 1};
    EXPECT_NEAR(RayDownY({0, 10, 0}), 4.5f, 1e-4f) << "the edit waits for the step";
    Physics::SyncTransforms();
    EXPECT_NEAR(RayDownY({0, 10, 0}), 5.5f, 1e-4f) << "or for SyncTransforms";
    box->size = {1, 5, 1};
    Steps(engine, 1);
    EXPECT_NEAR(RayDownY({0, 10, 0}), 6.5f, 1e-4f) << "seen after the step";
    // After steps that found the body at rest, a collider on a child object still takes an edit.
    lid->GetComponent<BoxCollider>()->size = {1, 3, 1};
    EXPECT_NEAR(RayDownY({3, 10, 0}), 5.5f, 1e-4f) << "the child's edit waits for the step";
    Steps(engine, 1);
    EXPECT_NEAR(RayDownY({3, 10, 0}), 6.5f, 1e-4f) << "a child collider's edit, seen after the step";
}

// Every authored setting a ray can see, edited on a static collider and on a body's collider,
// is in the world from the next step.
TEST_F(QueryTest, EveryColliderSettingEditIsSeenAtTheStep) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> make, edit;
        float before, after;  // the ray's hit height; kMiss: nothing hit
    };
    // This is the value RayDownY gives for a miss, so hits and misses can go through the same
    // comparison.
    constexpr float kMiss = -1e9f;
    MeshPtr ridge = Ridge(), other = Ridge();
    // The second ridge is twice as high, so changing to it takes the crest from 3 to 6. It is
    // shaped before a collider uses it and is not edited after that.
    for (Vector3& p : other->positions) p.y *= 2.0f;
    auto box = [](GameObject* g) { g->AddComponent<BoxCollider>()->size = {2, 2, 2}; };
    auto sphere = [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = 1.0f; };
    auto capsule = [](GameObject* g) {
        auto* c = g->AddComponent<CapsuleCollider>();
        c->radius = 0.5f;
        c->height = 2.0f;
    };
    auto mesh = [&](GameObject* g) { g->AddComponent<MeshCollider>()->sharedMesh = ridge; };
    // The shapes start with their tops at 1 and the ridges at 3. A capsule of radius 1.5 and
    // height 2 is wider than it is high, so it acts as a sphere with its top at 1.5. Laid along x
    // by direction 0, the capsule is met at its radius, 0.5.
    const Case cases[] = {
        {"box size", box, [](GameObject* g) { g->GetComponent<BoxCollider>()->size = {2, 4, 2}; }, 1, 2},
        {"box center", box, [](GameObject* g) { g->GetComponent<BoxCollider>()->center = {0, 1, 0}; }, 1, 2},
        {"sphere radius", sphere, [](GameObject* g) { g->GetComponent<SphereCollider>()->radius = 2; }, 1, 2},
        {"sphere center", sphere, [](GameObject* g) { g->GetComponent<SphereCollider>()->center = {0, 1, 0}; }, 1, 2},
        {"capsule height", capsule, [](GameObject* g) { g->GetComponent<CapsuleCollider>()->height = 4; }, 1, 2},
        {"capsule radius", capsule, [](GameObject* g) { g->GetComponent<CapsuleCollider>()->radius = 1.5f; }, 1,
         1.5f},
        {"capsule direction", capsule, [](GameObject* g) { g->GetComponent<CapsuleCollider>()->direction = 0; }, 1,
         0.5f},
        {"capsule center", capsule, [](GameObject* g) { g->GetComponent<CapsuleCollider>()->center = {0, 1, 0}; }, 1,
         2},
        {"layer", box, [](GameObject* g) { g->layer = 5; }, 1, kMiss},
        {"trigger", box, [](GameObject* g) { g->GetComponent<BoxCollider>()->isTrigger = true; }, 1, kMiss},
        {"mesh edited", mesh,
         [&](GameObject*) {
             // The two ridge cases share this mesh, so moving its points reaches both. Raising
             // version goes with each edit of a mesh that colliders already use.
             for (Vector3& p : ridge->positions) p.y += 2.0f;
             ++ridge->version;
         },
         3, 5},
        {"other mesh", mesh, [&](GameObject* g) { g->GetComponent<MeshCollider>()->sharedMesh = other; }, 3, 6},
    };
    // Layer 5 is left out, so the case that moves its object to layer 5 must end in a miss.
    const int mask = Physics::AllLayers & ~(1 << 5);
    for (bool onBody : {false, true}) {
        // The bodies start at x = 200 because the statics of the first round are still in the
        // world. The twelve cases stand 10 apart, so the statics end at x = 110.
        float x = onBody ? 200.0f : 0.0f;
        std::vector<GameObject*> objects;
        for (const Case& c : cases) {
            GameObject* g = engine.CreateObject(c.what);
            g->transform()->SetPosition({x, 0, 0});
            if (onBody) {
                // Meshes ride on a body as objects of their own, the rest as parts of its shape.
                g->AddComponent<Rigidbody>()->isKinematic = true;
            }
            c.make(g);
            // The order of objects follows that of cases, which lets the loops below pair an
            // object with its case by index.
            objects.push_back(g);
            x += 10.0f;
        }
        Steps(engine, 1);
        x = onBody ? 200.0f : 0.0f;
        for (size_t i = 0; i < std::size(cases); ++i, x += 10.0f)
            EXPECT_NEAR(RayDownY({x, 20, 0}, mask), cases[i].before, 5e-3f) << cases[i].what << (onBody ? " on a body" : "");
        // The edits are made together before one step, so a single step has to take up all of
        // them.
        for (size_t i = 0; i < std::size(cases); ++i) cases[i].edit(objects[i]);
        Steps(engine, 1);
        x = onBody ? 200.0f : 0.0f;
        for (size_t i = 0; i < std::size(cases); ++i, x += 10.0f)
            EXPECT_NEAR(RayDownY({x, 20, 0}, mask), cases[i].after, 5e-3f) << cases[i].what << (onBody ? " on a body" : "");
        // The meshes' edits carry over to the second round.
        for (Vector3& p : ridge->positions) p.y -= 2.0f;
        // The points are lowered again with a new version, so the body round starts from a crest
        // of 3 as its cases expect.
        ++ridge->version;
    }
}

// Pieces of a kind come and go with the track; the last one gone, the next one still collides
// with the mesh as it is now, edited in between or not.
TEST_F(QueryTest, MeshPiecesComeAndGoAndSeeTheMeshAsItIs) {
    MeshPtr ridge = Ridge();
    GameObject* tpl = engine.CreateTemplate("piece");
    tpl->AddComponent<MeshCollider>()->sharedMesh = ridge;
    // The template itself is not in the world. The clone is met right after Instantiate, without a
    // step.
    GameObject* clone = engine.Instantiate(tpl);
    EXPECT_NEAR(RayDownY({0, 10, 0}), 3.0f, 1e-4f);
    // The clone is removed during the next frame, so a frame has to run before the ray can be
    // expected to miss.
    engine.Destroy(clone);
    engine.Frame(0.02f);
    EXPECT_LT(RayDownY({0, 10, 0}), -1e8f) << "gone";

    clone = engine.Instantiate(tpl);
    EXPECT_NEAR(RayDownY({0, 10, 0}), 3.0f, 1e-4f) << "the same mesh again";
    engine.Destroy(clone);
    engine.Frame(0.02f);

    // The edit is made while no collider in the world uses the mesh, so anything kept from the
    // earlier clones would be out of date.
    for (Vector3& p : ridge->positions) p.y += 2.0f;
    ++ridge->version;
    clone = engine.Instantiate(tpl);
    EXPECT_NEAR(RayDownY({0, 10, 0}), 5.0f, 1e-4f) << "edited while no piece was out";
    RaycastHit hit;
    // The crest alone would not show that the sides moved too. At x = -2 the ridge was 1.5 high,
    // and raised by 2 it is met at 3.5.
    ASSERT_TRUE(Physics::Raycast({-2, 10, 0}, vec3::down, hit));
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4f) << "on the edited slope";
}

// The wave collider grows from flat to full height while the game scales its transform's y.
TEST_F(QueryTest, MeshColliderFollowsItsScaleFromZero) {
    GameObject* wave = StaticMesh(engine, "wave", Ridge(), {0, 1, 20});
    // A zero scale squeezes all heights into one plane at the wave's own y of 1.
    wave->transform()->SetLocalScale({1, 0, 1});
    engine.Frame(0.02f);
    EXPECT_NEAR(RayDownY({0, 10, 20}), 1.0f, 0.01f) << "a zero scale lies flat";

    // Something resting on the flattened wave survives its growth.
    GameObject* g = engine.CreateObject("boat");
    g->transform()->SetPosition({0, 2, 20});
    g->AddComponent<CapsuleCollider>()->direction = 2;
    // With its rotation frozen the capsule cannot roll or tip, so its centre rests exactly its
    // radius of 0.5 above the crest.
    g->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
    // The wave rises a little every frame, as the track piece drives it.
    float h = 0.0f;
    for (float target : {0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(target);
        while (h < target) {
            // The crest rises 3 * 0.01 = 0.03 in a frame, little compared with the capsule's
            // radius. Taking the smaller value makes h end on the target itself instead of
            // overshooting it, which the sums below need.
            h = std::min(target, h + 0.01f);
            wave->transform()->SetLocalScale({1, h, 1});
            engine.Frame(0.02f);
        }
        // The growth has stopped; these steps let the boat come to rest before its height is read.
        Steps(engine, 20);
        // The boat lies around z = 20 and reaches from 19 to 21, so the rays at z = 18 and 15 meet
        // the wave and not the boat. At h = 0.5 the crest is at 1 + 3 * 0.5 = 2.5.
        EXPECT_NEAR(RayDownY({0.5f, 10, 18}), 1.0f + 3.0f * h, 1e-3f);
        EXPECT_NEAR(g->transform()->position().y, 1.0f + 3.0f * h + 0.5f, 0.05f) << "lifted by the wave";
        RaycastHit slope;
        ASSERT_TRUE(Physics::Raycast({-2, 10, 15}, vec3::down, slope));
        EXPECT_NEAR(slope.point.y, 1.0f + 1.5f * h, 1e-3f);
        // The side rises 3h over a run of 2, so its normal points along (-3h, 2). Scaling a normal
        // as if it were a point would give a different direction, which the check would catch.
        Vector3 n = Normalized({-3.0f * h, 2.0f, 0.0f});
        EXPECT_NEAR(slope.normal.x, n.x, 1e-4f) << "normal of the scaled slope";
        EXPECT_NEAR(slope.normal.y, n.y, 1e-4f);
    }
    wave->transform()->SetLocalScale({1, 0, 1});
    Steps(engine, 2);
    EXPECT_NEAR(RayDownY({0, 10, 15}), 1.0f, 0.01f);

    // A negative scale reverses the winding of the triangles, yet the normal must still point up
    // and outward. The height is 1 + 1.5 * 0.5 = 1.75, and (-1.5, 2) has length 2.5, so the
    // expected x is -0.6.
    wave->transform()->SetLocalScale({-1, 0.5f, 1});  // mirrored
    Steps(engine, 1);
    RaycastHit mirrored;
    ASSERT_TRUE(Physics::Raycast({-2, 10, 15}, vec3::down, mirrored));
    EXPECT_NEAR(mirrored.point.y, 1.75f, 1e-3f);
    EXPECT_NEAR(mirrored.normal.x, Normalized({-1.5f, 2.0f, 0.0f}).x, 1e-4f);
}

TEST_F(QueryTest, SwitchedOffObjectsLeaveTheWorldAndComeBack) {
    GameObject* piece = StaticBox(engine, "piece", {0, 0, 0}, {4, 1, 4});
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, vec3::down));
    piece->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, vec3::down)) << "gone at once";
    // The move happens while the piece is out of the world. On its return it must be found at x =
    // 10 and not where it left.
    piece->transform()->SetPosition({10, 0, 0});
    piece->SetActive(true);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, vec3::down));
    EXPECT_TRUE(Physics::Raycast({10, 5, 0}, vec3::down)) << "back at its current pose";

    // Here the object stays active and the collider alone is switched, which has to work at once
    // in both directions as well.
    piece->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({10, 5, 0}, vec3::down));
    piece->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({10, 5, 0}, vec3::down));

    GameObject* tpl = engine.CreateTemplate("ramp");
    tpl->AddComponent<BoxCollider>()->size = {4, 1, 4};
    tpl->transform()->SetPosition({-10, 0, 0});
    // The steps give the template a chance to slip into the world before the miss is checked. Its
    // clone then appears at the template's position.
    Steps(engine, 2);
    EXPECT_FALSE(Physics::Raycast({-10, 5, 0}, vec3::down)) << "templates never enter the world";
    GameObject* clone = engine.Instantiate(tpl);
    EXPECT_TRUE(Physics::Raycast({-10, 5, 0}, vec3::down));
    engine.Destroy(clone);
    engine.Frame(0.02f);
    EXPECT_FALSE(Physics::Raycast({-10, 5, 0}, vec3::down)) << "destroyed";

    // A static collider moved by code: seen from the next step, or at once after SyncTransforms.
    piece->transform()->SetPosition({20, 0, 0});
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({20, 5, 0}, vec3::down));
}

// A scene reload rebuilds the physics world; objects kept across it come back in it.
TEST_F(QueryTest, SceneReloadKeepsSurvivorsInTheWorld) {
    // The function runs on each load and makes a new piece each time, so the piece met after the
    // second load is not the first one.
    engine.RegisterScene("race", [](Engine& e) { StaticBox(e, "piece", {0, 0, 0}, {4, 1, 4}); });
    engine.LoadSceneNow("race");
    GameObject* dock = StaticBox(engine, "dock", {10, 0, 0}, {4, 1, 4});
    dock->dontDestroyOnLoad = true;
    Rigidbody* crate = Ball(engine, "crate", {10, 3, 0});
    crate->gameObject()->dontDestroyOnLoad = true;
    // The crate is in mid-fall at the time of the reload, so it has to carry on falling in the
    // rebuilt world.
    Steps(engine, 5);
    engine.LoadSceneNow("race");
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, vec3::down)) << "the new scene's piece";
    RaycastHit top;
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, vec3::down, top));
    EXPECT_EQ(top.rigidbody.get(), crate) << "the kept crate";
    Steps(engine, 100);
    // The dock's top is at 0.5 and the ball's radius is 0.5, so the ball comes to rest with its
    // centre at 1.0.
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.02f) << "landed on the kept dock";
    // The two are the kept dock and the new piece. A third would mean that the first piece had
    // stayed behind.
    EXPECT_EQ(engine.GetSystem<PhysicsWorld>()->stats().staticColliders, 2);
}

// Casts in a batch share the first cast's look at bodies moved by code; switching objects off
// is still seen, and once the batch closes every move is seen again.
TEST_F(QueryTest, QueryBatchSharesOneSyncButSeesSwitchedOffObjects) {
    Rigidbody* ball = Ball(engine, "ball", {0, 3, 0});
    ball->isKinematic = true;
    GameObject* box = StaticBox(engine, "box", {5, 0, 0}, {2, 1, 2});
    Steps(engine, 1);
    EXPECT_NEAR(RayDownY({0, 10, 0}), 3.5f, 1e-4f);
    {
        // The batch is open for as long as this object lives, so the inner block decides where it
        // ends.
        Physics::QueryBatch batch;
        EXPECT_NEAR(RayDownY({0, 10, 0}), 3.5f, 1e-4f);
        EXPECT_NEAR(RayDownY({5, 10, 0}), 0.5f, 1e-4f);
        box->SetActive(false);
        // The miss value is compared exactly, as no arithmetic is involved in it.
        EXPECT_EQ(RayDownY({5, 10, 0}), -1e9f) << "switched off inside the batch";
        // The ball is moved after the batch has already looked at the bodies, and no cast follows
        // inside the block. The next cast comes after the close and must find the top at 6 + 0.5.
        ball->transform()->SetPosition({0, 6, 0});
    }
    EXPECT_NEAR(RayDownY({0, 10, 0}), 6.5f, 1e-4f) << "the move is seen once the batch is closed";
    {
        // The inner batch is destroyed first, then the outer one. Had the count of open batches
        // not come back to none, the move below would go unseen.
        Physics::QueryBatch outer;
        Physics::QueryBatch inner;
        EXPECT_NEAR(RayDownY({0, 10, 0}), 6.5f, 1e-4f);
    }
    ball->transform()->SetPosition({0, 2, 0});
    EXPECT_NEAR(RayDownY({0, 10, 0}), 2.5f, 1e-4f) << "nested batches close together";
}

// Between two casts a body at rest is passed over; each of these moves must still reach the
// second cast. A kinematic crate (1 high) with a lid (a child collider, 1 high) 3 along x.
TEST(CastSync, EveryWayABodyMovesBetweenTwoCastsIsSeenByTheSecond) {
    // One way to move the body or a part of it, with the heights expected right after it and no
    // step in between.
    struct Move {
        const char* what;
        std::function<void(GameObject* holder, GameObject* crate, GameObject* lid)> apply;
        float crateTop, lidTop;  // seen by rays down at x = 0 and x = 3
    };
    // Both tops start at 2.5. Raising the holder by 1 gives 3.5; scaling a box 3 times around y =
    // 2 gives 2 + 1.5 = 3.5; and a parent at y = 3 with the local height of 2 kept gives 5 + 0.5 =
    // 5.5.
    const Move moves[] = {
        {"the holder above the body moved",
         [](GameObject* h, GameObject*, GameObject*) {
             h->transform()->SetPosition({0, 1, 0});
         },
         3.5f, 3.5f},
        {"the body scaled up",
         [](GameObject*, GameObject* c, GameObject*) {
             c->transform()->SetLocalScale({1, 3, 1});
         },
         3.5f, 3.5f},
        {"the body told to travel",
         [](GameObject*, GameObject* c, GameObject*) {
             // The kinematic crate is asked to go to y = 5, and the cast that follows already
             // expects it there, before a step has carried out the move.
             c->GetComponent<Rigidbody>()->MovePosition({0, 5, 0});
         },
         5.5f, 5.5f},
        {"the body put under another parent",
         [](GameObject*, GameObject* c, GameObject*) {
             GameObject* raft = c->engine()->CreateObject("raft");
             raft->transform()->SetPosition({0, 3, 0});
             c->transform()->SetParent(raft->transform(), false);
         },
         5.5f, 5.5f},
        {"the lid scaled up",
         [](GameObject*, GameObject*, GameObject* l) {
             l->transform()->SetLocalScale({1, 3, 1});
         },
         2.5f, 3.5f},
        {"the lid's own child moved",
         [](GameObject*, GameObject*, GameObject* l) {
             // Child 0 of the lid is the knob. Raised by 2 it is met at 2 + 2 + 0.5 = 4.5, while
             // the crate's own top stays at 2.5.
             l->transform()->GetChild(0)->SetLocalPosition({0, 2, 0});
         },
         2.5f, 4.5f},
    };
    for (const Move& m : moves) {
        Engine e;
        GameObject* holder = e.CreateObject("holder");
        GameObject* crate = e.CreateObject("crate");
        crate->transform()->SetParent(holder->transform(), false);
        crate->transform()->SetLocalPosition({0, 2, 0});
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* lid = e.CreateObject("lid");
        lid->transform()->SetParent(crate->transform(), false);
        lid->transform()->SetLocalPosition({3, 0, 0});
        GameObject* knob = e.CreateObject("knob");
        knob->transform()->SetParent(lid->transform(), false);
        // The box met at x = 3 sits on the knob, two levels below the body, so a change to the lid
        // reaches that box only through the chain of parents.
        knob->AddComponent<BoxCollider>();
        Steps(e, 1);
        // These first casts are needed for more than the starting heights: they bring the queries
        // up to date with the body, so the next casts can pass it over unless the move is noticed.
        ASSERT_NEAR(RayDownY({0, 10, 0}), 2.5f, 1e-4f) << m.what;
        ASSERT_NEAR(RayDownY({3, 10, 0}), 2.5f, 1e-4f) << m.what;
        m.apply(holder, crate, lid);
        EXPECT_NEAR(RayDownY({0, 10, 0}), m.crateTop, 1e-4f) << m.what;
        EXPECT_NEAR(RayDownY({3, 10, 0}), m.lidTop, 1e-4f) << m.what;
    }
}

}  // namespace
