/*
 * Holds the shortcuts for bodies on triangle meshes against Bullet's own results. Small functions
 * such as ProbeMayTouch and SegmentTriangleNearest are checked on one flat triangle whose
 * distances can be worked out by hand, while the tree walk and the kept mesh box are compared with
 * Bullet call by call. Whole simulations then run as pairs of Scenes that differ only in the
 * shortcut under test, and ExpectSameRun compares them step by step. Shapes and scenes keep
 * pointers into a Grid, so the Grid has to outlive them.
 */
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

// A segment from a to b and the distance around it that still counts. mayTouch is false only where
// the whole segment stays farther than reach from the triangle.
struct ProbeCase {
    const char* what;
    btVector3 a, b;
    btScalar reach;
    bool mayTouch;
};

TEST(MeshProbe, KeepsEveryTriangleWithinReachAndDropsSeparatedOnes) {
    // Most distances come in pairs, with a reach just below and one just above. The point (1.5, 0,
    // 1.5) lies (1.5 + 1.5 - 2) / sqrt(2) = 0.707 past the long edge, so 0.6 drops the triangle
    // and 0.75 keeps it. In the short edge cases both ends are about 5 away while the middle
    // passes at 0.5, which a look at the ends alone would miss.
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
        // The ends of a segment have no order, so swapping them must not change the answer.
        std::swap(p.a, p.b);
        EXPECT_EQ(ProbeMayTouch(p, kTriangle), c.mayTouch) << c.what << " (ends swapped)";
    }
    // A triangle without area has no planes to tell with: it always goes on to Bullet.
    const btVector3 line[3] = {btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(2, 0, 0)};
    // Even 50 units away the answer has to be true. A needless true costs one more test, while a
    // wrong false would lose a contact.
    MeshProbe far;
    far.a = far.b = btVector3(0, 50, 0);
    far.reach = 0.1f;
    EXPECT_TRUE(ProbeMayTouch(far, line));
}

// A bumpy grid, fine enough that a capsule's box covers many cells it never reaches.
struct Grid {
    // Bullet's vertex array stores pointers to these two vectors, and the tree shape points to the
    // array. Members are destroyed in reverse order of declaration, so each one outlives whatever
    // points to it. The vectors must not grow once the array exists, since that could move their
    // data.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    Grid() {
        // 24 cells of 0.5 span 12 units, from -6 to 6 in x and z. That makes 25 * 25 = 625
        // vertices and 24 * 24 * 2 = 1152 triangles.
        const int n = 24;
        const float cell = 0.5f;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                float h = 0.3f * std::sin(0.7f * static_cast<float>(x)) * std::cos(0.5f * static_cast<float>(z));
                vertices.insert(vertices.end(),
                                {static_cast<float>(x) * cell - 6.0f, h, static_cast<float>(z) * cell - 6.0f});
            }
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // A row holds n + 1 = 25 vertices. For z = 1 and x = 2, i is 27 and the cell
                // becomes the triangles (27, 52, 28) and (28, 52, 53), both wound so that their
                // normals point up.
                int i = z * (n + 1) + x;
                indices.insert(indices.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
            }
        array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size() / 3), vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        // The first flag asks for quantized boxes, the kind of tree WalkTreeTriangles accepts; the
        // second builds the tree at once.
        bvh = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
    }
};

// Every triangle a walk hands on, as the callback saw it.
struct TriangleLog : btTriangleCallback {
    // The vertices are copied because the pointer handed to processTriangle leads to a buffer that
    // is reused for later triangles.
    struct Seen {
        int part, index;
        btVector3 v[3];
    };
    std::vector<Seen> seen;
    void processTriangle(btVector3* t, int part, int index) override {
        seen.push_back({part, index, {t[0], t[1], t[2]}});
    }
};

