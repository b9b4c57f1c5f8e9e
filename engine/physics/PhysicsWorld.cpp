#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng {
namespace physics_detail {

namespace {
constexpr int kGroupBody = 1;
constexpr int kGroupStatic = 2;
constexpr int kGroupQuery = 1 << 14;  // rays and sweeps; every object's mask contains it
constexpr int kMaskAll = -1;
// Contact points closer than this count as touching (solid pairs); trigger pairs must overlap.
constexpr float kTouchSlop = 0.01f;
// A mesh axis scaled to zero keeps this much, so the mesh lies flat instead of degenerating.
constexpr float kMinMeshScale = 1e-3f;
constexpr float kMinExtent = 1e-4f;
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
constexpr float kMinMass = 1e-7f;
constexpr float kMaxMass = 1e9f;
constexpr float kPi = 3.14159265358979f;

const ObjTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjTag*>(o->getUserPointer()) : nullptr;
}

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

bool SameFloat(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

float MaxOf(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinOf(const Vector3& v) { return std::min(v.x, std::min(v.y, v.z)); }

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string ObjectName(const Component* c) {
    return c && c->gameObject() ? c->gameObject()->name : std::string("?");
}

// Pose of `t` relative to its ancestor `root`, in root's axes and world units.
bool RelativePose(const Transform* t, const Transform* root, Vector3& pos, Quaternion& rot) {
    pos = Vector3(0.0f);
    rot = IdentityQuat();
    for (const Transform* cur = t; cur != root; cur = cur->parent()) {
        if (!cur) return false;
        pos = cur->localPosition() + cur->localRotation() * (cur->localScale() * pos);
        rot = cur->localRotation() * rot;
    }
    pos *= root->lossyScale();
    return true;
}

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshShape> mesh;
    float volume = 0.0f;
};

btVector3 MeshScaling(const Vector3& s) {
    btVector3 out(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        float m = std::max(std::fabs(s[i]), kMinMeshScale);
        out[i] = s[i] < 0.0f ? -m : m;
    }
    return out;
}

}  // namespace

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool SameVector(const Vector3& a, const Vector3& b) {
    return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z);
}
bool SameSettings(const ShapeSettings& a, const ShapeSettings& b) {
    return a.kind == b.kind && SameVector(a.center, b.center) && SameVector(a.size, b.size) &&
           SameFloat(a.radius, b.radius) && SameFloat(a.height, b.height) && a.direction == b.direction &&
           a.mesh == b.mesh && a.meshVersion == b.meshVersion && a.trigger == b.trigger && a.layer == b.layer &&
           SameFloat(a.friction, b.friction) && SameFloat(a.bounciness, b.bounciness);
}

// ------------------------------------------------------------------ set-up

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
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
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

// ------------------------------------------------------------------ records

ColliderRec* WorldImpl::RecOf(Collider* col) {
    if (!col) return nullptr;
    if (col->rec_) return col->rec_;
    if (!col->gameObject() || col->gameObject()->isTemplate()) return nullptr;
    ShapeKind kind;
    if (dynamic_cast<BoxCollider*>(col)) kind = ShapeKind::Box;
    else if (dynamic_cast<SphereCollider*>(col)) kind = ShapeKind::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(col)) kind = ShapeKind::Capsule;
    else if (dynamic_cast<MeshCollider*>(col)) kind = ShapeKind::Mesh;
    else {
        Log::Error(std::string("Unknown collider type ") + col->TypeName() + " on '" + ObjectName(col) +
                   "'; it collides with nothing");
        return nullptr;
    }
    auto r = std::make_unique<ColliderRec>();
    r->world = this;
    r->col = col;
    r->life = col->life();
    r->kind = kind;
    r->id = nextId_++;
    col->rec_ = r.get();
    colliders_.push_back(std::move(r));
    return col->rec_;
}

BodyRec* WorldImpl::RecOf(Rigidbody* rb) {
    if (!rb) return nullptr;
    if (rb->rec_) return rb->rec_;
    if (!rb->gameObject() || rb->gameObject()->isTemplate()) return nullptr;
    auto b = std::make_unique<BodyRec>();
    b->world = this;
    b->rb = rb;
    b->life = rb->life();
    b->id = nextId_++;
    rb->rec_ = b.get();
    bodies_.push_back(std::move(b));
    return rb->rec_;
}

void WorldImpl::Enabled(Component* c) {
    if (auto* col = dynamic_cast<Collider*>(c)) {
        if (ColliderRec* r = RecOf(col)) {
            r->registered = true;
            structDirty_ = true;
        }
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
        if (BodyRec* b = RecOf(rb)) {
            b->registered = true;
            structDirty_ = true;
        }
    }
}

void WorldImpl::Disabled(Component* c) {
    if (auto* col = dynamic_cast<Collider*>(c)) {
        if (col->rec_) {
            col->rec_->registered = false;
            structDirty_ = true;
        }
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
        if (rb->rec_) {
            rb->rec_->registered = false;
            structDirty_ = true;
        }
    }
}

void WorldImpl::Destroyed(Component* c) {
    if (auto* col = dynamic_cast<Collider*>(c)) {
        ColliderRec* r = col->rec_;
        if (!r) return;
        Detach(r);
        for (auto it = ignored_.begin(); it != ignored_.end();) {
            if (it->a == r->id || it->b == r->id) it = ignored_.erase(it);
            else ++it;
        }
        col->rec_ = nullptr;
        colliders_.erase(std::find_if(colliders_.begin(), colliders_.end(), [&](auto& p) { return p.get() == r; }));
        structDirty_ = true;
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
        BodyRec* b = rb->rec_;
        if (!b) return;
        RemoveBody(b);
        rb->rec_ = nullptr;
        bodies_.erase(std::find_if(bodies_.begin(), bodies_.end(), [&](auto& p) { return p.get() == b; }));
        structDirty_ = true;
    }
}

void WorldImpl::SceneUnloaded() {
    // A fresh Bullet world for every scene, so a race replays exactly whatever ran before it.
    for (auto& b : bodies_) RemoveBody(b.get());
    for (auto& c : colliders_) Detach(c.get());
    DestroyBullet();
    CreateBullet();
    touching_.clear();
    structDirty_ = true;
}

// ------------------------------------------------------------------ structure

void WorldImpl::Refresh() {
    if (!structDirty_) return;
    structDirty_ = false;

    // Records of components freed without a notice (only while the engine shuts down).
    for (size_t i = 0; i < bodies_.size();) {
        if (bodies_[i]->life->alive) {
            ++i;
            continue;
        }
        BodyRec* b = bodies_[i].get();
        for (ColliderRec* c : std::vector<ColliderRec*>(b->children)) Detach(c);
        for (ColliderRec* c : std::vector<ColliderRec*>(b->followers)) Detach(c);
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        bodies_.erase(bodies_.begin() + static_cast<long>(i));
    }
    for (size_t i = 0; i < colliders_.size();) {
        if (colliders_[i]->life->alive) {
            ++i;
            continue;
        }
        Detach(colliders_[i].get());
        colliders_.erase(colliders_.begin() + static_cast<long>(i));
    }

    for (auto& up : bodies_) {
        BodyRec* b = up.get();
        bool want = b->registered && b->rb->isActiveAndEnabled();
        if (want && !b->inWorld) AddBody(b);
        else if (!want && b->inWorld) RemoveBody(b);
    }
    for (auto& up : colliders_) {
        ColliderRec* c = up.get();
        Placement p = Placement::None;
        BodyRec* owner = nullptr;
        if (c->registered && c->col->isActiveAndEnabled()) {
            if (Rigidbody* rb = c->col->attachedRigidbody()) {
                BodyRec* b = rb->rec_;
                if (b && b->inWorld) {
                    owner = b;
                    p = (c->kind == ShapeKind::Mesh || c->col->isTrigger) ? Placement::Follower : Placement::Child;
                }
            } else {
                p = Placement::Static;
            }
        }
        if (p != c->placement || owner != c->owner) {
            Detach(c);
            Attach(c, p, owner);
        }
    }
    for (auto& up : bodies_)
        if (up->inWorld && up->shapeDirty) RebuildBody(up.get());
}

