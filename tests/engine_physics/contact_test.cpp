/*
 * Plays small scenes through the engine and checks which contact and trigger messages arrive and
 * where the bodies end up. A ContactLog on an object collects the hits and triggers sent to it;
 * each test places objects, steps the engine, then reads the logs and positions. Most scenes are
 * laid out so that the resting height alone tells which surface carried the body. The later checks
 * in a test build on the state the earlier steps left, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsTestUtil.h"
#include "engine/physics/PhysicsWorld.h"

using namespace eng;
using namespace phys_test;

namespace {

// gtest builds a new fixture for each test, so each one starts with an Engine of its own.
class ContactTest : public ::testing::Test {
protected:
    Engine engine;
};

// A ball dropped on a static box: one event on each side, seen from each side.
TEST_F(ContactTest, OneEventPerNewContactWithTheImpactVelocity) {
    // One unit thick and centred at -0.5, the floor has its top at y = 0. The ball's centre starts
    // at 5.5 and falls 5 before it touches.
    GameObject* floor = StaticBox(engine, "floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* floorLog = floor->AddComponent<ContactLog>();
    Rigidbody* ball = Ball(engine, "ball", {0, 5.5f, 0});
    auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();

    float fallSpeed = 0.0f;
    // The speed is read before each frame because the frame that reports the hit also changes the
    // velocity. When the loop ends, fallSpeed is the speed just ahead of the impact. The fall
    // takes about one second, some 50 frames; the limit of 200 keeps a missing event from looping
    // forever.
    for (int i = 0; i < 200 && ballLog->hits.empty(); ++i) {
        fallSpeed = -ball->velocity().y;
        engine.Frame(0.02f);
    }
    ASSERT_EQ(ballLog->hits.size(), 1u);
    ASSERT_EQ(floorLog->hits.size(), 1u);
    // sqrt(2 * 9.81 * 5) is about 9.9. One frame adds about 0.2 to the speed, so the margin of 0.5
    // covers the frame in which the landing happens to fall.
    EXPECT_NEAR(fallSpeed, std::sqrt(2.0f * 9.81f * 5.0f), 0.5f);

    const Collision& seenByBall = ballLog->hits[0];
    EXPECT_EQ(seenByBall.collider.get(), floor->GetComponent<BoxCollider>());
    // The floor has a collider but no Rigidbody, so the ball's side of the event carries a null
    // body.
    EXPECT_EQ(seenByBall.rigidbody.get(), nullptr);
    EXPECT_EQ(seenByBall.gameObject.get(), floor);
    EXPECT_NEAR(seenByBall.relativeVelocity.y, fallSpeed, 0.25f) << "the floor comes up at the ball";
    EXPECT_NEAR(seenByBall.relativeVelocity.x, 0.0f, 1e-4f);
    ASSERT_GE(seenByBall.contactCount(), 1);
    EXPECT_NEAR(seenByBall.GetContact(0).normal.y, 1.0f, 1e-3f) << "normal points at the receiver";
    EXPECT_NEAR(seenByBall.GetContact(0).point.y, 0.0f, 0.05f);
    EXPECT_LT(seenByBall.GetContact(0).separation, 0.011f);
    EXPECT_EQ(seenByBall.GetContact(0).thisCollider.get(), ball->GetComponent<SphereCollider>());

    const Collision& seenByFloor = floorLog->hits[0];
    EXPECT_EQ(seenByFloor.rigidbody.get(), ball);
    EXPECT_EQ(seenByFloor.gameObject.get(), ball->gameObject());
    // Both sides describe one contact, so velocity and normal differ in sign only.
    EXPECT_NEAR(seenByFloor.relativeVelocity.y, -seenByBall.relativeVelocity.y, 1e-5f);
    EXPECT_NEAR(seenByFloor.GetContact(0).normal.y, -1.0f, 1e-3f);

    Steps(engine, 100);  // bounces settle, resting contact persists: no new events
    EXPECT_EQ(ballLog->hits.size(), 1u);
    EXPECT_EQ(floorLog->hits.size(), 1u);

    ball->SetPosition({0, 3, 0});  // lift it clear: the next landing is a new contact
    Steps(engine, 60);
    EXPECT_EQ(ballLog->hits.size(), 2u);
}

// More resting pairs than the world keeps ready: every ball still lands and stays on the floor.
TEST_F(ContactTest, HundredsOfRestingPairsAllHold) {
    // The balls stand 2 apart from -19 to 19 and come to rest at 0.4, too far from each other to
    // touch. That leaves the 20 * 20 = 400 pairs with the floor. The start heights run from 1.0 to
    // 1.4, so the landings are spread over several steps.
    StaticBox(engine, "floor", {0, -0.5f, 0}, {60, 1, 60});
    std::vector<Rigidbody*> balls;
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z)
            balls.push_back(Ball(engine, "ball", {x * 2.0f - 19.0f, 1.0f + 0.1f * ((x + z) % 5), z * 2.0f - 19.0f}, 0.4f));
    Steps(engine, 120);
    EXPECT_EQ(engine.GetSystem<PhysicsWorld>()->stats().manifolds, 400) << "one pair per ball, more than the pools hold";
    // A ball that sank, was still falling or kept bouncing fails the height or the speed limit and
    // is not counted.
    int resting = 0;
    for (Rigidbody* b : balls)
        if (std::fabs(b->position().y - 0.4f) < 0.02f && Magnitude(b->velocity()) < 0.05f) ++resting;
    EXPECT_EQ(resting, 400);
}

// Messages go to the rigid body's object and to the object of the collider that touched.
TEST_F(ContactTest, ChildColliderContactsReachBothObjects) {
    StaticBox(engine, "floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* boat = engine.CreateObject("boat");
    boat->transform()->SetPosition({0, 2, 0});
    auto* rb = boat->AddComponent<Rigidbody>();
    auto* boatLog = boat->AddComponent<ContactLog>();
    GameObject* hull = engine.CreateObject("hull", boat->transform());
    // The hull's centre hangs 0.5 below the boat's and its box reaches another 0.5 down. With the
    // bottom on the floor at y = 0, the boat itself therefore stands at 1.0.
    hull->transform()->SetLocalPosition({0, -0.5f, 0});
    auto* hullBox = hull->AddComponent<BoxCollider>();
    auto* hullLog = hull->AddComponent<ContactLog>();
    Steps(engine, 80);
    ASSERT_EQ(boatLog->hits.size(), 1u);
    ASSERT_EQ(hullLog->hits.size(), 1u);
    // The log on the boat also names the hull's box, the collider that really touched, although
    // the boat has none of its own.
    EXPECT_EQ(boatLog->hits[0].contacts[0].thisCollider.get(), hullBox);
    EXPECT_NEAR(boat->transform()->position().y, 1.0f, 0.02f) << "hull bottom on the floor";
    EXPECT_EQ(hullBox->attachedRigidbody(), rb);
    Bounds b = hullBox->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 0.02f);
    EXPECT_NEAR(b.size().x, 1.0f, 1e-3f);
}

// Ignoring one collider of a body leaves the body's other colliders colliding.
TEST_F(ContactTest, IgnoringOneChildColliderKeepsTheOthers) {
    GameObject* floor = StaticBox(engine, "floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* boat = engine.CreateObject("boat");
    boat->transform()->SetPosition({0, 1, 0});
    auto* rb = boat->AddComponent<Rigidbody>();
    // Only the box at x = 1 carries the boat, so without frozen rotation the boat would tip over
    // to the unsupported side.
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    auto* log = boat->AddComponent<ContactLog>();
    auto side = [&](const char* name, float x) {
        GameObject* g = engine.CreateObject(name, boat->transform());
        g->transform()->SetLocalPosition({x, 0, 0});
        return g->AddComponent<BoxCollider>();
    };
    BoxCollider* left = side("left", -1);
    BoxCollider* right = side("right", 1);
    Physics::IgnoreCollision(left, floor->GetComponent<BoxCollider>());
    Steps(engine, 60);
    ASSERT_EQ(log->hits.size(), 1u);
    EXPECT_EQ(log->hits[0].contacts[0].thisCollider.get(), right);
    EXPECT_NEAR(boat->transform()->position().y, 0.5f, 0.02f) << "carried by the right box";
    // The right box is resting on the floor at this point, so the call has to end a contact that
    // already exists.
    Physics::IgnoreCollision(right, floor->GetComponent<BoxCollider>());
    Steps(engine, 30);
    EXPECT_LT(boat->transform()->position().y, -1.0f) << "nothing holds it any more";
}

// The gate fills y from -0.5 to 0.5 and the ball starts at 3, so ending below -3 means that it
// went all the way through. Each side logs the other's collider as a trigger, and the ball gets no
// collision event.
TEST_F(ContactTest, TriggersReportAndDoNotPush) {
    GameObject* gate = StaticBox(engine, "gate", {0, 0, 0}, {4, 1, 4});
    gate->GetComponent<BoxCollider>()->isTrigger = true;
    auto* gateLog = gate->AddComponent<ContactLog>();
    Rigidbody* ball = Ball(engine, "ball", {0, 3, 0});
    auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
    Steps(engine, 60);
    EXPECT_LT(ball->transform()->position().y, -3.0f) << "fell straight through";
    ASSERT_EQ(gateLog->triggers.size(), 1u);
    ASSERT_EQ(ballLog->triggers.size(), 1u);
    EXPECT_EQ(gateLog->triggers[0], ball->GetComponent<SphereCollider>());
    EXPECT_EQ(ballLog->triggers[0], gate->GetComponent<BoxCollider>());
    EXPECT_TRUE(ballLog->hits.empty());
}

// A wreck stops colliding with the water while it sinks and collides again after a reset.
TEST_F(ContactTest, IgnoredPairsPassThroughAndCollideAgainWhenSwitchedBack) {
    GameObject* water = StaticMesh(engine, "water", FlatQuad(20), {0, 0, 0});
    GameObject* rock = StaticBox(engine, "rock", {0, -10, 0}, {20, 1, 20});
    auto* waterMesh = water->GetComponent<MeshCollider>();
    GameObject* boat = engine.CreateObject("boat");
    boat->transform()->SetPosition({0, 2, 0});
    auto* hull = boat->AddComponent<CapsuleCollider>();
    // The capsule lies flat and its centre rests 0.5 above whatever carries it: at 0.5 on the
    // water, and at -9.0 on the rock, whose top is at -9.5.
    hull->direction = 2;
    auto* rb = boat->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    auto* log = boat->AddComponent<ContactLog>();
    Steps(engine, 60);
    ASSERT_NEAR(boat->transform()->position().y, 0.5f, 0.03f);
    ASSERT_EQ(log->hits.size(), 1u);

    Physics::IgnoreCollision(hull, waterMesh);  // while resting on it
    // Asked with the colliders the other way round, because an ignored pair has no order.
    EXPECT_TRUE(Physics::GetIgnoreCollision(waterMesh, hull));
    Steps(engine, 80);
    EXPECT_NEAR(boat->transform()->position().y, -9.0f, 0.03f) << "sank onto the rock below";
    ASSERT_EQ(log->hits.size(), 2u);
    EXPECT_EQ(log->hits[1].collider.get(), rock->GetComponent<BoxCollider>());
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, vec3::down)) << "rays still see an ignored collider";

    Physics::IgnoreCollision(hull, waterMesh, false);
    // The boat lies on the rock below the water, so it has to be lifted above the surface before
    // it can land there again.
    rb->SetPosition({0, 2, 0});
    rb->SetVelocity(vec3::zero);
    Steps(engine, 60);
    EXPECT_NEAR(boat->transform()->position().y, 0.5f, 0.03f);
    ASSERT_EQ(log->hits.size(), 3u);
    EXPECT_EQ(log->hits[2].collider.get(), waterMesh);

    // Whole layers.
    water->layer = 4;
    // Both layers change while the boat rests on the water, so the layer rule too must release a
    // contact that already exists.
    boat->layer = 9;
    Physics::IgnoreLayerCollision(4, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 4));
    Steps(engine, 80);
    EXPECT_NEAR(boat->transform()->position().y, -9.0f, 0.03f);
    Physics::IgnoreLayerCollision(4, 9, false);
    rb->SetPosition({0, 2, 0});
    Steps(engine, 60);
    EXPECT_NEAR(boat->transform()->position().y, 0.5f, 0.03f);
}

// The relative velocity is the other body's minus the receiver's own: a gets -3 - 5 = -8 and b
// gets 5 - (-3) = 8. Gravity is off, so both stay on the x axis until they meet.
TEST_F(ContactTest, BodiesBumpEachOtherWithOppositeRelativeVelocities) {
    Rigidbody* a = Ball(engine, "a", {-2, 0, 0});
    Rigidbody* b = Ball(engine, "b", {2, 0, 0});
    a->useGravity = b->useGravity = false;
    auto* la = a->gameObject()->AddComponent<ContactLog>();
    auto* lb = b->gameObject()->AddComponent<ContactLog>();
    a->SetVelocity({5, 0, 0});
    b->SetVelocity({-3, 0, 0});
    Steps(engine, 40);
    ASSERT_EQ(la->hits.size(), 1u);
    ASSERT_EQ(lb->hits.size(), 1u);
    EXPECT_NEAR(la->hits[0].relativeVelocity.x, -8.0f, 1e-4f);
    EXPECT_NEAR(lb->hits[0].relativeVelocity.x, 8.0f, 1e-4f);
    EXPECT_EQ(la->hits[0].rigidbody.get(), b);
    EXPECT_NEAR(la->hits[0].GetContact(0).normal.x, -1.0f, 1e-3f);
    // a is on the left, so the gap stops closing once a's x velocity is no greater than b's.
    EXPECT_LT(a->velocity().x, b->velocity().x + 1e-3f) << "they no longer approach";
}

}  // namespace