// Order counts as well as content, because the order in which triangles arrive can decide which
// contacts are kept and so how a body moves.
TEST(MeshTreeWalk, HandsOnBulletsTrianglesInBulletsOrder) {
    Grid grid;
    struct Box {
        const char* what;
        btVector3 mn, mx;
    };
    // Bullet clamps a query to the tree's bounds before it quantizes it. Boxes beyond or beside
    // the grid therefore need the same clamping to give the same list.
    const Box boxes[] = {
        {"a boat-sized box on the grid", {-1.2f, -0.5f, 0.3f}, {0.4f, 0.6f, 2.1f}},
        {"a flat box at the grid's mean height", {2.0f, 0.0f, -4.0f}, {3.5f, 0.0f, -1.0f}},
        {"a point on a vertex", {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}},
        {"over a corner and beyond the tree", {4.0f, -9.0f, 4.0f}, {40.0f, 9.0f, 40.0f}},
        {"the whole grid", {-100, -100, -100}, {100, 100, 100}},
        {"above the grid", {-1, 5, -1}, {1, 6, 1}},
        {"beside the grid", {-30, -1, -30}, {-20, 1, -20}},
    };
    for (const Box& b : boxes) {
        TriangleLog bullet, ours;
        grid.bvh->processAllTriangles(&bullet, b.mn, b.mx);
        ASSERT_TRUE(WalkTreeTriangles(*grid.bvh, &ours, b.mn, b.mx)) << b.what;
        // Stops the test on a difference in length, because the loop below indexes both lists by
        // the same i.
        ASSERT_EQ(ours.seen.size(), bullet.seen.size()) << b.what;
        for (size_t i = 0; i < ours.seen.size(); ++i) {
            EXPECT_EQ(ours.seen[i].part, bullet.seen[i].part) << b.what;
            EXPECT_EQ(ours.seen[i].index, bullet.seen[i].index) << b.what << " triangle " << i;
            // Compares the bytes of all three vertices, so even a rounding difference in the last
            // bit fails.
            EXPECT_EQ(std::memcmp(ours.seen[i].v, bullet.seen[i].v, sizeof ours.seen[i].v), 0) << b.what;
        }
    }
    TriangleLog whole;
    ASSERT_TRUE(WalkTreeTriangles(*grid.bvh, &whole, btVector3(-100, -100, -100), btVector3(100, 100, 100)));
    EXPECT_EQ(whole.seen.size(), grid.indices.size() / 3) << "every triangle once";

    // A tree without quantized boxes is walked differently: it stays Bullet's.
    btBvhTriangleMeshShape plain(grid.array.get(), false, true);
    TriangleLog none;
    // A refusal must come before the first triangle is handed on. A caller that then turns to
    // Bullet's walk would otherwise see some triangles twice.
    EXPECT_FALSE(WalkTreeTriangles(plain, &none, btVector3(-100, -100, -100), btVector3(100, 100, 100)));
    EXPECT_TRUE(none.seen.empty());
}