void WorldImpl::AddBody(BodyRec* b) {
    Rigidbody* rb = b->rb;
    b->kinematic = rb->isKinematic;
    b->constraints = rb->constraints;
    b->detect = rb->detectCollisions;
    b->ccd = rb->collisionDetectionMode;
    b->mass = std::isfinite(rb->mass) ? std::clamp(rb->mass, kMinMass, kMaxMass) : 1.0f;
    b->com = rb->com_;
    b->inertia = rb->inertia_;
    b->shape = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo ci(b->mass, nullptr, b->shape.get(), ToBt(b->inertia));
    ci.m_linearDamping = 0;
    ci.m_angularDamping = 0;
    ci.m_linearSleepingThreshold = kSleepLinear;
    ci.m_angularSleepingThreshold = kSleepAngular;
    b->body = std::make_unique<btRigidBody>(ci);
    btRigidBody* body = b->body.get();
    b->tag = ObjTag{b, nullptr};
    body->setUserPointer(&b->tag);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
    ApplyMass(b);
    body->setLinearFactor(ToBt(LinearFactor(b)));
    body->setAngularFactor(ToBt(AngularFactor(b)));
    Transform* t = rb->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    btTransform xf(ToBt(q), ToBt(p + q * b->com));
    body->setWorldTransform(xf);
    body->setInterpolationWorldTransform(xf);
    world_->addRigidBody(body, kGroupBody, kMaskAll);
    if (b->kinematic) {
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setLinearVelocity(ToBt(rb->velocity_));
        body->setAngularVelocity(ToBt(rb->angularVelocity_));
        if (rb->sleeping_) body->setActivationState(ISLAND_SLEEPING);
    }
    b->force = b->accel = b->torque = b->angAccel = Vector3(0.0f);
    b->pendingForces = false;
    b->hasMoveTarget = false;
    b->inWorld = true;
    b->shapeDirty = true;
    b->trVersion = t->worldVersion();
    b->parent = t->parent();
}

void WorldImpl::RemoveBody(BodyRec* b) {
    if (!b->inWorld) return;
    btRigidBody* body = b->body.get();
    if (b->life->alive) {
        Rigidbody* rb = b->rb;
        rb->velocity_ = b->kinematic ? Vector3(0.0f) : ToGlm(body->getLinearVelocity());
        rb->angularVelocity_ = b->kinematic ? Vector3(0.0f) : ToGlm(body->getAngularVelocity());
        rb->sleeping_ = body->getActivationState() == ISLAND_SLEEPING;
        rb->com_ = b->com;
        rb->inertia_ = b->inertia;
    }
    for (ColliderRec* c : std::vector<ColliderRec*>(b->children)) Detach(c);
    for (ColliderRec* c : std::vector<ColliderRec*>(b->followers)) Detach(c);
    world_->removeRigidBody(body);
    b->body.reset();
    b->shape.reset();
    b->compound.clear();
    b->inWorld = false;
}

void WorldImpl::Attach(ColliderRec* c, Placement p, BodyRec* owner) {
    c->placement = p;
    c->owner = owner;
    c->childIndex = -1;
    if (p == Placement::None) return;
    c->applied = ReadSettings(c);
    if (p == Placement::Child) {
        auto& v = owner->children;
        v.insert(std::upper_bound(v.begin(), v.end(), c, [](auto* x, auto* y) { return x->id < y->id; }), c);
        owner->shapeDirty = true;
        return;
    }
    if (p == Placement::Follower) {
        auto& v = owner->followers;
        v.insert(std::upper_bound(v.begin(), v.end(), c, [](auto* x, auto* y) { return x->id < y->id; }), c);
    }
    if (BuildShape(c, c->col->transform()->lossyScale())) CreateObject(c);
}

void WorldImpl::Detach(ColliderRec* c) {
    switch (c->placement) {
        case Placement::None:
            break;
        case Placement::Static:
        case Placement::Follower:
            if (c->object) {
                world_->removeCollisionObject(c->object.get());
                c->object.reset();
            }
            if (c->placement == Placement::Follower && c->owner) {
                auto& v = c->owner->followers;
                v.erase(std::remove(v.begin(), v.end(), c), v.end());
            }
            break;
        case Placement::Child:
            if (BodyRec* b = c->owner) {
                auto& v = b->children;
                v.erase(std::remove(v.begin(), v.end(), c), v.end());
                if (c->childIndex >= 0 && b->shape && c->childIndex < b->shape->getNumChildShapes()) {
                    // Bullet moves the last child into the freed slot; keep our index table in step.
                    int last = b->shape->getNumChildShapes() - 1;
                    b->shape->removeChildShapeByIndex(c->childIndex);
                    if (c->childIndex != last) {
                        b->compound[static_cast<size_t>(c->childIndex)] = b->compound[static_cast<size_t>(last)];
                        b->compound[static_cast<size_t>(c->childIndex)]->childIndex = c->childIndex;
                    }
                    b->compound.pop_back();
                }
                b->shapeDirty = true;
            }
            break;
    }
    c->shape.reset();
    c->mesh.reset();
    c->placement = Placement::None;
    c->owner = nullptr;
    c->childIndex = -1;
}

ShapeSettings WorldImpl::ReadSettings(const ColliderRec* c) const {
    const Collider* col = c->col;
    ShapeSettings s;
    s.kind = c->kind;
    s.center = col->center;
    s.trigger = col->isTrigger;
    s.layer = col->gameObject()->layer & 31;
    s.friction = col->material.dynamicFriction;
    s.bounciness = col->material.bounciness;
    switch (c->kind) {
        case ShapeKind::Box:
            s.size = static_cast<const BoxCollider*>(col)->size;
            break;
        case ShapeKind::Sphere:
            s.radius = static_cast<const SphereCollider*>(col)->radius;
            break;
        case ShapeKind::Capsule: {
            auto* cc = static_cast<const CapsuleCollider*>(col);
            s.radius = cc->radius;
            s.height = cc->height;
            s.direction = cc->direction;
            break;
        }
        case ShapeKind::Mesh: {
            auto* mc = static_cast<const MeshCollider*>(col);
            s.center = Vector3(0.0f);
            s.mesh = mc->sharedMesh.get();
            s.meshVersion = mc->sharedMesh ? mc->sharedMesh->version : 0;
            break;
        }
    }
    return s;
}

