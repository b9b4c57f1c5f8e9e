/*
 * Runs the engine's own physics routines side by side with Bullet's and demands identical bits.
 * One test builds two equal scenes, sweeps a kinematic paddle through both and compares the raw
 * state of the bodies after each step. The other teleports bodies in two plain collision worlds
 * and compares the boxes the broadphase ends up holding. State is compared as bytes rather than
 * floats, so a difference in the last place, or in the sign of a zero, is a failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/detail/PhysicsInternal.h"

using namespace eng::physics_detail;

namespace {

// A ground box and a few bodies falling, spinning and sliding onto it, in either Bullet's own
// dynamics world or ours.
struct Scene {
    // Declaration order matters: members are destroyed in reverse, so the world goes before the
    // solver, broadphase, dispatcher and configuration it points to.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape groundShape{btVector3(20, 1, 20)};
    btSphereShape ball{0.5f};
    btCapsuleShapeZ capsule{0.4f, 1.2f};
    btCollisionObject ground;
    btBoxShape paddleShape{btVector3(0.5f, 0.2f, 2)};
    std::unique_ptr<btRigidBody> paddle;  // kinematic, swept along x by Sweep
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Scene(bool ours, float damping, float motionThreshold) {
        // Both worlds get the same arguments and are held through Bullet's base type, so the rest
        // of the scene is built and driven the same way for either.
        if (ours) world = std::make_unique<StepWorld>(&dispatcher, &broadphase, &solver, &config);
        else world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        ground.setCollisionShape(&groundShape);
        // The box has a half height of 1, so a centre at y = -1 puts its top face at y = 0.
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        world->addCollisionObject(&ground);
        const struct {
            btCollisionShape* shape;
            btVector3 at, v, w;
        } starts[] = {
            {&ball, {0, 2, 0}, {1, 0, 0}, {0, 3, 0}},
            {&capsule, {0.3f, 4, 0.2f}, {0, -2, 1}, {1, 0, 2}},
            {&ball, {-2, 1, 1}, {0, -40, 0}, {0, 0, 0}},  // fast enough to sweep ahead
        };
        for (const auto& s : starts) {
            btVector3 inertia;
            s.shape->calculateLocalInertia(1.0f, inertia);
            // With a null motion state the body takes its first pose from m_startWorldTransform,
            // so the origin must be set before the body is constructed.
            btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, s.shape, inertia);
            ci.m_startWorldTransform.setOrigin(s.at);
            ci.m_linearDamping = damping;
            ci.m_angularDamping = damping * 0.5f;
            auto body = std::make_unique<btRigidBody>(ci);
            body->setLinearVelocity(s.v);
            body->setAngularVelocity(s.w);
            // A threshold of zero turns Bullet's continuous collision off. With 0.05, the ball
            // falling at 40 covers 40 * 0.02 = 0.8 in a step and is swept, while the ball sliding
            // at 1 covers about 0.02 in its first step and is not.
            body->setCcdMotionThreshold(motionThreshold);
            body->setCcdSweptSphereRadius(0.3f);
            world->addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        btRigidBody::btRigidBodyConstructionInfo pci(0.0f, nullptr, &paddleShape);
        pci.m_startWorldTransform.setOrigin(btVector3(-3, 0.2f, 0));
        paddle = std::make_unique<btRigidBody>(pci);
        // Kinematic as WorldImpl makes it: not static as well, as a mass of zero would have it.
        paddle->setCollisionFlags((paddle->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet passes over sleeping bodies when it works out kinematic velocities, so the paddle
        // must stay awake.
        paddle->setActivationState(DISABLE_DEACTIVATION);
        // The flags have to be final here: addRigidBody reads them to pick the collision filter
        // and to decide whether the body joins the non-static ones.
        world->addRigidBody(paddle.get());
    }
    // Moves the paddle on to step i; Bullet finds its velocity from the move.
    void Sweep(int i) {
        btTransform xf = paddle->getWorldTransform();
        // Worked out from i rather than added to the last position, so rounding does not build up.
        // Step 0 leaves the paddle where it began; after that, 0.1 per step of 0.02 s makes a
        // speed of 5.
        xf.setOrigin(btVector3(-3.0f + 0.1f * static_cast<float>(i), 0.2f, 0));
        paddle->setWorldTransform(xf);
    }
    ~Scene() {
        // The world keeps raw pointers and outlives the bodies, so they must be taken out before
        // the members are destroyed.
        world->removeRigidBody(paddle.get());
        for (auto& b : bodies) world->removeRigidBody(b.get());
        world->removeCollisionObject(&ground);
    }

    std::vector<const btRigidBody*> All() const {
        std::vector<const btRigidBody*> out{paddle.get()};
        for (auto& b : bodies) out.push_back(b.get());
        return out;
    }
    // Poses and velocities of every body, as raw bytes.
    std::vector<unsigned char> State() const {
        std::vector<unsigned char> out;
        auto put = [&](const void* p, size_t n) {
            auto* c = static_cast<const unsigned char*>(p);
            out.insert(out.end(), c, c + n);
        };
        for (const btRigidBody* b : All()) {
            const btTransform& xf = b->getWorldTransform();
            // Three scalars, not sizeof(btVector3): the fourth is padding, and a stray value there
            // would fail the comparison. A body adds 3 + 9 + 3 + 3 + 1 = 19 scalars.
            put(&xf.getOrigin(), sizeof(btScalar) * 3);
            for (int r = 0; r < 3; ++r) put(&xf.getBasis()[r], sizeof(btScalar) * 3);
            put(&b->getLinearVelocity(), sizeof(btScalar) * 3);
            put(&b->getAngularVelocity(), sizeof(btScalar) * 3);
            const btScalar hit = b->getHitFraction();
            put(&hit, sizeof hit);
        }
        return out;
    }
};

struct StepCase {
    const char* what;
    float damping;
    float motionThreshold;
};

TEST(StepWorld, StepsEveryBodyToTheBitAsBulletsOwnWorld) {
    const StepCase cases[] = {
        {"no damping, no motion threshold (our bodies)", 0.0f, 0.0f},
        {"Bullet's damping", 0.3f, 0.0f},
        {"a motion threshold: predictive contacts", 0.0f, 0.05f},
        {"both", 0.2f, 0.05f},
    };
    for (const StepCase& c : cases) {
        Scene bullets(false, c.damping, c.motionThreshold);
        Scene ours(true, c.damping, c.motionThreshold);
        std::vector<unsigned char> start = ours.State();
        for (int i = 0; i < 90; ++i) {
            bullets.Sweep(i);
            ours.Sweep(i);
            // Zero substeps makes Bullet advance by exactly the given time in one step, without
            // accumulating or interpolating. The 90 steps cover 1.8 s; the ball starting at y = 2
            // has 1.5 to fall and lands after about 0.55 s, so contact is compared as well as free
            // fall.
            bullets.world->stepSimulation(0.02f, 0, 0.02f);
            ours.world->stepSimulation(0.02f, 0, 0.02f);
            // Stops at the first step that differs, since an error carries into the later ones and
            // would hide where the worlds parted.
            ASSERT_EQ(ours.State(), bullets.State()) << c.what << ", step " << i;
        }
        EXPECT_NE(ours.State(), start) << c.what << ": the bodies moved";
    }
}

// A compound body's box after a teleport, taken once by UpdateTeleportedAabb and twice (world and
// interpolation pose) by Bullet's updateSingleAabb: the broadphase must get the same bits.
struct TeleportScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape hull{btVector3(0.6f, 0.3f, 1.7f)};
    btSphereShape bump{0.45f};
    // Its box is 2e7 along each side, a squared diagonal of 1.2e15, which is over the 1e12 at
    // which Bullet refuses a box.
    btSphereShape huge{1e7f};
    btCompoundShape compound;
    std::unique_ptr<btRigidBody> body, giant;

    TeleportScene() {
        compound.addChildShape(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.1f, 0.2f, -0.4f)),
                               &hull);
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 1.3f)), &bump);
        btRigidBody::btRigidBodyConstructionInfo ci(2.0f, nullptr, &compound, btVector3(1, 1, 1));
        body = std::make_unique<btRigidBody>(ci);
        world.addCollisionObject(body.get());
        // The mass must not be zero: Bullet exempts static bodies from the size limit, so the
        // giant would be accepted.
        btRigidBody::btRigidBodyConstructionInfo gi(1.0f, nullptr, &huge, btVector3(1, 1, 1));
        giant = std::make_unique<btRigidBody>(gi);
        world.addCollisionObject(giant.get());
    }
    ~TeleportScene() {
        world.removeCollisionObject(giant.get());
        world.removeCollisionObject(body.get());
    }
    // Reads the box from the broadphase proxy rather than the shape, so it shows what was really
    // handed over: the minimum corner, then the maximum.
    static std::vector<unsigned char> Box(const btCollisionObject* o) {
        const btBroadphaseProxy* h = o->getBroadphaseHandle();
        std::vector<unsigned char> out(6 * sizeof(btScalar));
        for (int i = 0; i < 3; ++i) {
            std::memcpy(&out[i * sizeof(btScalar)], &h->m_aabbMin[i], sizeof(btScalar));
            std::memcpy(&out[(3 + i) * sizeof(btScalar)], &h->m_aabbMax[i], sizeof(btScalar));
        }
        return out;
    }
};

TEST(StepWorld, ATeleportedBodysBoxIsBulletsOwnToTheBit) {
    const struct {
        const char* what;
        btQuaternion rot;
        btVector3 at;
        bool kinematic;
    } poses[] = {
        {"upright", btQuaternion::getIdentity(), btVector3(3, 1, -2), false},
        {"turned and tilted", btQuaternion(btVector3(0.3f, 1, 0.2f).normalized(), 2.1f),
         btVector3(-41.3f, 0.37f, 815.9f), false},
        {"rolled over, far out", btQuaternion(btVector3(0, 0, 1), 3.0f), btVector3(1234.5f, -7.25f, 98765.4f), false},
        {"kinematic", btQuaternion(btVector3(1, 0, 0), 0.7f), btVector3(0, -0.0f, 5), true},
    };
    for (const auto& p : poses) {
        // New scenes for each pose, because the kinematic flag and DISABLE_SIMULATION would stay
        // on the bodies.
        TeleportScene bullets, ours;
        for (TeleportScene* s : {&bullets, &ours}) {
            if (p.kinematic)
                s->body->setCollisionFlags(s->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            for (btRigidBody* b : {s->body.get(), s->giant.get()}) {
                b->setWorldTransform(btTransform(p.rot, p.at));
                // Bullet's box for a dynamic body covers both poses. Left at the old one, the
                // interpolation pose would stretch the box back to the origin.
                b->setInterpolationWorldTransform(b->getWorldTransform());
            }
        }
        bullets.world.updateSingleAabb(bullets.body.get());
        bullets.world.updateSingleAabb(bullets.giant.get());
        UpdateTeleportedAabb(&ours.world, ours.body.get());
        UpdateTeleportedAabb(&ours.world, ours.giant.get());
        EXPECT_EQ(TeleportScene::Box(ours.body.get()), TeleportScene::Box(bullets.body.get())) << p.what;
        // A new scene still has the box of the starting pose, so this catches an update that did
        // nothing on either side.
        EXPECT_NE(TeleportScene::Box(ours.body.get()), TeleportScene::Box(TeleportScene().body.get())) << p.what;
        // An oversized box is refused: the body is taken out of the simulation, its box left alone.
        EXPECT_EQ(ours.giant->getActivationState(), DISABLE_SIMULATION) << p.what;
        EXPECT_EQ(TeleportScene::Box(ours.giant.get()), TeleportScene::Box(bullets.giant.get())) << p.what;
    }
}

}  // namespace