// The mesh keeps its last box: asked again for the same pose and scale it answers as Bullet
// would, and a new pose or scale gets a new box.
TEST(MeshShapeBox, IsBulletsBoxForEveryPoseAndScale) {
    // Both shapes wrap the same tree and get the same scales and poses, so any difference comes
    // from the box that kept holds on to.
    Grid grid;
    ProbedMeshShape kept(grid.bvh.get(), btVector3(1, 1, 1));
    btScaledBvhTriangleMeshShape bullet(grid.bvh.get(), btVector3(1, 1, 1));
    const btTransform at(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, -0.2f, 0));
    const btTransform moved(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, -0.2f, 40));
    const btTransform turned(btQuaternion(btVector3(1, 0, 0), 0.1f), btVector3(0.5f, -0.2f, 40));
    const btTransform atZero(btQuaternion::getIdentity(), btVector3(0, 0, 0));
    // -0.0f == 0.0f is true although the bits differ, so a kept box looked up by value is found
    // again here. It still has to match Bullet's result to the bit.
    const btTransform atNegativeZero(btQuaternion::getIdentity(), btVector3(-0.0f, 0, -0.0f));
    struct Ask {
        const char* what;
        const btTransform* pose;
        btVector3 scale;
    };
    // The order matters, since each request meets the box left by the one before. First the same
    // pose repeats, then position, rotation and scale change one at a time, and then earlier
    // values return.
    const Ask asks[] = {
        {"first pose", &at, {1, 1, 1}},
        {"the same again", &at, {1, 1, 1}},
        {"moved along", &moved, {1, 1, 1}},
        {"turned", &turned, {1, 1, 1}},
        {"scaled", &turned, {2, 0.5f, 1}},
        {"scaled back", &turned, {1, 1, 1}},
        {"back at the first pose", &at, {1, 1, 1}},
        {"at the origin", &atZero, {1, 1, 1}},
        {"at the origin, negative zeros", &atNegativeZero, {1, 1, 1}},
        {"mirrored", &atNegativeZero, {-1, 1, 1}},
    };
    btVector3 lastMin(0, 0, 0);
    for (const Ask& a : asks) {
        kept.setLocalScaling(a.scale);
        bullet.setLocalScaling(a.scale);
        btVector3 mn, mx, bmn, bmx;
        kept.getAabb(*a.pose, mn, mx);
        bullet.getAabb(*a.pose, bmn, bmx);
        // Only x, y and z are compared; the fourth lane is no part of the box.
        EXPECT_EQ(std::memcmp(&mn[0], &bmn[0], 3 * sizeof(btScalar)), 0) << a.what;
        EXPECT_EQ(std::memcmp(&mx[0], &bmx[0], 3 * sizeof(btScalar)), 0) << a.what;
        // The request before this one used the same rotation and scale at z = 0, so the new box
        // should lie about 40 farther along z. A stale box would give a difference of 0.
        if (a.pose == &moved) EXPECT_GT(mn.z() - lastMin.z(), 30.0f) << "a moved mesh gets its new box";
        lastMin = mn;
    }
}

// Counts the tests Bullet ran with a probe set.
struct CountingMesh : ProbedMeshShape {
    using ProbedMeshShape::ProbedMeshShape;
    // Mutable because Bullet calls processAllTriangles on a const shape.
    mutable int probed = 0;
    void processAllTriangles(btTriangleCallback* cb, const btVector3& mn, const btVector3& mx) const override {
        if (probe_) ++probed;
        ProbedMeshShape::processAllTriangles(cb, mn, mx);
    }
};