std::shared_ptr<MeshShape> WorldImpl::MeshShapeFor(ColliderRec* c, const MeshPtr& mesh) {
    if (!mesh) {
        LogOnce(c->warned, "MeshCollider on '" + ObjectName(c->col) + "' has no mesh; it collides with nothing");
        return nullptr;
    }
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        auto s = it->second.lock();
        if (s && s->source.lock() == mesh && s->version == mesh->version) return s;
    }
    const MeshData& m = *mesh;
    std::string problem;
    for (const Vector3& p : m.positions)
        if (!IsFinite(p)) problem = "a vertex is not a finite number";
    size_t usable = m.indices.size() / 3 * 3;
    for (size_t i = 0; i < usable && problem.empty(); ++i)
        if (m.indices[i] >= m.positions.size()) problem = "index " + std::to_string(m.indices[i]) + " is out of range";
    if (problem.empty() && usable == 0) problem = "it has no triangles";
    if (!problem.empty()) {
        LogOnce(c->warned, "Mesh '" + m.name + "' of the MeshCollider on '" + ObjectName(c->col) +
                               "' can't be used: " + problem + "; it collides with nothing");
        return nullptr;
    }
    if (usable != m.indices.size())
        LogOnce(c->warned, "Mesh '" + m.name + "' of the MeshCollider on '" + ObjectName(c->col) +
                               "' has an index count that is not a multiple of 3; the last indices are ignored");

    auto s = std::make_shared<MeshShape>();
    s->source = mesh;
    s->version = m.version;
    s->vertices.reserve(m.positions.size() * 3);
    for (const Vector3& p : m.positions) {
        s->vertices.push_back(p.x);
        s->vertices.push_back(p.y);
        s->vertices.push_back(p.z);
    }
    s->indices.assign(m.indices.begin(), m.indices.begin() + static_cast<long>(usable));
    s->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(usable / 3), s->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(m.positions.size()), s->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    s->bvh = std::make_unique<btBvhTriangleMeshShape>(s->array.get(), true, true);
    for (auto e = meshes_.begin(); e != meshes_.end();) {
        if (e->second.expired()) e = meshes_.erase(e);
        else ++e;
    }
    meshes_[mesh.get()] = s;
    return s;
}

