#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/detail/PhysicsInternal.h"

using namespace eng::physics_detail;

namespace {

// A right triangle in the plane y = 0 with its long edge on x + z = 2.
const btVector3 kTriangle[3] = {btVector3(0, 0, 0), btVector3(2, 0, 0), btVector3(0, 0, 2)};

struct ProbeCase {
    const char* what;
    btVector3 a, b;
    btScalar reach;
    bool mayTouch;
};

TEST(MeshProbe, KeepsEveryTriangleWithinReachAndDropsSeparatedOnes) {
    const ProbeCase cases[] = {
        {"above the face, 1 up", {0.5f, 1, 0.5f}, {0.6f, 1, 0.4f}, 0.9f, false},
        {"above the face, 1 up, reach 1.01", {0.5f, 1, 0.5f}, {0.6f, 1, 0.4f}, 1.01f, true},
        {"below the face", {0.5f, -1, 0.5f}, {0.2f, -1.2f, 0.2f}, 0.9f, false},
        {"through the face", {0.5f, -1, 0.5f}, {0.5f, 1, 0.5f}, 0.01f, true},
        {"in the plane past the long edge (0.707 away)", {1.5f, 0, 1.5f}, {1.6f, 0, 1.4f}, 0.6f, false},
        {"in the plane past the long edge, reach 0.75", {1.5f, 0, 1.5f}, {1.6f, 0, 1.4f}, 0.75f, true},
        {"along the long edge, 0.3 above it", {-1, 0.3f, 3}, {3, 0.3f, -1}, 0.35f, true},
        {"along the long edge, 0.3 above it, reach 0.25", {-1, 0.3f, 3}, {3, 0.3f, -1}, 0.25f, false},
        {"past a short edge, ends far on both sides", {-0.5f, 0, -5}, {-0.5f, 0, 5}, 0.55f, true},
        {"past a short edge, reach 0.45", {-0.5f, 0, -5}, {-0.5f, 0, 5}, 0.45f, false},
    };
    for (const ProbeCase& c : cases) {
        MeshProbe p;
        p.a = c.a;
        p.b = c.b;
        p.reach = c.reach;
        EXPECT_EQ(ProbeMayTouch(p, kTriangle), c.mayTouch) << c.what;
        std::swap(p.a, p.b);
        EXPECT_EQ(ProbeMayTouch(p, kTriangle), c.mayTouch) << c.what << " (ends swapped)";
    }
    // A triangle without area has no planes to tell with: it always goes on to Bullet.
    const btVector3 line[3] = {btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(2, 0, 0)};
    MeshProbe far;
    far.a = far.b = btVector3(0, 50, 0);
    far.reach = 0.1f;
    EXPECT_TRUE(ProbeMayTouch(far, line));
}

// A bumpy grid, fine enough that a capsule's box covers many cells it never reaches.
struct Grid {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    Grid() {
        const int n = 24;
        const float cell = 0.5f;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                float h = 0.3f * std::sin(0.7f * static_cast<float>(x)) * std::cos(0.5f * static_cast<float>(z));
                vertices.insert(vertices.end(), {static_cast<float>(x) * cell - 6.0f, h, static_cast<float>(z) * cell - 6.0f});
            }
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                int i = z * (n + 1) + x;
                indices.insert(indices.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
            }
        array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                             3 * static_cast<int>(sizeof(int)),
                                                             static_cast<int>(vertices.size() / 3), vertices.data(),
                                                             3 * static_cast<int>(sizeof(btScalar)));
        bvh = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
    }
};

// Counts the tests Bullet ran with a probe set.
struct CountingMesh : ProbedMeshShape {
    using ProbedMeshShape::ProbedMeshShape;
    mutable int probed = 0;
    void processAllTriangles(btTriangleCallback* cb, const btVector3& mn, const btVector3& mx) const override {
        if (probe_) ++probed;
        ProbedMeshShape::processAllTriangles(cb, mn, mx);
    }
};