// Two Bullet worlds alike but for the probes: a boat-like compound of capsules, a bare capsule
// and a ball thrown across the grid.
struct Scene {
    // The declaration order is also the order of dependence: the dispatcher uses the config, and
    // the world uses the dispatcher, broadphase and solver. Destruction runs backwards, so the
    // world goes before the parts it points to.
    std::unique_ptr<btDefaultCollisionConfiguration> config = std::make_unique<btDefaultCollisionConfiguration>();
    std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver =
        std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<CountingMesh> meshShape;
    std::unique_ptr<btCollisionObject> mesh;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    // The two flags choose the setup: neither leaves Bullet as it is, closedForm alone changes
    // capsules against triangles, and probes adds the mesh probes with or without the closed form.
    // The dispatcher is set up before any object is added, so the choice holds from the first pair
    // on.
    Scene(Grid& grid, bool probes, bool closedForm = false, const btVector3& scale = btVector3(1, 0.6f, 1)) {
        if (probes) UseMeshProbes(dispatcher.get(), closedForm);
        else if (closedForm) UseCapsuleTriangleContacts(dispatcher.get());
        world =
            std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
        meshShape = std::make_unique<CountingMesh>(grid.bvh.get(), scale);
        mesh = std::make_unique<btCollisionObject>();
        mesh->setCollisionShape(meshShape.get());
        // The mesh is turned and shifted, so world and mesh coordinates differ and a mix-up
        // between them would show.
        mesh->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, -0.2f, 0)));
        world->addCollisionObject(mesh.get());

        auto hull = std::make_unique<btCompoundShape>();
        shapes.push_back(std::make_unique<btCapsuleShapeZ>(0.35f, 1.6f));
        // A compound shape does not own its children. The shapes vector does, and when it grows it
        // moves only the unique_ptrs, so the raw pointers stay valid.
        hull->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.4f, 0, 0)), shapes.back().get());
        shapes.push_back(std::make_unique<btCapsuleShapeZ>(0.35f, 1.6f));
        hull->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-0.4f, 0, 0)), shapes.back().get());
        // Taken before the move below, which leaves hull empty.
        btCollisionShape* hullShape = hull.get();
        shapes.push_back(std::move(hull));
        shapes.push_back(std::make_unique<btCapsuleShapeX>(0.3f, 1.0f));
        btCollisionShape* capsule = shapes.back().get();
        shapes.push_back(std::make_unique<btSphereShape>(0.4f));
        btCollisionShape* ball = shapes.back().get();

        // The arguments are the start position, the velocity and the spin. The mesh reaches at
        // most 0.3 - 0.2 = 0.1 in height, so all three bodies start in the air and drop onto it
        // while moving sideways.
        Add(hullShape, btVector3(-3, 1.0f, -2), btVector3(2.5f, 0, 3.0f), btVector3(0.5f, 1.0f, 0));
        Add(capsule, btVector3(2, 0.8f, -3), btVector3(-1.5f, 0, 3.5f), btVector3(0, 0.5f, 2.0f));
        Add(ball, btVector3(0, 1.5f, 3), btVector3(1.0f, 0, -3.0f), btVector3(0, 0, 0));
    }
    void Add(btCollisionShape* shape, const btVector3& at, const btVector3& v, const btVector3& w) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(1.0f, inertia);
        // With a null motion state Bullet takes the body's start pose from m_startWorldTransform,
        // set on the next line.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), 0.2f), at);
        info.m_friction = 0.4f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setLinearVelocity(v);
        body->setAngularVelocity(w);
        // A sleeping body would no longer be tested against the mesh, and the later steps would
        // compare nothing.
        body->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    // The bodies vector is declared last and so is destroyed first, while the world still exists.
    // Everything is taken out of the world here so that it is never left with pointers to dead
    // objects.
    ~Scene() {
        for (auto& b : bodies) world->removeRigidBody(b.get());
        world->removeCollisionObject(mesh.get());
    }
};