bool WorldImpl::BuildShape(ColliderRec* c, const Vector3& lossyScale) {
    const ShapeSettings& s = c->applied;
    const std::string who = c->col->TypeName() + std::string(" on '") + ObjectName(c->col) + "'";
    if (!IsFinite(lossyScale)) {
        LogOnce(c->warned, who + " has a scale that is not a finite number; it collides with nothing");
        return false;
    }
    Vector3 a = glm::abs(lossyScale);
    BuiltShape out;
    switch (c->kind) {
        case ShapeKind::Box: {
            Vector3 half = glm::max(glm::abs(s.size) * a * 0.5f, Vector3(kMinExtent));
            if (!IsFinite(half) || MaxOf(half) > 1e7f) {
                LogOnce(c->warned, who + " has a size that can't be used; it collides with nothing");
                return false;
            }
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(std::min(0.04f, MinOf(half) * 0.5f));
            out.volume = 8.0f * half.x * half.y * half.z;
            out.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            float r = std::max(std::fabs(s.radius) * MaxOf(a), kMinExtent);
            if (!std::isfinite(r) || r > 1e7f) {
                LogOnce(c->warned, who + " has a radius that can't be used; it collides with nothing");
                return false;
            }
            out.volume = 4.0f / 3.0f * kPi * r * r * r;
            out.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeKind::Capsule: {
            int d = s.direction;
            if (d < 0 || d > 2) {
                LogOnce(c->warned, who + " has direction " + std::to_string(d) + "; using 1 (y)");
                d = 1;
            }
            float across = d == 0 ? std::max(a.y, a.z) : d == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
            float r = std::max(std::fabs(s.radius) * across, kMinExtent);
            float h = std::fabs(s.height) * a[d];
            float cyl = std::max(0.0f, h - 2.0f * r);
            if (!std::isfinite(r) || !std::isfinite(cyl) || r > 1e7f || cyl > 1e7f) {
                LogOnce(c->warned, who + " has a size that can't be used; it collides with nothing");
                return false;
            }
            out.volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
            if (d == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (d == 1) out.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else out.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        case ShapeKind::Mesh: {
            out.mesh = MeshShapeFor(c, static_cast<const MeshCollider*>(c->col)->sharedMesh);
            if (!out.mesh) return false;
            out.shape = std::make_unique<btScaledBvhTriangleMeshShape>(out.mesh->bvh.get(), MeshScaling(lossyScale));
            break;
        }
    }
    out.shape->setUserPointer(c);
    // Whoever used the old shape has let go of it (or is about to be given the new one).
    if (c->object) c->object->setCollisionShape(out.shape.get());
    c->shape = std::move(out.shape);
    c->mesh = std::move(out.mesh);
    c->volume = out.volume;
    c->appliedScale = lossyScale;
    return true;
}

void WorldImpl::CreateObject(ColliderRec* c) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(c->shape.get());
    int flags = c->placement == Placement::Follower ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                    : btCollisionObject::CF_STATIC_OBJECT;
    if (c->applied.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setFriction(c->applied.friction);
    o->setRestitution(c->applied.bounciness);
    c->tag = ObjTag{nullptr, c};
    o->setUserPointer(&c->tag);
    c->object = std::move(o);
    PlaceObject(c);
    world_->addCollisionObject(c->object.get(), kGroupStatic, kMaskAll);
    // Moved only by us: no per-step bounds update needed.
    c->object->setActivationState(ISLAND_SLEEPING);
    world_->updateSingleAabb(c->object.get());
}

void WorldImpl::PlaceObject(ColliderRec* c) {
    Transform* t = c->col->transform();
    c->version = t->worldVersion();
    c->parent = t->parent();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    if (c->kind != ShapeKind::Mesh) p += q * (t->lossyScale() * c->applied.center);
    if (!IsFinite(p) || !IsFinite(q)) {
        LogOnce(c->warned, "Collider on '" + ObjectName(c->col) + "' has a pose that is not a finite number");
        return;
    }
    btTransform xf(ToBt(q), ToBt(p));
    c->object->setWorldTransform(xf);
    c->object->setInterpolationWorldTransform(xf);
    if (c->object->getBroadphaseHandle()) world_->updateSingleAabb(c->object.get());
}

void WorldImpl::RefreshProxy(btCollisionObject* o) {
    if (!o || !o->getBroadphaseHandle()) return;
    world_->refreshBroadphaseProxy(o);
    world_->updateSingleAabb(o);
}

Vector3 WorldImpl::LinearFactor(const BodyRec* b) const {
    int c = b->constraints;
    return Vector3((c & RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}
Vector3 WorldImpl::AngularFactor(const BodyRec* b) const {
    int c = b->constraints;
    return Vector3((c & RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

void WorldImpl::ApplyMass(BodyRec* b) {
    btRigidBody* body = b->body.get();
    int flags = body->getCollisionFlags();
    if (b->kinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        body->setMassProps(b->mass, ToBt(b->inertia));
        flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
}

namespace {
// Principal moments about the centre of mass, off-diagonal terms dropped.
Vector3 CompoundInertia(const BodyRec* b) {
    float total = 0.0f;
    for (const ColliderRec* c : b->compound) total += c->volume;
    if (b->compound.empty() || total <= 0.0f) return Vector3(0.4f * b->mass * 0.25f);
    glm::mat3 sum(0.0f);
    for (const ColliderRec* c : b->compound) {
        float m = b->mass * c->volume / total;
        btVector3 li;
        c->shape->calculateLocalInertia(m, li);
        btQuaternion bq = c->localInBody.getRotation();
        glm::mat3 r = glm::mat3_cast(ToGlm(bq));
        glm::mat3 local(0.0f);
        local[0][0] = li.x();
        local[1][1] = li.y();
        local[2][2] = li.z();
        glm::mat3 ic = r * local * glm::transpose(r);
        Vector3 d = ToGlm(c->localInBody.getOrigin()) - b->com;
        ic += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
        sum += ic;
    }
    float floor = 1e-6f * b->mass;
    return Vector3(std::max(sum[0][0], floor), std::max(sum[1][1], floor), std::max(sum[2][2], floor));
}
}  // namespace

void WorldImpl::RebuildBody(BodyRec* b) {
    if (!b->inWorld) return;
    btRigidBody* body = b->body.get();
    Rigidbody* rb = b->rb;
    Transform* bt = rb->transform();
    bool wasSleeping = body->getActivationState() == ISLAND_SLEEPING;
    b->scale = bt->lossyScale();
    while (b->shape->getNumChildShapes() > 0) b->shape->removeChildShapeByIndex(b->shape->getNumChildShapes() - 1);
    b->compound.clear();
    uint64_t bodyVersion = bt->worldVersion();
    for (ColliderRec* c : b->children) {
        c->childIndex = -1;
        c->applied = ReadSettings(c);
        Transform* ct = c->col->transform();
        Vector3 pos;
        Quaternion rot;
        if (!RelativePose(ct, bt, pos, rot)) {
            structDirty_ = true;  // moved out from under the body
            continue;
        }
        Vector3 ls = ct->lossyScale();
        pos += rot * (ls * c->applied.center);
        c->version = ct->worldVersion() - bodyVersion;
        c->parent = ct->parent();
        if (!BuildShape(c, ls)) {
            c->shape.reset();
            continue;
        }
        c->localInBody = btTransform(ToBt(rot), ToBt(pos));
        c->childIndex = static_cast<int>(b->compound.size());
        b->compound.push_back(c);
    }
    if (rb->comExplicit_) {
        b->com = rb->com_;
    } else {
        float total = 0.0f;
        Vector3 sum(0.0f);
        for (ColliderRec* c : b->compound) {
            total += c->volume;
            sum += c->volume * ToGlm(c->localInBody.getOrigin());
        }
        b->com = total > 0.0f ? sum / total : Vector3(0.0f);
    }
    for (ColliderRec* c : b->compound) {
        btTransform t = c->localInBody;
        t.setOrigin(t.getOrigin() - ToBt(b->com));
        b->shape->addChildShape(t, c->shape.get());
    }
    b->inertia = rb->inertiaExplicit_ ? rb->inertia_ : CompoundInertia(b);
    rb->com_ = b->com;
    rb->inertia_ = b->inertia;
    ApplyMass(b);
    if (!b->compound.empty()) {
        const ShapeSettings& s = b->compound.front()->applied;
        body->setFriction(s.friction);
        body->setRestitution(s.bounciness);
    }
    b->sweepRadius = 0.0f;
    if (!b->compound.empty()) {
        btVector3 mn, mx;
        b->shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 size = mx - mn;
        b->sweepRadius = 0.4f * std::min(size.x(), std::min(size.y(), size.z()));
    }
    // Keep the object where it is; only the body's frame moved with the centre of mass.
    Vector3 p = bt->position();
    Quaternion q = bt->rotation();
    btTransform xf(ToBt(q), ToBt(p + q * b->com));
    body->setWorldTransform(xf);
    body->setInterpolationWorldTransform(xf);
    body->updateInertiaTensor();
    b->trVersion = bodyVersion;
    b->parent = bt->parent();
    RefreshProxy(body);
    if (!wasSleeping || b->kinematic) body->activate(true);
    b->shapeDirty = false;
}

void WorldImpl::ApplyBodySettings(BodyRec* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    float m = rb->mass;
    if (!std::isfinite(m) || m < kMinMass || m > kMaxMass) {
        float fixed = std::isfinite(m) ? std::clamp(m, kMinMass, kMaxMass) : 1.0f;
        LogOnce(b->warned, "Rigidbody on '" + ObjectName(rb) + "' has mass " + Num(m) + "; using " + Num(fixed));
        m = fixed;
    }
    if (rb->isKinematic != b->kinematic) {
        Vector3 v = ToGlm(body->getLinearVelocity());
        Vector3 w = ToGlm(body->getAngularVelocity());
        world_->removeRigidBody(body);
        b->kinematic = rb->isKinematic;
        ApplyMass(b);
        world_->addRigidBody(body, kGroupBody, kMaskAll);
        if (b->kinematic) {
            body->forceActivationState(DISABLE_DEACTIVATION);
            b->hasMoveTarget = false;
        } else {
            body->forceActivationState(ACTIVE_TAG);
            body->setLinearVelocity(ToBt(v * LinearFactor(b)));
            body->setAngularVelocity(ToBt(w * AngularFactor(b)));
            // The body takes over from here: start from the transform's pose without a jump.
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
        world_->updateSingleAabb(body);
    }
    if (!SameFloat(m, b->mass)) {
        b->mass = m;
        if (!rb->inertiaExplicit_) {
            b->inertia = CompoundInertia(b);
            rb->inertia_ = b->inertia;
        }
        ApplyMass(b);
    }
    if (rb->constraints != b->constraints) {
        b->constraints = rb->constraints;
        body->setLinearFactor(ToBt(LinearFactor(b)));
        body->setAngularFactor(ToBt(AngularFactor(b)));
    }
    if (rb->detectCollisions != b->detect) {
        b->detect = rb->detectCollisions;
        RefreshProxy(body);
        body->activate(true);
    }
    if (rb->collisionDetectionMode != b->ccd) {
        b->ccd = rb->collisionDetectionMode;
        b->shapeDirty = true;
    }
}

// ------------------------------------------------------------------ filters

bool WorldImpl::PairIgnored(const ColliderRec* a, const ColliderRec* b) const {
    if ((layerMatrix_[a->applied.layer] >> b->applied.layer) & 1u) return true;
    if (ignored_.empty()) return false;
    return ignored_.count(MakeKey(a->id, b->id)) != 0;
}

bool WorldImpl::NeedPair(const ObjTag& a, const ObjTag& b) const {
    const BodyRec* ba = a.body ? a.body : (a.collider ? a.collider->owner : nullptr);
    const BodyRec* bb = b.body ? b.body : (b.collider ? b.collider->owner : nullptr);
    if (ba && ba == bb) return false;
    bool aMoving = a.body && !a.body->kinematic;
    bool bMoving = b.body && !b.body->kinematic;
    if (!aMoving && !bMoving) {
        // Without a dynamic body only a trigger meets something: a kinematic body, or anything when
        // the trigger itself rides on a body.
        bool aTrig = a.collider && a.collider->applied.trigger;
        bool bTrig = b.collider && b.collider->applied.trigger;
        if (!(aTrig && (b.body || ba)) && !(bTrig && (a.body || bb))) return false;
    }
    if ((ba && !ba->detect) || (bb && !bb->detect)) return false;
    auto each = [](const ObjTag& t, auto&& fn) {
        if (t.collider) return fn(t.collider);
        for (const ColliderRec* c : t.body->compound)
            if (fn(c)) return true;
        return false;
    };
    return each(a, [&](const ColliderRec* ca) {
        return each(b, [&](const ColliderRec* cb) { return !PairIgnored(ca, cb); });
    });
}

bool WorldImpl::Queryable(const ColliderRec* c, int layerMask) const {
    if (!c || !c->life->alive) return false;
    if (c->applied.trigger && !queriesHitTriggers) return false;
    int layer = c->col->gameObject()->layer & 31;
    return (static_cast<uint32_t>(layerMask) >> layer) & 1u;
}

bool WorldImpl::AnyQueryable(const ObjTag& t, int layerMask) const {
    if (t.collider) return Queryable(t.collider, layerMask);
    if (!t.body) return false;
    for (const ColliderRec* c : t.body->compound)
        if (Queryable(c, layerMask)) return true;
    return false;
}

ColliderRec* WorldImpl::Resolve(const ObjTag* t, int childIndex) const {
    if (!t) return nullptr;
    if (t->collider) return t->collider;
    if (t->body && childIndex >= 0 && childIndex < static_cast<int>(t->body->compound.size()))
        return t->body->compound[static_cast<size_t>(childIndex)];
    return nullptr;
}

void WorldImpl::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || !a->alive() || !b->alive()) {
        Log::Error("IgnoreCollision needs two colliders; one of them is null");
        return;
    }
    if (a == b) return;
    ColliderRec* ra = RecOf(a);
    ColliderRec* rb = RecOf(b);
    if (!ra || !rb || ra->world != this || rb->world != this) return;
    PairKey k = MakeKey(ra->id, rb->id);
    bool changed = ignore ? ignored_.insert(k).second : ignored_.erase(k) != 0;
    if (changed) RefreshPairsOf(ra, rb);
}

bool WorldImpl::IsIgnored(Collider* a, Collider* b) const {
    if (!a || !b || !a->rec_ || !b->rec_) return false;
    return ignored_.count(MakeKey(a->rec_->id, b->rec_->id)) != 0;
}

void WorldImpl::RefreshPairsOf(ColliderRec* a, ColliderRec* b) {
    Refresh();
    auto objectOf = [](ColliderRec* c) -> btCollisionObject* {
        if (c->placement == Placement::Child && c->owner) return c->owner->body.get();
        return c->object.get();
    };
    btCollisionObject* oa = objectOf(a);
    btCollisionObject* ob = objectOf(b);
    if (!oa || !ob) return;
    // Rebuilding the pairs of the moving side drops the old contacts (or lets the pair be found again).
    btCollisionObject* o = a->placement == Placement::Static ? ob : oa;
    RefreshProxy(o);
    o->activate(true);
}

void WorldImpl::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(a) + " and " +
                   std::to_string(b));
        return;
    }
    uint32_t before = layerMatrix_[a];
    if (ignore) {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    } else {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    }
    if (before == layerMatrix_[a]) return;
    Refresh();
    for (auto& up : bodies_) {
        if (!up->inWorld) continue;
        RefreshProxy(up->body.get());
        up->body->activate(true);
        for (ColliderRec* f : up->followers) RefreshProxy(f->object.get());
    }
}

bool WorldImpl::LayersIgnored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix_[a] >> b) & 1u;
}

// ------------------------------------------------------------------ the step

void WorldImpl::SyncBodies() {
    for (auto& up : bodies_) {
        BodyRec* b = up.get();
        if (!b->inWorld) continue;
        ApplyBodySettings(b);
        btRigidBody* body = b->body.get();
        Transform* t = b->rb->transform();
        uint64_t v = t->worldVersion();
        if (b->kinematic && b->hasMoveTarget) {
            btTransform xf(ToBt(b->moveRotation), ToBt(b->movePosition + b->moveRotation * b->com));
            body->setWorldTransform(xf);
            world_->updateSingleAabb(body);
        } else if (v != b->trVersion || t->parent() != b->parent) {
            Vector3 p = t->position();
            Quaternion q = t->rotation();
            if (IsFinite(p) && IsFinite(q)) {
                btTransform xf(ToBt(q), ToBt(p + q * b->com));
                body->setWorldTransform(xf);
                // A kinematic body travels from its last pose (so it gets a velocity); a dynamic one jumps.
                if (!b->kinematic) body->setInterpolationWorldTransform(xf);
                body->updateInertiaTensor();
                world_->updateSingleAabb(body);
                body->activate(true);
            } else {
                LogOnce(b->warned, "Rigidbody on '" + ObjectName(b->rb) + "' was moved to a pose that is not finite");
            }
            b->trVersion = v;
            b->parent = t->parent();
        }

        bool rebuild = b->shapeDirty || !SameVector(t->lossyScale(), b->scale);
        bool moved = false;
        for (size_t i = 0; i < b->children.size() && !rebuild; ++i) {
            ColliderRec* c = b->children[i];
            ShapeSettings s = ReadSettings(c);
            if (!SameSettings(s, c->applied)) {
                if (s.trigger != c->applied.trigger) structDirty_ = true;
                rebuild = true;
                break;
            }
            Transform* ct = c->col->transform();
            uint64_t rv = ct->worldVersion() - v;
            if (rv == c->version && ct->parent() == c->parent) continue;
            if (!SameVector(ct->lossyScale(), c->appliedScale)) {
                rebuild = true;
                break;
            }
            Vector3 pos;
            Quaternion rot;
            c->version = rv;
            c->parent = ct->parent();
            if (!RelativePose(ct, t, pos, rot)) {
                structDirty_ = true;
                continue;
            }
            pos += rot * (c->appliedScale * c->applied.center);
            c->localInBody = btTransform(ToBt(rot), ToBt(pos));
            if (c->childIndex >= 0) {
                btTransform local = c->localInBody;
                local.setOrigin(local.getOrigin() - ToBt(b->com));
                b->shape->updateChildTransform(c->childIndex, local, true);
                moved = true;
            }
        }
        if (rebuild) RebuildBody(b);
        else if (moved) world_->updateSingleAabb(body);

        for (ColliderRec* f : b->followers) {
            ShapeSettings s = ReadSettings(f);
            Transform* ft = f->col->transform();
            uint64_t fv = ft->worldVersion();
            if (ft->parent() != f->parent) {
                if (f->col->attachedRigidbody() != b->rb) {
                    structDirty_ = true;
                    continue;
                }
                fv = ~fv;  // force the pose update below
            }
            if (!SameSettings(s, f->applied)) {
                if (s.trigger != f->applied.trigger) {
                    structDirty_ = true;
                    continue;
                }
                f->applied = s;
                if (BuildShape(f, ft->lossyScale()) && !f->object) CreateObject(f);
                if (f->object) RefreshProxy(f->object.get());
            } else if (fv != f->version && f->object && !SameVector(ft->lossyScale(), f->appliedScale)) {
                if (f->kind == ShapeKind::Mesh) {
                    static_cast<btScaledBvhTriangleMeshShape*>(f->shape.get())->setLocalScaling(MeshScaling(ft->lossyScale()));
                    f->appliedScale = ft->lossyScale();
                } else {
                    BuildShape(f, ft->lossyScale());
                }
            }
            if (f->object && fv != f->version) PlaceObject(f);
        }
    }
}

void WorldImpl::SyncStatics() {
    for (auto& up : colliders_) {
        ColliderRec* c = up.get();
        if (c->placement != Placement::Static) continue;
        ShapeSettings s = ReadSettings(c);
        bool settingsChanged = !SameSettings(s, c->applied);
        Transform* t = c->col->transform();
        uint64_t v = t->worldVersion();
        bool moved = v != c->version || t->parent() != c->parent;
        if (!settingsChanged && !moved) continue;
        if (moved && c->col->attachedRigidbody()) {
            structDirty_ = true;  // moved under a rigid body
            continue;
        }
        if (settingsChanged && s.trigger != c->applied.trigger) {
            Detach(c);
            Attach(c, Placement::Static, nullptr);
            continue;
        }
        Vector3 ls = t->lossyScale();
        if (settingsChanged || !c->object) {
            c->applied = s;
            bool built = BuildShape(c, ls);
            if (!built && c->object) {
                world_->removeCollisionObject(c->object.get());
                c->object.reset();
            } else if (built && !c->object) {
                CreateObject(c);
            } else if (built) {
                c->object->setFriction(s.friction);
                c->object->setRestitution(s.bounciness);
                PlaceObject(c);
                RefreshProxy(c->object.get());
            }
            c->version = v;
            c->parent = t->parent();
            continue;
        }
        if (!SameVector(ls, c->appliedScale)) {
            if (c->kind == ShapeKind::Mesh) {
                static_cast<btScaledBvhTriangleMeshShape*>(c->shape.get())->setLocalScaling(MeshScaling(ls));
                c->appliedScale = ls;
            } else if (BuildShape(c, ls)) {
                RefreshProxy(c->object.get());
            }
        }
        PlaceObject(c);
    }
}

void WorldImpl::PrepareQuery() {
    Refresh();
    SyncBodies();
    if (structDirty_) {
        Refresh();
        SyncBodies();
    }
}

void WorldImpl::SyncTransforms() {
    PrepareQuery();
    SyncStatics();
    if (structDirty_) PrepareQuery();
}

void WorldImpl::IntegrateForces(float dt) {
    for (auto& up : bodies_) {
        BodyRec* b = up.get();
        b->stepped = false;
        if (!b->inWorld) continue;
        btRigidBody* body = b->body.get();
        if (b->kinematic) {
            b->force = b->accel = b->torque = b->angAccel = Vector3(0.0f);
            b->pendingForces = false;
            continue;
        }
        if (!body->isActive()) {
            if (!b->pendingForces) {
                b->preVelocity = ToGlm(body->getLinearVelocity());
                continue;
            }
            body->activate(true);
        }
        Rigidbody* rb = b->rb;
        Vector3 v = ToGlm(body->getLinearVelocity());
        Vector3 w = ToGlm(body->getAngularVelocity());
        Vector3 a = b->accel + b->force * body->getInvMass();
        if (rb->useGravity) a += gravity;
        v += a * dt;
        v *= std::max(0.0f, 1.0f - std::max(0.0f, rb->drag) * dt);
        v *= LinearFactor(b);
        Vector3 alpha = ToGlm(body->getInvInertiaTensorWorld() * ToBt(b->torque)) + b->angAccel;
        w += alpha * dt;
        w *= std::max(0.0f, 1.0f - std::max(0.0f, rb->angularDrag) * dt);
        w *= AngularFactor(b);
        float maxW = std::max(0.0f, rb->maxAngularVelocity);
        float lw = Magnitude(w);
        if (lw > maxW) w *= maxW / lw;
        body->setLinearVelocity(ToBt(v));
        body->setAngularVelocity(ToBt(w));
        b->preVelocity = v;
        b->preOrigin = body->getWorldTransform().getOrigin();
        b->stepped = true;
        b->force = b->accel = b->torque = b->angAccel = Vector3(0.0f);
        b->pendingForces = false;
    }
}

void WorldImpl::WriteBack() {
    for (auto& up : bodies_) {
        BodyRec* b = up.get();
        if (!b->inWorld) continue;
        btRigidBody* body = b->body.get();
        Transform* t = b->rb->transform();
        if (b->kinematic) {
            if (b->hasMoveTarget) {
                t->SetPositionAndRotation(b->movePosition, b->moveRotation);
                b->hasMoveTarget = false;
            }
            continue;
        }
        if (!b->stepped && !body->isActive()) continue;
        const btTransform& xf = body->getWorldTransform();
        Vector3 origin = ToGlm(xf.getOrigin());
        Quaternion q = glm::normalize(ToGlm(xf.getRotation()));
        Vector3 v = ToGlm(body->getLinearVelocity());
        Vector3 w = ToGlm(body->getAngularVelocity());
        if (!IsFinite(origin) || !IsFinite(q) || !IsFinite(v) || !IsFinite(w)) {
            LogOnce(b->warned, "Rigidbody on '" + ObjectName(b->rb) +
                                   "' left the numeric range; it was put back where it was and stopped");
            Vector3 p = t->position();
            Quaternion tq = t->rotation();
            btTransform back(ToBt(tq), ToBt(p + tq * b->com));
            body->setWorldTransform(back);
            body->setInterpolationWorldTransform(back);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            world_->updateSingleAabb(body);
            continue;
        }
        float maxW = std::max(0.0f, b->rb->maxAngularVelocity);
        float lw = Magnitude(w);
        if (lw > maxW) body->setAngularVelocity(ToBt(w * (maxW / lw)));
        if (b->ccd == CollisionDetectionMode::Continuous && b->stepped) {
            SweepFastBody(b);
            origin = ToGlm(body->getWorldTransform().getOrigin());
        }
        t->SetPositionAndRotation(origin - q * b->com, q);
    }
    // Only now, after every body wrote its pose (a body may sit under another one).
    for (auto& up : bodies_)
        if (up->inWorld) up->trVersion = up->rb->transform()->worldVersion();
}

namespace {
// Finds the first thing a fast body's swept sphere ran into during the step.
class BodySweep : public btCollisionWorld::ConvexResultCallback {
public:
    BodySweep(const WorldImpl* w, const BodyRec* b, const btVector3& motion) : w_(w), b_(b), motion_(motion) {
        m_collisionFilterGroup = kGroupQuery;
        m_collisionFilterMask = kMaskAll;
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        const ObjTag* t = TagOf(o);
        if (!t || o == b_->body.get() || !o->hasContactResponse()) return false;
        return w_->NeedPair(b_->tag, *t);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(motion_) >= 0) return m_closestHitFraction;  // moving away from it
        if (r.m_hitFraction <= 0) return m_closestHitFraction;  // already touching: the solver's job
        if (r.m_hitFraction < m_closestHitFraction) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }

private:
    const WorldImpl* w_;
    const BodyRec* b_;
    btVector3 motion_;
};
}  // namespace

void WorldImpl::SweepFastBody(BodyRec* b) {
    btRigidBody* body = b->body.get();
    btTransform xf = body->getWorldTransform();
    btVector3 motion = xf.getOrigin() - b->preOrigin;
    float r = b->sweepRadius;
    if (r <= 0.0f || motion.length2() <= r * r) return;
    btSphereShape sphere(r);
    BodySweep q(this, b, motion);
    world_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), b->preOrigin),
                            btTransform(btQuaternion::getIdentity(), xf.getOrigin()), q, 0.0f);
    if (q.m_closestHitFraction >= 1.0f) return;
    // Stop at the first surface; the next step's contacts take it from there.
    xf.setOrigin(b->preOrigin + motion * q.m_closestHitFraction);
    body->setWorldTransform(xf);
    body->setInterpolationWorldTransform(xf);
    world_->updateSingleAabb(body);
}

