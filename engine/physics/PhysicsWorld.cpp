#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/detail/PhysicsInternal.h"

// The physics module is one class, WorldImpl, in several files: set-up (here), records of the
// components, structure (Bullet objects and shapes), filters, the step and queries.

namespace eng {
namespace physics_detail {

namespace {
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    if (!ra || !rb || ra->world != rb->world) return true;
    return !ra->world->PairIgnored(ra, rb);
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getFriction() + b->getFriction());
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getRestitution() + b->getRestitution());
}

void InstallBulletHooks() {
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const WorldImpl* w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjTag* a = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjTag* b = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        return w_->NeedPair(*a, *b);
    }

private:
    const WorldImpl* w_;
};

}  // namespace

std::string ObjectName(const Component* c) { return c && c->gameObject() ? c->gameObject()->name : std::string("?"); }

WorldImpl::WorldImpl() {
    InstallBulletHooks();
    CreateBullet();
}

WorldImpl::~WorldImpl() {
    for (auto& b : bodies_) {
        for (ColliderRec* c : std::vector<ColliderRec*>(b->children)) Detach(c);
        for (ColliderRec* c : std::vector<ColliderRec*>(b->followers)) Detach(c);
        if (b->inWorld && b->body) world_->removeRigidBody(b->body.get());
        b->body.reset();
        b->shape.reset();
        b->inWorld = false;
        if (b->life && b->life->alive) b->rb->rec_ = nullptr;
    }
    for (auto& c : colliders_) {
        Detach(c.get());
        if (c->life && c->life->alive) c->col->rec_ = nullptr;
    }
    DestroyBullet();
}

void WorldImpl::CreateBullet() {
    // A race keeps at most 17 contact manifolds and 35 pair algorithms alive at once (levels 0, 7
    // and 20, seeds 1-3, and a three-race session). Bullet lays out its pools in full at every world
    // build (4096 of each by default, most of the world's build time, and every page of them touched)
    // and takes from the heap past them, which changes no result.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 64;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    UseMeshProbes(dispatcher_.get(), true);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<StepWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    // Gravity, damping and forces are integrated by us (see IntegrateForces).
    world_->setGravity(btVector3(0, 0, 0));
    // Static objects never move by themselves; we update their bounds when code moves them.
    world_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<PairFilter>(this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

void WorldImpl::DestroyBullet() {
    world_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

void WorldImpl::LogOnce(bool& flag, const std::string& text) {
    if (flag) return;
    flag = true;
    Log::Error(text);
}

}  // namespace physics_detail

// ------------------------------------------------------------------ the engine module

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::OnComponentEnabled(Component* c) { impl_->Enabled(c); }
void PhysicsWorld::OnComponentDisabled(Component* c, bool) { impl_->Disabled(c); }
void PhysicsWorld::OnComponentDestroyed(Component* c) { impl_->Destroyed(c); }
void PhysicsWorld::OnSceneUnloaded() { impl_->SceneUnloaded(); }
PhysicsWorld::Stats PhysicsWorld::stats() const { return impl_->stats(); }

}  // namespace eng