// Steps both scenes alike and expects the same contacts and motion to the bit; returns the
// number of steps with a contact.
int ExpectSameRun(Scene& plain, Scene& probed) {
    int touchingSteps = 0;
    for (int step = 0; step < 240; ++step) {
        // With 0 as the number of substeps, Bullet takes exactly one step of the given length and
        // interpolates nothing. The 240 steps cover 4.8 seconds.
        plain.world->stepSimulation(0.02f, 0, 0.02f);
        probed.world->stepSimulation(0.02f, 0, 0.02f);
        int n = plain.dispatcher->getNumManifolds();
        EXPECT_EQ(probed.dispatcher->getNumManifolds(), n) << "step " << step;
        if (probed.dispatcher->getNumManifolds() != n) return touchingSteps;
        bool touching = false;
        for (int i = 0; i < n; ++i) {
            // Manifolds are paired by index, so both worlds also have to create and drop them in
            // the same order.
            btPersistentManifold* a = plain.dispatcher->getManifoldByIndexInternal(i);
            btPersistentManifold* b = probed.dispatcher->getManifoldByIndexInternal(i);
            EXPECT_EQ(a->getNumContacts(), b->getNumContacts()) << "step " << step << " manifold " << i;
            if (a->getNumContacts() != b->getNumContacts()) return touchingSteps;
            touching = touching || a->getNumContacts() > 0;
            for (int j = 0; j < a->getNumContacts(); ++j) {
                const btManifoldPoint& pa = a->getContactPoint(j);
                const btManifoldPoint& pb = b->getContactPoint(j);
                // The index of the triangle on the mesh side: equal points on different triangles
                // do not count as the same contact.
                EXPECT_EQ(pa.m_index1, pb.m_index1);
                EXPECT_EQ(std::memcmp(&pa.m_positionWorldOnB, &pb.m_positionWorldOnB, sizeof(btVector3)), 0);
                EXPECT_EQ(std::memcmp(&pa.m_distance1, &pb.m_distance1, sizeof(btScalar)), 0);
            }
        }
        // A step counts once, however many of its manifolds have contacts.
        touchingSteps += touching ? 1 : 0;
        for (size_t k = 0; k < plain.bodies.size(); ++k) {
            const btTransform& xa = plain.bodies[k]->getWorldTransform();
            const btTransform& xb = probed.bodies[k]->getWorldTransform();
            EXPECT_EQ(std::memcmp(&xa, &xb, sizeof(btTransform)), 0) << "body " << k << " at step " << step;
            if (std::memcmp(&xa, &xb, sizeof(btTransform)) != 0) return touchingSteps;
        }
    }
    return touchingSteps;
}

TEST(MeshProbe, ContactsAndMotionMatchBulletsOwnTestBitForBit) {
    // A mesh at unit scale is walked without Bullet's scaling layer.
    for (const btVector3& scale : {btVector3(1, 0.6f, 1), btVector3(1, 1, 1)}) {
        // Adds the scale's y, 0.6 or 1, to failure messages to tell the two rounds apart.
        SCOPED_TRACE(scale.y());
        Grid grid;
        Scene plain(grid, false, false, scale), probed(grid, true, false, scale);
        EXPECT_GT(ExpectSameRun(plain, probed), 150) << "the bodies ride on the grid for most of the run";
        // Zero shows that the reference ran without probes; otherwise the probes would be compared
        // with themselves.
        EXPECT_EQ(plain.meshShape->probed, 0);
        EXPECT_GT(probed.meshShape->probed, 3 * 150) << "every body's tests went through its probe";
    }
}

// With capsules against triangles in closed form, the probes' own shortcut for a capsule's
// triangles gives the same contacts as the closed form run triangle by triangle through Bullet.
TEST(MeshProbe, ClosedFormContactsAreTheSameThroughTheProbes) {
    for (const btVector3& scale : {btVector3(1, 0.6f, 1), btVector3(1, 1, 1)}) {
        SCOPED_TRACE(scale.y());
        Grid grid;
        Scene plain(grid, false, true, scale), probed(grid, true, true, scale);
        EXPECT_GT(ExpectSameRun(plain, probed), 150) << "the bodies ride on the grid for most of the run";
        // Without this check the runs could agree simply because the probes were never used.
        EXPECT_GT(probed.meshShape->probed, 3 * 150);
    }
}