namespace {
struct TouchPoint {
    PairKey key;
    ColliderRec* first;   // lower id
    ColliderRec* second;
    Vector3 point;
    Vector3 normal;  // toward first
    float separation;
};

struct PendingEvent {
    bool trigger = false;
    Ref<Collider> first, second;
    std::vector<Ref<GameObject>> firstTargets, secondTargets;
    Collision forFirst, forSecond;
};

Vector3 VelocityOf(const ColliderRec* c) {
    const BodyRec* b = c->owner;
    if (!b || !b->inWorld || !b->body) return Vector3(0.0f);
    if (b->kinematic) return ToGlm(b->body->getLinearVelocity());
    return b->preVelocity;
}

std::vector<Ref<GameObject>> TargetsOf(const ColliderRec* c) {
    std::vector<Ref<GameObject>> out;
    GameObject* own = c->col->gameObject();
    GameObject* bodyObj = c->owner ? c->owner->rb->gameObject() : nullptr;
    if (bodyObj) out.emplace_back(bodyObj);
    if (own != bodyObj) out.emplace_back(own);
    return out;
}

Collision CollisionFor(const ColliderRec* self, const ColliderRec* other, const std::vector<TouchPoint>& pts,
                       size_t begin, size_t end, bool selfIsFirst) {
    Collision col;
    col.collider = other->col;
    Rigidbody* orb = other->owner ? other->owner->rb : nullptr;
    col.rigidbody = orb;
    GameObject* og = orb ? orb->gameObject() : other->col->gameObject();
    col.gameObject = og;
    col.transform = og->transform();
    col.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    col.contacts.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        ContactPoint cp;
        cp.point = pts[i].point;
        cp.normal = selfIsFirst ? pts[i].normal : -pts[i].normal;
        cp.separation = pts[i].separation;
        cp.thisCollider = self->col;
        cp.otherCollider = other->col;
        col.contacts.push_back(std::move(cp));
    }
    return col;
}

