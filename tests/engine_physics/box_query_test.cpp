/*
 * Compares two shortcuts with Bullet's own code: the walk that gathers the broadphase proxies in a
 * box, and the overlap test for two boxes. The first test fills both trees of a broadphase, sends
 * the same query boxes through aabbTest and ForEachProxyInBox, and requires equal lists in equal
 * order. The second puts VolumesMeet and Bullet's Intersect through one table of edge cases, each
 * with its expected answer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/physics/detail/PhysicsInternal.h"

using namespace eng::physics_detail;

namespace {

struct Collect : btBroadphaseAabbCallback {
    std::vector<const btBroadphaseProxy*> seen;
    bool process(const btBroadphaseProxy* p) override {
        seen.push_back(p);
        return true;
    }
};

// A row of boxes, most of which settle into the broadphase's fixed set while a few keep moving
// in its dynamic set: the casts must visit them in the order Bullet's own box test does.
TEST(BoxQuery, VisitsTheProxiesBulletsBoxTestVisitsInItsOrder) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase bp;
    std::vector<btBroadphaseProxy*> proxies;
    for (int i = 0; i < 40; ++i) {
        // Ten boxes to a row, four rows: i = 23 gives the centre (4.5, 1.4, 0.6). At 2 wide and
        // 1.5 apart, neighbours in a row overlap.
        btVector3 c(static_cast<btScalar>(i % 10) * 1.5f, static_cast<btScalar>(i / 10) * 0.7f,
                    0.3f * static_cast<btScalar>(i % 3));
        proxies.push_back(bp.createProxy(c - btVector3(1, 0.5f, 0.5f), c + btVector3(1, 0.5f, 0.5f),
                                         BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    // Each pass moves the six proxies 0, 7, 14, 21, 28 and 35. During calculateOverlappingPairs
    // Bullet shifts proxies that have stayed put for a few passes into the fixed set, so the other
    // 34 end up there.
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 40; i += 7) {
            btVector3 c(static_cast<btScalar>(step) * 0.9f, static_cast<btScalar>(i) * 0.1f, 0);
            bp.setAabb(proxies[static_cast<size_t>(i)], c - btVector3(0.6f, 0.6f, 0.6f),
                       c + btVector3(0.6f, 0.6f, 0.6f), &dispatcher);
        }
        bp.calculateOverlappingPairs(&dispatcher);
    }
    // With either tree empty, the order between the two sets would go unchecked.
    ASSERT_NE(bp.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_root, nullptr);
    ASSERT_NE(bp.m_sets[btDbvtBroadphase::FIXED_SET].m_root, nullptr);

    struct Box {
        const char* what;
        btVector3 mn, mx;
    };
    const Box boxes[] = {
        {"everything", btVector3(-100, -100, -100), btVector3(100, 100, 100)},
        {"the moving ones' corner", btVector3(3, 0, -1), btVector3(6, 2.5f, 1)},
        {"a thin slab", btVector3(-5, 1.3f, -5), btVector3(20, 1.5f, 5)},
        {"a point between two boxes", btVector3(2.25f, 0, 0), btVector3(2.25f, 0, 0)},
        {"far away", btVector3(50, 50, 50), btVector3(51, 51, 51)},
    };
    std::vector<const btDbvtNode*> stack;
    // Largest result of a query. It has to reach all 40 proxies, or two walks that both found
    // nothing would pass as equal.
    size_t most = 0;
    for (const Box& b : boxes) {
        Collect bullet;
        bp.aabbTest(b.mn, b.mx, bullet);
        std::vector<const btBroadphaseProxy*> ours;
        ForEachProxyInBox(bp, b.mn, b.mx, stack, [&](btBroadphaseProxy* p) { ours.push_back(p); });
        EXPECT_EQ(ours, bullet.seen) << b.what;
        most = std::max(most, bullet.seen.size());
    }
    EXPECT_EQ(most, proxies.size());
    // createProxy allocated these, so they go back through the same broadphase while it and the
    // dispatcher are alive.
    for (btBroadphaseProxy* p : proxies) bp.destroyProxy(p, &dispatcher);
}

// The walk's box test answers as Bullet's does: boxes that only touch meet, a gap on any one axis
// parts them, whatever the unused fourth lane holds, and a NaN meets nothing.
TEST(BoxQuery, BoxTestAgreesWithBulletsOnEdgesAndNaNs) {
    const btScalar nan = std::numeric_limits<btScalar>::quiet_NaN();
    const btDbvtVolume unit = btDbvtVolume::FromMM(btVector3(0, 0, 0), btVector3(1, 1, 1));
    struct Case {
        const char* what;
        btVector3 mn, mx;
        bool meet;
    };
    // Limits count as inside: a box starting at x = 1 meets the unit box, one starting at 1.0001
    // does not.
    const Case cases[] = {
        {"inside", btVector3(0.2f, 0.2f, 0.2f), btVector3(0.8f, 0.8f, 0.8f), true},
        {"touching a face", btVector3(1, 0, 0), btVector3(2, 1, 1), true},
        {"touching a corner", btVector3(-1, -1, -1), btVector3(0, 0, 0), true},
        {"a point on an edge", btVector3(1, 1, 0.5f), btVector3(1, 1, 0.5f), true},
        {"apart in x", btVector3(1.0001f, 0, 0), btVector3(2, 1, 1), false},
        {"apart in y", btVector3(0, -2, 0), btVector3(1, -0.0001f, 1), false},
        {"apart in z only", btVector3(0, 0, 1.5f), btVector3(1, 1, 2), false},
        {"NaN corner", btVector3(nan, 0, 0), btVector3(1, 1, 1), false},
        {"NaN far side", btVector3(0, 0, 0), btVector3(1, 1, nan), false},
    };
    for (const Case& c : cases) {
        btDbvtVolume box = btDbvtVolume::FromMM(c.mn, c.mx);
        // A NaN compares false, so a four-lane comparison that let this lane count would part even
        // the boxes that meet.
        for (btScalar w : {btScalar(0), btScalar(-1e30f), nan}) {
            box.tMins()[3] = w;
            box.tMaxs()[3] = -w;
            EXPECT_EQ(VolumesMeet(box, unit), c.meet) << c.what << ", fourth lane " << w;
            EXPECT_EQ(VolumesMeet(unit, box), c.meet) << c.what << ", the other way round";
            EXPECT_EQ(Intersect(box, unit), c.meet) << c.what << " (Bullet)";
        }
    }
}

}  // namespace