// The function returns false when the segment crosses the triangle, lies in its plane, or the
// triangle has no area, and the nearest points are then not looked at. In the other cases it gives
// the nearest point on each and their squared distance.
TEST(CapsuleTriangle, NearestPointsOfASegmentAndATriangle) {
    struct Case {
        const char* what;
        btVector3 p, q;
        bool apart;
        btVector3 onSegment, onTriangle;
    };
    // For the segment rising across the short edge, the edge point (0, 0, 0.5) projects onto it at
    // (1 * 2 - 1 * 1) / 5 = 0.2 of its length. That is (-0.6, 1.2, 0.5), with a squared distance
    // of 0.36 + 1.44 = 1.8.
    const Case cases[] = {
        {"end above the face", {0.5f, 1, 0.5f}, {0.5f, 3, 0.5f}, true, {0.5f, 1, 0.5f}, {0.5f, 0, 0.5f}},
        {"end below the face", {0.5f, -2, 0.3f}, {0.6f, -0.5f, 0.3f}, true, {0.6f, -0.5f, 0.3f}, {0.6f, 0, 0.3f}},
        {"rising across a short edge", {-1, 1, 0.5f}, {1, 2, 0.5f}, true, {-0.6f, 1.2f, 0.5f}, {0, 0, 0.5f}},
        {"beside the long edge", {2, 0.5f, 2}, {3, 0.5f, 3}, true, {2, 0.5f, 2}, {1, 0, 1}},
        {"past a corner", {3, 1, -1}, {3, 1, -3}, true, {3, 1, -1}, {2, 0, 0}},
        {"upright beside a short edge", {-1, -1, 1}, {-1, 2, 1}, true, {-1, 0, 1}, {0, 0, 1}},
        {"through the face", {0.5f, -1, 0.5f}, {0.5f, 1, 0.5f}, false, {}, {}},
        {"in the triangle's plane", {0.2f, 0, 0.2f}, {0.4f, 0, 0.3f}, false, {}, {}},
    };
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            btVector3 onSegment, onTriangle;
            // No squared distance is negative, so a result that was never written cannot pass.
            btScalar d2 = -1;
            bool apart =
                SegmentTriangleNearest(swapped ? c.q : c.p, swapped ? c.p : c.q, kTriangle, onSegment, onTriangle, d2);
            ASSERT_EQ(apart, c.apart) << c.what;
            if (!apart) continue;
            EXPECT_LT((onSegment - c.onSegment).length(), 1e-5f) << c.what;
            EXPECT_LT((onTriangle - c.onTriangle).length(), 1e-5f) << c.what;
            EXPECT_NEAR(d2, (c.onSegment - c.onTriangle).length2(), 1e-5f) << c.what;
        }
    }
    const btVector3 line[3] = {btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(2, 0, 0)};
    btVector3 a, b;
    btScalar d2;
    EXPECT_FALSE(SegmentTriangleNearest(btVector3(0, 1, 0), btVector3(0, 2, 0), line, a, b, d2))
        << "a triangle without area goes to Bullet";
}

