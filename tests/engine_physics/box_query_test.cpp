#include <gtest/gtest.h>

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
        btVector3 c(static_cast<btScalar>(i % 10) * 1.5f, static_cast<btScalar>(i / 10) * 0.7f,
                    0.3f * static_cast<btScalar>(i % 3));
        proxies.push_back(bp.createProxy(c - btVector3(1, 0.5f, 0.5f), c + btVector3(1, 0.5f, 0.5f),
                                         BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 40; i += 7) {
            btVector3 c(static_cast<btScalar>(step) * 0.9f, static_cast<btScalar>(i) * 0.1f, 0);
            bp.setAabb(proxies[static_cast<size_t>(i)], c - btVector3(0.6f, 0.6f, 0.6f),
                       c + btVector3(0.6f, 0.6f, 0.6f), &dispatcher);
        }
        bp.calculateOverlappingPairs(&dispatcher);
    }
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
    for (btBroadphaseProxy* p : proxies) bp.destroyProxy(p, &dispatcher);
}

}  // namespace