template <class Fn>
void SendTo(const std::vector<Ref<GameObject>>& targets, Fn&& fn) {
    for (const Ref<GameObject>& r : targets) {
        GameObject* go = r.get();
        if (!go || !go->activeInHierarchy()) continue;
        std::vector<Component*> comps;
        comps.reserve(go->components().size());
        for (auto& c : go->components()) comps.push_back(c.get());
        for (Component* c : comps)
            if (c->alive() && c->awoken() && c->isActiveAndEnabled()) fn(c);
    }
}
}  // namespace

void WorldImpl::Events() {
    std::vector<TouchPoint> pts;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const ObjTag* ta = TagOf(m->getBody0());
        const ObjTag* tb = TagOf(m->getBody1());
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderRec* ca = Resolve(ta, p.m_index0);
            ColliderRec* cb = Resolve(tb, p.m_index1);
            if (!ca || !cb || ca == cb) continue;
            bool trigger = ca->applied.trigger || cb->applied.trigger;
            float d = p.getDistance();
            if (d >= (trigger ? 0.0f : kTouchSlop)) continue;
            Vector3 mid = 0.5f * (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB()));
            Vector3 towardA = ToGlm(p.m_normalWorldOnB);
            if (ca->id < cb->id) pts.push_back({MakeKey(ca->id, cb->id), ca, cb, mid, towardA, d});
            else pts.push_back({MakeKey(ca->id, cb->id), cb, ca, mid, -towardA, d});
        }
    }
    std::stable_sort(pts.begin(), pts.end(), [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });

    std::vector<PairKey> now;
    std::vector<PendingEvent> events;
    for (size_t i = 0; i < pts.size();) {
        size_t j = i;
        while (j < pts.size() && pts[j].key == pts[i].key) ++j;
        const PairKey& key = pts[i].key;
        now.push_back(key);
        if (!std::binary_search(touching_.begin(), touching_.end(), key)) {
            ColliderRec* a = pts[i].first;
            ColliderRec* b = pts[i].second;
            PendingEvent e;
            e.trigger = a->applied.trigger || b->applied.trigger;
            e.first = a->col;
            e.second = b->col;
            e.firstTargets = TargetsOf(a);
            e.secondTargets = TargetsOf(b);
            if (!e.trigger) {
                e.forFirst = CollisionFor(a, b, pts, i, j, true);
                e.forSecond = CollisionFor(b, a, pts, i, j, false);
            }
            events.push_back(std::move(e));
        }
        i = j;
    }
    touching_ = std::move(now);

    for (PendingEvent& e : events) {
        if (e.trigger) {
            Collider* a = e.first.get();
            Collider* b = e.second.get();
            if (!a || !b) continue;
            SendTo(e.firstTargets, [&](Component* c) { c->OnTriggerEnter(b); });
            SendTo(e.secondTargets, [&](Component* c) { c->OnTriggerEnter(a); });
        } else {
            SendTo(e.firstTargets, [&](Component* c) { c->OnCollisionEnter(e.forFirst); });
            SendTo(e.secondTargets, [&](Component* c) { c->OnCollisionEnter(e.forSecond); });
        }
    }
}