// A capsule posed over the grid, once with Bullet's own closest-point search and once in closed
// form: the same contacts, to within the search's own tolerance.
TEST(CapsuleTriangle, ContactsAgreeWithBulletsSearch) {
    Grid grid;
    // Heights above the grid straight below the capsule's centre.
    struct Pose {
        const char* what;
        btScalar x, lift, z;
        btQuaternion turn;
        // A lower limit on the contacts, so that two empty results do not pass as agreement. Zero
        // is stricter and means that there must be none at all.
        size_t minContacts;
    };
    const btVector3 tilt = btVector3(1, 0, 1).normalized();
    // The hovering capsule's centre is 0.36 above the ground and its radius is 0.35, hence the
    // small lift. A turn of 1.5708 about x stands the capsule upright, so its centre line passes
    // through the grid, the case in which SegmentTriangleNearest finds no separation.
    const Pose poses[] = {
        {"resting, a little sunk", 0.3f, 0.25f, -0.4f, btQuaternion(tilt, 0.2f), 1},
        {"hovering within the breaking distance", -2.1f, 0.36f, 1.3f, btQuaternion::getIdentity(), 1},
        {"steep, an end dug in", 1.7f, 0.6f, 2.2f, btQuaternion(btVector3(1, 0, 0), 1.1f), 1},
        {"upright through the grid", -0.8f, 0.1f, -1.9f, btQuaternion(btVector3(1, 0, 0), 1.5708f), 1},
        {"well above", 0, 3, 0, btQuaternion(tilt, 0.2f), 0},
    };
    for (const Pose& pose : poses) {
        btDefaultCollisionConfiguration config;
        // Each dispatcher keeps its own table of algorithms, so the closed form set on one leaves
        // the other as Bullet made it, although both share the config.
        btCollisionDispatcher plain(&config), closed(&config);
        UseCapsuleTriangleContacts(&closed);
        btDbvtBroadphase bp0, bp1;
        btCollisionWorld w0(&plain, &bp0, &config), w1(&closed, &bp1, &config);
        // A collision object holds the broadphase handle of one world, so each world needs its
        // own. The shapes hold no such state and are shared.
        btCollisionObject mesh0, mesh1, cap0, cap1;
        btCapsuleShapeZ capsule(0.35f, 1.6f);
        for (btCollisionObject* m : {&mesh0, &mesh1}) m->setCollisionShape(grid.bvh.get());
        w0.addCollisionObject(&mesh0);
        // Finds the surface height at this x and z. The capsule joins the world only afterwards,
        // so the ray can hit nothing but the mesh.
        btCollisionWorld::ClosestRayResultCallback down(btVector3(pose.x, 5, pose.z), btVector3(pose.x, -5, pose.z));
        w0.rayTest(down.m_rayFromWorld, down.m_rayToWorld, down);
        ASSERT_TRUE(down.hasHit()) << pose.what;
        btVector3 at(pose.x, down.m_hitPointWorld.y() + pose.lift, pose.z);
        for (btCollisionObject* c : {&cap0, &cap1}) {
            c->setCollisionShape(&capsule);
            c->setWorldTransform(btTransform(pose.turn, at));
        }
        w0.addCollisionObject(&cap0);
        // Mesh first and capsule second, as in the other world, so that both build the pair the
        // same way round.
        w1.addCollisionObject(&mesh1);
        w1.addCollisionObject(&cap1);
        // One detection pass without any motion, so small differences cannot add up over steps.
        w0.performDiscreteCollisionDetection();
        w1.performDiscreteCollisionDetection();
        ASSERT_EQ(plain.getNumManifolds(), closed.getNumManifolds()) << pose.what;
        size_t contacts = 0;
        for (int i = 0; i < plain.getNumManifolds(); ++i) {
            btPersistentManifold* a = plain.getManifoldByIndexInternal(i);
            btPersistentManifold* b = closed.getManifoldByIndexInternal(i);
            ASSERT_EQ(a->getNumContacts(), b->getNumContacts()) << pose.what;
            for (int j = 0; j < a->getNumContacts(); ++j) {
                const btManifoldPoint& pa = a->getContactPoint(j);
                const btManifoldPoint& pb = b->getContactPoint(j);
                EXPECT_EQ(pa.m_index1, pb.m_index1) << pose.what;
                EXPECT_NEAR(pa.getDistance(), pb.getDistance(), 1e-4f) << pose.what;
                EXPECT_LT((pa.m_normalWorldOnB - pb.m_normalWorldOnB).length(), 1e-3f) << pose.what;
                // Looser than the limit on the distance: a slight error in direction slides a
                // point along the surface while the distance hardly changes.
                EXPECT_LT((pa.m_positionWorldOnB - pb.m_positionWorldOnB).length(), 2e-3f) << pose.what;
                EXPECT_LT((pa.m_positionWorldOnA - pb.m_positionWorldOnA).length(), 2e-3f) << pose.what;
            }
            contacts += static_cast<size_t>(a->getNumContacts());
        }
        EXPECT_GE(contacts, pose.minContacts) << pose.what;
        if (pose.minContacts == 0) EXPECT_EQ(contacts, 0u) << pose.what;
        // The objects are declared after the worlds and so are destroyed before them. A world
        // still holding them would reach for dead objects in its own destructor.
        w0.removeCollisionObject(&cap0);
        w0.removeCollisionObject(&mesh0);
        w1.removeCollisionObject(&cap1);
        w1.removeCollisionObject(&mesh1);
    }
}

}  // namespace
