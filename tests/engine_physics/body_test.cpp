/*
 * Checks how rigid bodies move, spin, sleep, take their shape from colliders and report bad input.
 * A test builds a small scene in its engine, changes a body through its Rigidbody or transform,
 * runs frames of 0.02 s and reads the result back. Frames of zero length are used where changes
 * should be taken in without time passing. The last test runs a whole scene several times and
 * compares the final poses bit by bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "PhysicsTestUtil.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"

using namespace eng;
using namespace phys_test;

namespace {

// GoogleTest makes a new fixture for each test, so every test gets an engine of its own and no
// bodies are left over from another.
class BodyTest : public ::testing::Test {
protected:
    Engine engine;
};

// Capsules of each axis dropped on a triangle mesh come to rest with their lowest point on it.
TEST_F(BodyTest, CapsuleComesToRestOnMesh) {
    StaticMesh(engine, "water", FlatQuad(20), {0, 0, 0});
    struct Case {
        int direction;
        float restY;  // radius 0.5, height 2: upright rests on its end cap, lying ones on their side
    };
    // Direction 1 stands the capsule along y, so its centre rests at half the height, 1.0. Along x
    // or z it lies on its side and the centre rests at the radius, 0.5.
    const Case cases[] = {{1, 1.0f}, {2, 0.5f}, {0, 0.5f}};
    float x = -6;
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases) {
        GameObject* g = engine.CreateObject("boat");
        g->transform()->SetPosition({x, 3, 0});
        auto* cap = g->AddComponent<CapsuleCollider>();
        cap->direction = c.direction;
        auto* rb = g->AddComponent<Rigidbody>();
        rb->mass = 2;
        rb->constraints = RigidbodyConstraints::FreezeRotation;  // stay upright / lying, as the boats do
        bodies.push_back(rb);
        x += 6;
    }
    // Three seconds are enough to fall from y = 3 and settle.
    Steps(engine, 150);
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bodies[i]->transform()->position().y, cases[i].restY, 0.03f);
        EXPECT_NEAR(bodies[i]->velocity().y, 0.0f, 0.05f);
        // The bodies start at x = -6, 0 and 6; on flat ground nothing may push them sideways, not
        // even the edge shared by the two triangles.
        EXPECT_NEAR(bodies[i]->transform()->position().x, -6.0f + 6.0f * static_cast<float>(i), 1e-3f);
    }
}

// Each mode changes the velocity of a 2 kg body by the expected amount in one step (no gravity).
TEST_F(BodyTest, ForceModesScaleByMassAsExpected) {
    struct Case {
        ForceMode mode;
        float expectedDv;  // for a push of 10 on 2 kg over one 0.02 s step
    };
    // In numbers the rows are 0.1, 0.2, 5 and 10. Only Force and Impulse divide by the mass, and
    // only Force and Acceleration multiply by the step time.
    const Case cases[] = {{ForceMode::Force, 10.0f / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 10.0f * 0.02f},
                          {ForceMode::Impulse, 10.0f / 2.0f},
                          {ForceMode::VelocityChange, 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = Ball(engine, "b", {0, 50, 0}, 0.5f, 2.0f);
        rb->useGravity = false;
        rb->AddForce({10, 0, 0}, c.mode);
        engine.Frame(0.02f);
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-5f);
        // No new push is given, so the speed must stay. A force left over from the first frame
        // would double 0.1 to 0.2.
        engine.Frame(0.02f);
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-5f) << "continuous forces last one step only";
        // The next ball appears at the same spot, so this one is destroyed and an empty frame is
        // run first; two overlapping balls would push each other.
        engine.Destroy(rb->gameObject());
        engine.Frame(0.0f);
    }
}

TEST_F(BodyTest, TorqueModesUseInertiaOrNot) {
    Rigidbody* rb = Ball(engine, "b", {0, 50, 0}, 0.5f, 2.0f);
    rb->useGravity = false;
    rb->maxAngularVelocity = 100;
    // A step of no length brings the body into the world without moving it, before its inertia is
    // read.
    engine.Frame(0.0f);
    float inertia = rb->inertiaTensor().y;
    EXPECT_NEAR(inertia, 0.4f * 2.0f * 0.25f, 1e-4f) << "solid sphere";
    rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
    // No frame runs in between, so the impulse must act on the spin at once: 1 / 0.2 = 5.
    EXPECT_NEAR(rb->angularVelocity().y, 1.0f / inertia, 1e-3f);
    // A velocity change leaves the inertia out and simply adds 1, giving 6 in all, well below the
    // limit of 100 set above.
    rb->AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->angularVelocity().y, 1.0f / inertia + 1.0f, 1e-3f);
}

// A torque spins a body by the inertia of its present pose, however it got there: turned by
// code and then moved (perhaps twice), or turned by the step and then moved. The same impulse
// spins it as it spins a body made at that pose.
TEST_F(BodyTest, MovedBodySpinsByTheInertiaOfItsPose) {
    // The three sides differ, so the inertia differs about each axis and a torque turned by an
    // outdated rotation gives another spin. Gravity and damping are off, so that nothing but the
    // torque changes the motion.
    auto plank = [&](const char* name, const Vector3& at, const Quaternion& turn) {
        GameObject* g = engine.CreateObject(name);
        g->transform()->SetPositionAndRotation(at, turn);
        g->AddComponent<BoxCollider>()->size = {4, 0.5f, 1};
        auto* rb = g->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->angularDrag = 0;
        rb->maxAngularVelocity = 100;
        return rb;
    };
    const Quaternion turn = Euler(20, 90, 0);
    const Vector3 there(30, 5, 0);
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, which lets them convert to this plain function
        // pointer; the engine, body and pose have to come in as arguments.
        void (*move)(Engine&, Rigidbody*, const Quaternion&, const Vector3&);
    };
    const Case cases[] = {
        {"turned, then moved",
         [](Engine&, Rigidbody* rb, const Quaternion& q, const Vector3& p) {
             rb->SetRotation(q);
             rb->SetPosition(p);
         }},
        {"turned, then moved twice",
         [](Engine&, Rigidbody* rb, const Quaternion& q, const Vector3& p) {
             rb->SetRotation(q);
             rb->SetPosition(p + Vector3(1, 0, 0));
             rb->SetPosition(p);
         }},
        {"turned by the step, then moved",
         [](Engine& e, Rigidbody* rb, const Quaternion&, const Vector3& p) {
             // The rotation now comes from the step itself and not from the given turn. The spin
             // is cleared afterwards, because the impulse below must start from rest.
             rb->SetAngularVelocity({1, 2, 3});
             e.Frame(0.02f);
             rb->SetAngularVelocity({0, 0, 0});
             rb->SetPosition(p);
             rb->SetPosition(p);
         }},
    };
    float z = 0;
    for (const Case& c : cases) {
        // Each case gets a lane of its own, 20 apart, so the planks of earlier cases can't touch
        // the new ones.
        z += 20;
        Rigidbody* moved = plank("moved", {0, 0, z}, IdentityQuat());
        engine.Frame(0.02f);  // in the world, at rest
        c.move(engine, moved, turn, there + Vector3(0, 0, z));
        // Takes the rotation the moved body really has, which in the last case is known only after
        // the step. It sits 10 higher so that the two don't touch, and no frame is run, so its
        // inertia must be ready straight away.
        Rigidbody* made = plank("made", there + Vector3(0, 10, z), moved->transform()->rotation());
        ASSERT_EQ(moved->angularVelocity(), Vector3(0.0f)) << c.what;
        moved->AddTorque({1, 0.5f, 2}, ForceMode::Impulse);
        made->AddTorque({1, 0.5f, 2}, ForceMode::Impulse);
        const Vector3 w = moved->angularVelocity(), expected = made->angularVelocity();
        // If neither body turned at all, the bit comparison below would pass without showing
        // anything.
        EXPECT_GT(Magnitude(w), 0.1f) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(w[i]), std::bit_cast<uint32_t>(expected[i])) << c.what;
    }
}

// v' = v * (1 - drag * dt) each step, and the same for the angular velocity, which is then capped.
TEST_F(BodyTest, DragAndAngularDragAreDampingRates) {
    Rigidbody* rb = Ball(engine, "b", {0, 50, 0});
    rb->useGravity = false;
    rb->drag = 1.52f;
    rb->angularDrag = 4.0f;
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 5, 0});
    engine.Frame(0.02f);
    // The factor is 1 - 1.52 * 0.02 = 0.9696, so 10 becomes 9.696. The spin keeps 1 - 4 * 0.02 =
    // 0.92 of itself, 4.6.
    EXPECT_FLOAT_EQ(rb->velocity().x, 10.0f * (1.0f - 1.52f * 0.02f));
    EXPECT_FLOAT_EQ(rb->angularVelocity().y, 5.0f * (1.0f - 4.0f * 0.02f));

    // Here 1 - 100 * 0.02 = -1, a factor that would turn the body back; it must be held at 0.
    rb->drag = 100.0f;  // more than one step can take: stops, never reverses
    engine.Frame(0.02f);
    EXPECT_EQ(rb->velocity().x, 0.0f);

    rb->angularDrag = 0.0f;
    // With damping off, only the speed limit can change the spin: 50 is cut to the default of 7,
    // and a limit of 60 then leaves it alone.
    rb->SetAngularVelocity({0, 50, 0});
    engine.Frame(0.02f);
    EXPECT_NEAR(Magnitude(rb->angularVelocity()), 7.0f, 1e-4f) << "default maxAngularVelocity";
    rb->maxAngularVelocity = 60;
    rb->SetAngularVelocity({0, 50, 0});
    engine.Frame(0.02f);
    EXPECT_NEAR(rb->angularVelocity().y, 50.0f, 1e-3f);
}

// 84 = position y + rotation x + rotation z frozen: a floating obstacle only turns about y and slides.
TEST_F(BodyTest, ConstraintMask84HoldsHeightAndTilt) {
    GameObject* g = engine.CreateObject("barrel");
    g->transform()->SetPosition({0, 2, 0});
    g->AddComponent<BoxCollider>()->size = {1, 2, 1};
    auto* rb = g->AddComponent<Rigidbody>();
    // The mask is a sum of single bits, 4 + 16 + 64, one for each frozen axis in the order given
    // above.
    rb->constraints = 84;
    rb->angularDrag = 0;
    for (int i = 0; i < 50; ++i) {
        // The torques act only about the two frozen axes, once as a lasting torque and once as an
        // impulse, so both ways in must respect the mask.
        rb->AddTorque({30, 0, 30});
        rb->AddTorque({5, 0, 5}, ForceMode::Impulse);
        rb->AddForce({1, 0, 0});
        engine.Frame(0.02f);
    }
    EXPECT_FLOAT_EQ(g->transform()->position().y, 2.0f) << "gravity does not pull a frozen height";
    EXPECT_EQ(rb->angularVelocity().x, 0.0f);
    EXPECT_EQ(rb->angularVelocity().z, 0.0f);
    EXPECT_NEAR(Dot(g->transform()->up(), vec3::up), 1.0f, 1e-6f);
    EXPECT_GT(g->transform()->position().x, 0.5f) << "x is free";

    // The same kind of impulse about the free axis must get through, while the upright direction
    // still holds.
    rb->AddTorque({0, 10, 0}, ForceMode::Impulse);
    engine.Frame(0.02f);
    EXPECT_GT(rb->angularVelocity().y, 1.0f) << "y rotation is free";
    EXPECT_NEAR(Dot(g->transform()->up(), vec3::up), 1.0f, 1e-6f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    GameObject* wall = engine.CreateObject("pusher");
    wall->transform()->SetPosition({-2, 1, 0});
    wall->AddComponent<BoxCollider>()->size = {1, 2, 4};
    auto* k = wall->AddComponent<Rigidbody>();
    k->isKinematic = true;
    StaticBox(engine, "floor", {0, -0.5f, 0}, {40, 1, 40});
    Rigidbody* ball = Ball(engine, "ball", {0, 0.5f, 0});
    // Lets the ball settle on the floor before the wall starts to move.
    Steps(engine, 10);
    for (int i = 0; i < 40; ++i) {
        // The wall is moved through its transform, by 0.05 each 0.02 s frame, which makes 2.5
        // units/s. Its front face starts at x = -1.5 and the ball's near side at -0.5, so they
        // meet after about 20 frames and the rest of the way is pushing.
        wall->transform()->SetPosition({-2.0f + 0.05f * static_cast<float>(i + 1), 1, 0});
        engine.Frame(0.02f);
    }
    EXPECT_FLOAT_EQ(wall->transform()->position().y, 1.0f) << "kinematic bodies ignore gravity";
    EXPECT_GT(ball->transform()->position().x, 0.3f) << "the moving kinematic box pushed the ball";
    EXPECT_NEAR(k->velocity().x, 2.5f, 0.01f) << "velocity follows from the motion";

    // The target is taken up by the next step, so one frame has to run before the transform is
    // read.
    k->MovePosition({5, 1, 0});
    engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(wall->transform()->position().x, 5.0f);
}

// Colliders on children join the body; switching one off rebuilds the shape and its centre of mass.
TEST_F(BodyTest, ChildCollidersFormTheBodyShape) {
    GameObject* g = engine.CreateObject("boat");
    g->transform()->SetPosition({0, 10, 0});
    g->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto* rb = g->AddComponent<Rigidbody>();
    rb->useGravity = false;
    GameObject* debris = engine.CreateObject("debris", g->transform());
    // The child box has the same size as the parent's and sits 2 to the side, so the common centre
    // of mass is halfway, at x = 1.
    debris->transform()->SetLocalPosition({2, 0, 0});
    debris->AddComponent<BoxCollider>()->size = {1, 1, 1};
    engine.Frame(0.0f);
    EXPECT_NEAR(rb->centerOfMass().x, 1.0f, 1e-5f) << "two equal boxes";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 20, 0}, vec3::down, hit));
    // The hit names the child's collider, yet its body and transform are those of the parent that
    // owns the Rigidbody.
    EXPECT_EQ(hit.collider.get(), debris->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody.get(), rb);
    EXPECT_EQ(hit.transform.get(), g->transform()) << "hits on a body report the body's transform";
    // The body sits at y = 10 and the box is 1 high, so its top is at 10.5.
    EXPECT_NEAR(hit.point.y, 10.5f, 1e-4f);

    // From here on the centre no longer follows the colliders, until ResetCenterOfMass lets it be
    // worked out from the shape again.
    rb->SetCenterOfMass({0, 0, 0});
    debris->SetActive(false);
    // No frame has run since the child was switched off, so the ray must already see the change.
    EXPECT_FALSE(Physics::Raycast({2, 20, 0}, vec3::down));
    EXPECT_EQ(rb->centerOfMass().x, 0.0f) << "an explicit centre stays";
    debris->SetActive(true);
    // Both boxes are active again, so the computed centre goes back to 1 and not to the 0 set by
    // hand.
    rb->ResetCenterOfMass();
    EXPECT_NEAR(rb->centerOfMass().x, 1.0f, 1e-5f);
    EXPECT_NEAR(g->transform()->position().x, 0.0f, 1e-6f) << "a new centre does not move the object";
    EXPECT_EQ(PhysicsWorld::Stats{}.bodies, 0);
    auto stats = engine.GetSystem<PhysicsWorld>()->stats();
    // Two colliders but one body: the child adds to the parent's body instead of getting its own.
    EXPECT_EQ(stats.bodies, 1);
    EXPECT_EQ(stats.bodyColliders, 2);
}

TEST_F(BodyTest, ReparentedCollidersChangeOwner) {
    GameObject* plank = StaticBox(engine, "plank", {0, 10, 0}, {2, 0.2f, 2});
    Rigidbody* boat = Ball(engine, "boat", {5, 10, 0});
    boat->useGravity = false;
    // The ray falls at x = 0, through the plank and well clear of the ball at x = 5. A static
    // collider has no body, so the lambda gives null for it, and for a miss too.
    auto ownerSeenByRay = [] {
        RaycastHit hit;
        return Physics::Raycast({0, 20, 0}, vec3::down, hit) ? hit.rigidbody.get() : nullptr;
    };
    EXPECT_EQ(ownerSeenByRay(), nullptr);
    // The plank has to keep its place in the world when its parent changes, or it would leave the
    // path of the ray.
    plank->transform()->SetParent(boat->transform(), true);
    engine.Frame(0.02f);
    EXPECT_EQ(ownerSeenByRay(), boat) << "joined the body";
    EXPECT_EQ(plank->GetComponent<BoxCollider>()->attachedRigidbody(), boat);
    plank->transform()->SetParent(nullptr, true);
    engine.Frame(0.02f);
    EXPECT_EQ(ownerSeenByRay(), nullptr) << "static again";
}

TEST_F(BodyTest, SwitchedOffBodyKeepsItsStateAndComesBackWhereItIs) {
    Rigidbody* rb = Ball(engine, "b", {0, 10, 0});
    // The ball must be falling already, so that a lost velocity would show.
    Steps(engine, 10);
    Vector3 v = rb->velocity();
    Vector3 p = rb->transform()->position();
    // While the object is off, frames must neither move the ball nor add gravity to its velocity.
    rb->gameObject()->SetActive(false);
    Steps(engine, 20);
    EXPECT_EQ(rb->transform()->position(), p);
    EXPECT_EQ(rb->velocity(), v);
    rb->gameObject()->SetActive(true);
    // The move comes after switching on and before the next step, which must start from the new
    // place and still use the old velocity.
    rb->transform()->SetPosition({3, 10, 0});
    engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(rb->transform()->position().x, 3.0f);
    EXPECT_LT(rb->velocity().y, v.y) << "still falling";
}

// A ball at 150 units/s against a 0.2 thick wall: a discrete step jumps over it, a swept one does not.
TEST_F(BodyTest, ContinuousDetectionStopsFastBodiesAtThinWalls) {
    struct Case {
        CollisionDetectionMode mode;
        bool detect;
        bool stopped;
    };
    // At 150 units/s a 0.02 s step covers 3 units, so the ball stands at x = 0, 3, 6. With a
    // radius of 0.25 it touches the wall around x = 5 at none of these. The last row shows that
    // sweeping does nothing when collisions are switched off.
    const Case cases[] = {{CollisionDetectionMode::Discrete, true, false},
                          {CollisionDetectionMode::Continuous, true, true},
                          {CollisionDetectionMode::Continuous, false, false}};
    float z = 0;
    for (const Case& c : cases) {
        // Mode and flag together give each row its own number in a failure message.
        SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.detect);
        StaticBox(engine, "wall", {5, 0, z}, {0.2f, 4, 2});
        Rigidbody* rb = Ball(engine, "bullet", {0, 0, z}, 0.25f);
        rb->useGravity = false;
        rb->collisionDetectionMode = c.mode;
        rb->detectCollisions = c.detect;
        rb->SetVelocity({150, 0, 0});
        Steps(engine, 5);
        EXPECT_EQ(rb->transform()->position().x < 5.0f, c.stopped) << rb->transform()->position().x;
        // The walls are 2 wide along z, so lanes 10 apart keep the cases from meeting.
        z += 10;
    }
}

TEST_F(BodyTest, SleepingBodiesStayUntilWokenOrTouched) {
    StaticBox(engine, "floor", {0, -0.5f, 0}, {40, 1, 40});
    Rigidbody* resting = Ball(engine, "resting", {0, 0.5f, 0});
    Steps(engine, 200);
    EXPECT_TRUE(resting->IsSleeping()) << "a body at rest falls asleep by itself";

    Rigidbody* hanging = Ball(engine, "hanging", {5, 5, 0});
    // Put to sleep in mid-air: gravity must not act on a sleeping body, so the height stays
    // exactly 5.
    hanging->Sleep();
    Steps(engine, 20);
    EXPECT_TRUE(hanging->IsSleeping());
    EXPECT_FLOAT_EQ(hanging->transform()->position().y, 5.0f);
    // The push is along z, so the loss of height below can come only from gravity acting again
    // once the body is awake.
    hanging->AddForce({0, 0, 1});
    Steps(engine, 5);
    EXPECT_FALSE(hanging->IsSleeping()) << "a force wakes it";
    EXPECT_LT(hanging->transform()->position().y, 5.0f);

    // The ball centres are 3 apart and the radii add up to 1, leaving a gap of 2. At 6 units/s
    // that takes about a third of a second, well inside the 40 frames.
    Rigidbody* striker = Ball(engine, "striker", {-3, 0.5f, 0});
    striker->SetVelocity({6, 0, 0});
    Steps(engine, 40);
    EXPECT_FALSE(resting->IsSleeping()) << "woken by the hit";
    EXPECT_GT(resting->transform()->position().x, 0.2f);
}

TEST_F(BodyTest, BadValuesAreRefusedWithALogLine) {
    // Capture has to start before the bad values are passed in, or their messages would be missed.
    Log::StartCapture();
    Rigidbody* rb = Ball(engine, "ball", {0, 10, 0});
    rb->SetVelocity({NAN, 0, 0});
    rb->AddForce({0, INFINITY, 0});
    rb->mass = -3;
    Steps(engine, 5);
    // The ball fell for five frames with an ordinary position, so neither the NaN nor the infinity
    // can have got into its state.
    Vector3 p = rb->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(Log::Contains("Rigidbody velocity on 'ball' got a value that is not a finite number"));
    EXPECT_TRUE(Log::Contains("Rigidbody on 'ball' has mass"));

    auto broken = std::make_shared<MeshData>();
    broken->name = "broken";
    broken->positions = {{0, 0, 0}, {1, 0, 0}};
    // The mesh has two points, so index 7 refers to nothing. It must be refused with a message and
    // give no surface.
    broken->indices = {0, 1, 7};
    StaticMesh(engine, "rock", broken, {0, 0, 0});
    // The ray starts at y = 5, below the ball still falling from 10, so only the mesh could be
    // hit.
    EXPECT_FALSE(Physics::Raycast({0.2f, 5, 0.0f}, vec3::down));
    EXPECT_TRUE(Log::Contains("Mesh 'broken' of the MeshCollider on 'rock' can't be used: index 7 is out of range"));
    Log::StopCapture();
}

// The same scripted run in two fresh engines, and again after a scene reload, is bit-identical.
TEST(BodyDeterminism, SameInputsGiveBitIdenticalResults) {
    // Registered as the scene's builder, so loading the scene makes the same objects in the same
    // order. That order matters: a solver that handles contacts in another order can round
    // differently.
    auto build = [](Engine& e) {
        StaticMesh(e, "water", FlatQuad(30), {0, 0, 0});
        StaticMesh(e, "wave", Ridge(), {0, 0, 8});
        StaticBox(e, "wall", {6, 1, 0}, {1, 2, 30});
        for (int i = 0; i < 6; ++i) {
            GameObject* g = e.CreateObject("boat" + std::to_string(i));
            g->transform()->SetPosition({-4.0f + 1.5f * static_cast<float>(i), 2.0f + 0.3f * static_cast<float>(i), 0});
            g->AddComponent<CapsuleCollider>()->direction = 2;
            auto* rb = g->AddComponent<Rigidbody>();
            rb->drag = 0.5f;
        }
    };
    auto run = [](Engine& e) {
        std::vector<uint32_t> bits;
        // The bodies are looked up anew in each run, since pointers from before a reload belong to
        // the previous scene.
        auto bodies = e.FindObjectsOfType<Rigidbody>();
        for (int f = 0; f < 200; ++f) {
            for (size_t i = 0; i < bodies.size(); ++i) {
                // The push depends only on the frame and the body's index, so every run gets the
                // same input. Body i also gets a kick at frames i, i + 37, i + 74 and so on, which
                // tips the boats at different times.
                bodies[i]->AddForce({3.0f * std::sin(0.1f * static_cast<float>(f + static_cast<int>(i))), 0, 20});
                if (f % 37 == static_cast<int>(i)) bodies[i]->AddTorque({-30, 0, 0}, ForceMode::Impulse);
            }
            e.Frame(0.02f);
        }
        for (Rigidbody* rb : bodies) {
            Vector3 p = rb->transform()->position();
            Quaternion q = rb->transform()->rotation();
            // Positions and rotations are kept as raw bits, so even the sign of a zero counts as a
            // difference.
            for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) bits.push_back(std::bit_cast<uint32_t>(v));
        }
        return bits;
    };
    std::vector<uint32_t> first, second, third;
    {
        // The braces end this engine's life before the second one is made, so the two never exist
        // together.
        Engine e;
        e.RegisterScene("s", build);
        e.LoadSceneNow("s");
        first = run(e);
        // The reload uses a world that has already run once. Anything left from the first run,
        // such as a cached contact, would show up as a different result.
        e.LoadSceneNow("s");
        third = run(e);
    }
    {
        Engine e;
        e.RegisterScene("s", build);
        e.LoadSceneNow("s");
        second = run(e);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
}

}  // namespace