// Two Bullet worlds alike but for the probes: a boat-like compound of capsules, a bare capsule
// and a ball thrown across the grid.
struct Scene {
    std::unique_ptr<btDefaultCollisionConfiguration> config = std::make_unique<btDefaultCollisionConfiguration>();
    std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<CountingMesh> meshShape;
    std::unique_ptr<btCollisionObject> mesh;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Scene(Grid& grid, bool probes) {
        if (probes) UseMeshProbes(dispatcher.get());
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
        meshShape = std::make_unique<CountingMesh>(grid.bvh.get(), btVector3(1, 0.6f, 1));
        mesh = std::make_unique<btCollisionObject>();
        mesh->setCollisionShape(meshShape.get());
        mesh->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, -0.2f, 0)));
        world->addCollisionObject(mesh.get());

        auto hull = std::make_unique<btCompoundShape>();
        shapes.push_back(std::make_unique<btCapsuleShapeZ>(0.35f, 1.6f));
        hull->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.4f, 0, 0)), shapes.back().get());
        shapes.push_back(std::make_unique<btCapsuleShapeZ>(0.35f, 1.6f));
        hull->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-0.4f, 0, 0)), shapes.back().get());
        btCollisionShape* hullShape = hull.get();
        shapes.push_back(std::move(hull));
        shapes.push_back(std::make_unique<btCapsuleShapeX>(0.3f, 1.0f));
        btCollisionShape* capsule = shapes.back().get();
        shapes.push_back(std::make_unique<btSphereShape>(0.4f));
        btCollisionShape* ball = shapes.back().get();

        Add(hullShape, btVector3(-3, 1.0f, -2), btVector3(2.5f, 0, 3.0f), btVector3(0.5f, 1.0f, 0));
        Add(capsule, btVector3(2, 0.8f, -3), btVector3(-1.5f, 0, 3.5f), btVector3(0, 0.5f, 2.0f));
        Add(ball, btVector3(0, 1.5f, 3), btVector3(1.0f, 0, -3.0f), btVector3(0, 0, 0));
    }
    void Add(btCollisionShape* shape, const btVector3& at, const btVector3& v, const btVector3& w) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), 0.2f), at);
        info.m_friction = 0.4f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setLinearVelocity(v);
        body->setAngularVelocity(w);
        body->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    ~Scene() {
        for (auto& b : bodies) world->removeRigidBody(b.get());
        world->removeCollisionObject(mesh.get());
    }
};

TEST(MeshProbe, ContactsAndMotionMatchBulletsOwnTestBitForBit) {
    Grid grid;
    Scene plain(grid, false), probed(grid, true);
    int touchingSteps = 0;
    for (int step = 0; step < 240; ++step) {
        plain.world->stepSimulation(0.02f, 0, 0.02f);
        probed.world->stepSimulation(0.02f, 0, 0.02f);
        int n = plain.dispatcher->getNumManifolds();
        ASSERT_EQ(probed.dispatcher->getNumManifolds(), n) << "step " << step;
        bool touching = false;
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* a = plain.dispatcher->getManifoldByIndexInternal(i);
            btPersistentManifold* b = probed.dispatcher->getManifoldByIndexInternal(i);
            ASSERT_EQ(a->getNumContacts(), b->getNumContacts()) << "step " << step << " manifold " << i;
            touching = touching || a->getNumContacts() > 0;
            for (int j = 0; j < a->getNumContacts(); ++j) {
                const btManifoldPoint& pa = a->getContactPoint(j);
                const btManifoldPoint& pb = b->getContactPoint(j);
                EXPECT_EQ(pa.m_index1, pb.m_index1);
                EXPECT_EQ(std::memcmp(&pa.m_positionWorldOnB, &pb.m_positionWorldOnB, sizeof(btVector3)), 0);
                EXPECT_EQ(std::memcmp(&pa.m_distance1, &pb.m_distance1, sizeof(btScalar)), 0);
            }
        }
        touchingSteps += touching ? 1 : 0;
        for (size_t k = 0; k < plain.bodies.size(); ++k) {
            const btTransform& xa = plain.bodies[k]->getWorldTransform();
            const btTransform& xb = probed.bodies[k]->getWorldTransform();
            ASSERT_EQ(std::memcmp(&xa, &xb, sizeof(btTransform)), 0) << "body " << k << " at step " << step;
        }
    }
    EXPECT_GT(touchingSteps, 150) << "the bodies ride on the grid for most of the run";
    EXPECT_EQ(plain.meshShape->probed, 0);
    EXPECT_GT(probed.meshShape->probed, 3 * 150) << "every body's tests went through its probe";
}

}  // namespace