void WorldImpl::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Refresh();
    SyncBodies();
    SyncStatics();
    if (structDirty_) {
        Refresh();
        SyncBodies();
        SyncStatics();
    }
    IntegrateForces(dt);
    world_->stepSimulation(dt, 0, dt);
    WriteBack();
    Events();
}

void WorldImpl::BodyMoved(BodyRec* b) {
    if (!b->inWorld) return;
    btRigidBody* body = b->body.get();
    Transform* t = b->rb->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    btTransform xf(ToBt(q), ToBt(p + q * b->com));
    body->setWorldTransform(xf);
    body->setInterpolationWorldTransform(xf);
    body->updateInertiaTensor();
    world_->updateSingleAabb(body);
    body->activate(true);
    b->trVersion = t->worldVersion();
    b->hasMoveTarget = false;
}

Bounds WorldImpl::ColliderBounds(const ColliderRec* c) const {
    Bounds out;
    btTransform xf;
    if ((c->placement == Placement::Static || c->placement == Placement::Follower) && c->object && c->shape) {
        xf = c->object->getWorldTransform();
    } else if (c->placement == Placement::Child && c->owner && c->owner->body && c->childIndex >= 0 && c->shape) {
        xf = c->owner->body->getWorldTransform() * c->owner->shape->getChildTransform(c->childIndex);
    } else {
        return out;
    }
    btVector3 mn, mx;
    c->shape->getAabb(xf, mn, mx);
    out.center = ToGlm((mn + mx) * 0.5f);
    out.extents = ToGlm((mx - mn) * 0.5f);
    return out;
}

PhysicsWorld::Stats WorldImpl::stats() const {
    PhysicsWorld::Stats s;
    for (auto& b : bodies_)
        if (b->inWorld) ++s.bodies;
    for (auto& c : colliders_) {
        if (c->placement == Placement::Static && c->object) ++s.staticColliders;
        else if (c->placement == Placement::Child && c->childIndex >= 0) ++s.bodyColliders;
        else if (c->placement == Placement::Follower && c->object) ++s.followers;
    }
    s.manifolds = dispatcher_ ? dispatcher_->getNumManifolds() : 0;
    return s;
}

// ------------------------------------------------------------------ queries

namespace {
struct HitRecord {
    ColliderRec* collider = nullptr;
    float fraction = 1.0f;
    Vector3 normal{0.0f};
    int triangle = -1;
};

class RayQuery : public btCollisionWorld::RayResultCallback {
public:
    RayQuery(const WorldImpl* w, int mask, const Vector3& dir, bool all) : w_(w), mask_(mask), dir_(dir), all_(all) {
        m_collisionFilterGroup = kGroupQuery;
        m_collisionFilterMask = kMaskAll;
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!RayResultCallback::needsCollision(p)) return false;
        const ObjTag* t = TagOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        return t && w_->AnyQueryable(*t, mask_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ObjTag* t = TagOf(r.m_collisionObject);
        int sub = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = w_->Resolve(t, sub);
        if (!c || !w_->Queryable(c, mask_)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vector3 normal = Normalized(ToGlm(n));
        int tri = -1;
        if (c->kind == ShapeKind::Mesh) {
            tri = sub;
            normal = w_->MeshHitNormal(c, tri, dir_, normal);
        } else if (Dot(normal, dir_) > 0.0f) {
            return m_closestHitFraction;  // the ray started inside this shape and is on its way out
        }
        float f = r.m_hitFraction;
        if (all_) {
            auto it = std::find_if(hits.begin(), hits.end(), [&](const HitRecord& h) { return h.collider == c; });
            if (it == hits.end()) hits.push_back({c, f, normal, tri});
            else if (f < it->fraction) *it = HitRecord{c, f, normal, tri};
            return m_closestHitFraction;
        }
        if (f < m_closestHitFraction) {
            best = HitRecord{c, f, normal, tri};
            m_closestHitFraction = f;
            m_collisionObject = r.m_collisionObject;
        }
        return m_closestHitFraction;
    }

    HitRecord best;
    std::vector<HitRecord> hits;

private:
    const WorldImpl* w_;
    int mask_;
    Vector3 dir_;
    bool all_;
};

class SweepQuery : public btCollisionWorld::ConvexResultCallback {
public:
    SweepQuery(const WorldImpl* w, int mask) : w_(w), mask_(mask) {
        m_collisionFilterGroup = kGroupQuery;
        m_collisionFilterMask = kMaskAll;
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!ConvexResultCallback::needsCollision(p)) return false;
        const ObjTag* t = TagOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        return t && w_->AnyQueryable(*t, mask_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ObjTag* t = TagOf(r.m_hitCollisionObject);
        int sub = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = w_->Resolve(t, sub);
        if (!c || !w_->Queryable(c, mask_)) return m_closestHitFraction;
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;  // overlapping at the start
        if (r.m_hitFraction < m_closestHitFraction) {
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            best = HitRecord{c, r.m_hitFraction, Normalized(ToGlm(n)), c->kind == ShapeKind::Mesh ? sub : -1};
            point = ToGlm(r.m_hitPointLocal);
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }

    HitRecord best;
    Vector3 point{0.0f};

private:
    const WorldImpl* w_;
    int mask_;
};

// Clips [0, maxDistance] of the ray to the world's bounds (grown by pad). Short segments keep the
// hit fractions precise whatever length the caller asked for.
bool ClipRay(btBroadphaseInterface* bp, const Vector3& o, const Vector3& d, float maxDistance, float pad, double& t0,
             double& t1) {
    btVector3 mn, mx;
    bp->getBroadphaseAabb(mn, mx);
    double lo = 0.0, hi = maxDistance;
    for (int i = 0; i < 3; ++i) {
        double a = mn[i] - pad - 0.1, b = mx[i] + pad + 0.1;
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < a || o[i] > b) return false;
            continue;
        }
        double ta = (a - o[i]) / d[i], tb = (b - o[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        lo = std::max(lo, ta);
        hi = std::min(hi, tb);
        if (lo > hi) return false;
    }
    t0 = lo;
    t1 = hi;
    return true;
}

void FillHit(RaycastHit& out, const HitRecord& h, const Vector3& origin, const Vector3& dir, double distance) {
    out.distance = static_cast<float>(distance);
    out.point = origin + dir * out.distance;
    out.normal = h.normal;
    out.collider = h.collider->col;
    Rigidbody* rb = h.collider->owner ? h.collider->owner->rb : nullptr;
    out.rigidbody = rb;
    out.transform = rb ? rb->transform() : h.collider->col->transform();
    out.triangleIndex = h.triangle;
}
}  // namespace

Vector3 WorldImpl::MeshHitNormal(const ColliderRec* c, int triangle, const Vector3& rayDir,
                                 const Vector3& fallback) const {
    const MeshShape* m = c->mesh.get();
    if (!m || !c->object || triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= m->indices.size()) return fallback;
    btVector3 s = static_cast<const btScaledBvhTriangleMeshShape*>(c->shape.get())->getLocalScaling();
    auto vert = [&](int k) {
        size_t i = static_cast<size_t>(m->indices[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(k)]) * 3;
        return btVector3(m->vertices[i], m->vertices[i + 1], m->vertices[i + 2]) * s;
    };
    btVector3 v0 = vert(0), v1 = vert(1), v2 = vert(2);
    btVector3 n = (v1 - v0).cross(v2 - v0);
    if (n.length2() < 1e-24f) return fallback;
    Vector3 out = Normalized(ToGlm(c->object->getWorldTransform().getBasis() * n));
    if (out == vec3::zero) return fallback;
    return Dot(out, rayDir) > 0.0f ? -out : out;
}

bool WorldImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                        RaycastHit* hit, std::vector<RaycastHit>* all) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
    float len = Magnitude(direction);
    if (len < 1e-8f) return false;
    Vector3 dir = direction / len;
    PrepareQuery();
    double t0, t1;
    if (!ClipRay(broadphase_.get(), origin, dir, maxDistance, 0.0f, t0, t1)) return false;
    btVector3 from = ToBt(origin + dir * static_cast<float>(t0));
    btVector3 to = ToBt(origin + dir * static_cast<float>(t1));
    RayQuery q(this, layerMask, dir, all != nullptr);
    world_->rayTest(from, to, q);
    if (all) {
        std::sort(q.hits.begin(), q.hits.end(), [](const HitRecord& a, const HitRecord& b) {
            return a.fraction < b.fraction || (a.fraction == b.fraction && a.collider->id < b.collider->id);
        });
        for (const HitRecord& h : q.hits) {
            RaycastHit r;
            FillHit(r, h, origin, dir, t0 + static_cast<double>(h.fraction) * (t1 - t0));
            all->push_back(std::move(r));
        }
        return !q.hits.empty();
    }
    if (!q.best.collider) return false;
    if (hit) FillHit(*hit, q.best, origin, dir, t0 + static_cast<double>(q.best.fraction) * (t1 - t0));
    return true;
}

bool WorldImpl::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                           int layerMask, RaycastHit& hit) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance <= 0.0f ||
        !std::isfinite(radius) || radius <= 0.0f)
        return false;
    float len = Magnitude(direction);
    if (len < 1e-8f) return false;
    Vector3 dir = direction / len;
    PrepareQuery();
    double t0, t1;
    if (!ClipRay(broadphase_.get(), origin, dir, maxDistance, radius, t0, t1)) return false;
    t0 = 0.0;  // the sweep must start where the caller's sphere is
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * static_cast<float>(t1)));
    SweepQuery q(this, layerMask);
    world_->convexSweepTest(&sphere, from, to, q, 0.0f);
    if (!q.best.collider) return false;
    FillHit(hit, q.best, origin, dir, static_cast<double>(q.best.fraction) * t1);
    hit.point = q.point;
    return true;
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
