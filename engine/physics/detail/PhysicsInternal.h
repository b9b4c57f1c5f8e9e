#pragma once
// Bullet-side records of the physics module and the helpers its files share. Only the physics
// .cpp files include this.
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MeshData.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace eng::physics_detail {

inline constexpr int kGroupBody = 1;
inline constexpr int kGroupStatic = 2;
inline constexpr int kGroupQuery = 1 << 14;  // rays and sweeps; every object's mask contains it
inline constexpr int kMaskAll = -1;
// Contact points closer than this count as touching (solid pairs); trigger pairs must overlap.
inline constexpr float kTouchSlop = 0.01f;
// A mesh axis scaled to zero keeps this much, so the mesh lies flat instead of degenerating.
inline constexpr float kMinMeshScale = 1e-3f;
inline constexpr float kMinExtent = 1e-4f;
inline constexpr float kSleepLinear = 0.1f;
inline constexpr float kSleepAngular = 0.1f;
inline constexpr float kMinMass = 1e-7f;
inline constexpr float kMaxMass = 1e9f;
inline constexpr float kPi = 3.14159265358979f;

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 ToGlm(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion ToGlm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool SameFloat(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
// Name of the component's object for log lines ("?" without one).
std::string ObjectName(const Component* c);

// Pose of `t` relative to its ancestor `root`, in root's axes and world units.
inline bool RelativePose(const Transform* t, const Transform* root, Vector3& pos, Quaternion& rot) {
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

inline btVector3 MeshScaling(const Vector3& s) {
    btVector3 out(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        float m = std::max(std::fabs(s[i]), kMinMeshScale);
        out[i] = s[i] < 0.0f ? -m : m;
    }
    return out;
}

// Whether two of the broadphase's boxes meet: Bullet's own test (a NaN meets nothing either),
// all six comparisons at once where the CPU has SSE.
inline bool VolumesMeet(const btDbvtVolume& a, const btDbvtVolume& b) {
#if defined(__SSE__)
    const __m128 lowBelowHigh = _mm_cmple_ps(_mm_loadu_ps(a.Mins()), _mm_loadu_ps(b.Maxs()));
    const __m128 highAboveLow = _mm_cmple_ps(_mm_loadu_ps(b.Mins()), _mm_loadu_ps(a.Maxs()));
    return (_mm_movemask_ps(_mm_and_ps(lowBelowHigh, highAboveLow)) & 7) == 7;
#else
    return Intersect(a, b);
#endif
}

// Every proxy of the broadphase whose box meets [mn, mx], handed to fn in the order
// btDbvtBroadphase::aabbTest visits them: its dynamic set, then its fixed set, each depth first
// with the second child first. Children are tested before the walk goes down to them, and the
// second goes on at once while the first waits on the stack: the same nodes in the same order,
// with fewer trips through the stack. The stack is kept in `stack` between calls, where
// aabbTest sets up a stack of its own per tree per call.
template <class Fn>
void ForEachProxyInBox(const btDbvtBroadphase& bp, const btVector3& mn, const btVector3& mx,
                       std::vector<const btDbvtNode*>& stack, Fn&& fn) {
    const btDbvtVolume box = btDbvtVolume::FromMM(mn, mx);
    if (stack.size() < 64) stack.resize(64);
    for (const btDbvt& set : bp.m_sets) {
        const btDbvtNode* n = set.m_root;
        if (!n || !VolumesMeet(n->volume, box)) continue;
        size_t top = 0;
        for (;;) {
            if (n->isinternal()) {
                const btDbvtNode* second = n->childs[1];
                const btDbvtNode* first = n->childs[0];
                const bool inSecond = VolumesMeet(second->volume, box);
                const bool inFirst = VolumesMeet(first->volume, box);
                if (inSecond) {
                    if (inFirst) {
                        if (top == stack.size()) stack.resize(stack.size() * 2);
                        stack[top++] = first;
                    }
                    n = second;
                    continue;
                }
                if (inFirst) {
                    n = first;
                    continue;
                }
            } else {
                fn(static_cast<btBroadphaseProxy*>(n->data));
            }
            if (top == 0) break;
            n = stack[--top];
        }
    }
}

// A capsule's core segment (a sphere's: both ends at its centre) in a mesh object's frame, and
// how far from it a contact can be made.
struct MeshProbe {
    btVector3 a{0, 0, 0}, b{0, 0, 0};
    btScalar reach = 0;
    // A capsule's pair: its triangles' contacts go straight to `out` (PhysicsMeshContacts.cpp).
    const btCollisionObjectWrapper* capsule = nullptr;
    const btCollisionObjectWrapper* mesh = nullptr;
    btManifoldResult* out = nullptr;
};
// False only when a plane separates the probe's segment from the triangle by more than its reach.
bool ProbeMayTouch(const MeshProbe& p, const btVector3* triangle);

// The shape of every mesh collider. While Bullet tests a capsule or sphere against it, it passes
// on only the triangles that probe may touch (PhysicsMeshContacts.cpp).
class ProbedMeshShape : public btScaledBvhTriangleMeshShape {
public:
    using btScaledBvhTriangleMeshShape::btScaledBvhTriangleMeshShape;
    // Tells the shape from Bullet's own scaled meshes at the cost of one call, where a contact
    // test would otherwise cast.
    static constexpr char kName[] = "PROBEDBVHTRIANGLEMESH";
    const char* getName() const override { return kName; }
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    // Bullet's box, kept for the last pose asked about: a mesh that stays put is asked for its box
    // at every step by each shape of every body near it.
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    mutable const MeshProbe* probe_ = nullptr;  // set only during one pair's test

private:
    // What Bullet's box was made from: the pose, the scale, and the tree's own box and margin.
    mutable bool boxKept_ = false;
    mutable btTransform boxPose_ = btTransform::getIdentity();
    mutable btVector3 boxScale_{0, 0, 0}, treeMin_{0, 0, 0}, treeMax_{0, 0, 0};
    mutable btScalar treeMargin_ = 0;
    mutable btVector3 boxMin_{0, 0, 0}, boxMax_{0, 0, 0};
};
// The triangles of the mesh's tree whose boxes meet [aabbMin, aabbMax], handed to callback as
// btBvhTriangleMeshShape::processAllTriangles hands them (the same triangles, in the same order,
// with the same numbers), read straight from the one indexed float mesh every mesh collider has.
// False, with nothing handed on, for a tree or mesh of another make.
bool WalkTreeTriangles(const btBvhTriangleMeshShape& shape, btTriangleCallback* callback, const btVector3& aabbMin,
                       const btVector3& aabbMax);
// The nearest points of segment [p, q] and triangle v, and their squared distance. False when
// the segment meets the triangle or the triangle has no area.
bool SegmentTriangleNearest(const btVector3& p, const btVector3& q, const btVector3* v, btVector3& onSegment,
                            btVector3& onTriangle, btScalar& distance2);
// Has the dispatcher test capsules and spheres against mesh colliders through their probes;
// with closedFormCapsules also capsules against the triangles in closed form, as
// UseCapsuleTriangleContacts does, and a capsule's triangles straight from the probe.
void UseMeshProbes(btCollisionDispatcher* dispatcher, bool closedFormCapsules = false);
// Has the dispatcher test capsules against a mesh's triangles in closed form.
void UseCapsuleTriangleContacts(btCollisionDispatcher* dispatcher);

// Bullet's updateSingleAabb for an object whose interpolation pose is its world pose, as after a
// teleport: Bullet's swept box is then the same box again, so the shape's box is taken once. The
// broadphase gets the same box to the bit.
void UpdateTeleportedAabb(btCollisionWorld* world, btCollisionObject* o);

// Bullet's dynamics world with three passes of its step cut down to what they do for bodies made
// by WorldImpl::AddBody, which carry none of Bullet's own damping (IntegrateForces damps) and no
// swept-sphere motion threshold: the velocities are not scaled by one, the look-ahead for
// predictive contacts only resets the hit fractions, and the kinematic bodies' velocities are
// found among the bodies rather than among every object of the world. A body that has one of
// those settings takes Bullet's own pass (PhysicsStep.cpp).
class StepWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
};

struct BodyRec;
struct ColliderRec;
class WorldImpl;

enum class ShapeKind { Box, Sphere, Capsule, Mesh };
// Where a collider lives in the Bullet world:
//   Static   its own static object
//   Child    a child shape of its body's compound
//   Follower its own kinematic object that rides on a body (triggers and meshes on bodies)
enum class Placement { None, Static, Child, Follower };

// User pointer of every Bullet collision object: either a body (compound) or one collider.
struct ObjTag {
    BodyRec* body = nullptr;
    ColliderRec* collider = nullptr;
};
inline const ObjTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjTag*>(o->getUserPointer()) : nullptr;
}

// Triangle data and bounding volume tree shared by every mesh collider using the same mesh.
struct MeshShape {
    std::vector<btScalar> vertices;  // xyz
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// The triangles (xyz vertices, three indices each, all in range) and their tree.
std::shared_ptr<MeshShape> MakeMeshShape(std::vector<btScalar> vertices, std::vector<int> indices);

// The authored collider settings as applied; compared at each step to notice edits.
struct ShapeSettings {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center{0.0f};
    Vector3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 1;
    const MeshData* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool trigger = false;
    int layer = 0;
    float friction = 0.0f;
    float bounciness = 0.0f;
};
// Bitwise, as one block: a word and a half rather than three float compares.
static_assert(sizeof(Vector3) == 3 * sizeof(float));
inline bool SameVector(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

struct ColliderRec {
    WorldImpl* world = nullptr;
    Collider* col = nullptr;
    std::shared_ptr<ObjectLife> life;
    ShapeKind kind = ShapeKind::Box;
    uint64_t id = 0;
    bool registered = false;  // enabled in an active object, as the engine told us

    Placement placement = Placement::None;
    BodyRec* owner = nullptr;
    int childIndex = -1;  // index in the owner's compound

    ShapeSettings applied;
    Vector3 appliedScale{1.0f};
    float volume = 0.0f;
    uint64_t version = ~0ull;           // world version (static, follower) or version relative to the body (child)
    const Transform* parent = nullptr;  // a re-parent need not change the version sum
    btTransform localInBody = btTransform::getIdentity();  // child: shape pose relative to the body object
    bool warned = false;

    // Destroyed in reverse order: object, then shape, then the mesh it points into.
    std::shared_ptr<MeshShape> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    ObjTag tag;
};

struct BodyRec {
    WorldImpl* world = nullptr;
    Rigidbody* rb = nullptr;
    std::shared_ptr<ObjectLife> life;
    uint64_t id = 0;
    bool registered = false;
    bool inWorld = false;
    bool shapeDirty = true;

    std::vector<ColliderRec*> children;   // by id
    std::vector<ColliderRec*> compound;   // by compound index
    std::vector<ColliderRec*> followers;  // by id

    // Settings as applied to Bullet.
    float mass = 1.0f;
    bool kinematic = false;
    int constraints = 0;
    bool detect = true;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    Vector3 com{0.0f};
    Vector3 inertia{0.1f};
    Vector3 scale{1.0f};  // lossy scale of the body object when the shape was built

    // Accumulated until the next step.
    Vector3 force{0.0f}, accel{0.0f}, torque{0.0f}, angAccel{0.0f};
    bool pendingForces = false;

    Vector3 preVelocity{0.0f};     // what the body carried into the last step
    btVector3 preOrigin{0, 0, 0};  // where it started the last step
    float sweepRadius = 0.0f;      // continuous detection: radius of the swept sphere
    bool stepped = false;          // was awake for the last step
    // The world inertia was last worked out for the body's present basis and mass (Bullet's step
    // keeps it so); false after a pose is set without it.
    bool inertiaFresh = false;
    uint64_t trVersion = ~0ull;
    const Transform* parent = nullptr;
    uint64_t scaleVersion = ~0ull;  // transform version (and parent) at which `scale` was last found current
    const Transform* scaleParent = nullptr;
    bool hasMoveTarget = false;
    Vector3 movePosition{0.0f};
    Quaternion moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool warned = false;

    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    ObjTag tag;
};

// Every setting of the body as applied (a mass that had to be fixed never matches): the usual case.
inline bool BodySettingsApplied(const BodyRec* b) {
    const Rigidbody* rb = b->rb;
    return SameFloat(rb->mass, b->mass) && rb->isKinematic == b->kinematic && rb->constraints == b->constraints &&
           rb->detectCollisions == b->detect && rb->collisionDetectionMode == b->ccd;
}

struct PairKey {
    uint64_t a = 0, b = 0;  // collider ids, a < b
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
    bool operator<(const PairKey& o) const { return a < o.a || (a == o.a && b < o.b); }
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};
inline PairKey MakeKey(uint64_t x, uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

// A contact point found after the step, for the enter events.
struct TouchPoint {
    PairKey key;
    uint32_t order;      // in the manifolds: keeps equal keys in Bullet's order when sorted
    ColliderRec* first;  // lower id
    ColliderRec* second;
    Vector3 point;
    Vector3 normal;  // toward first
    float separation;
};

class WorldImpl {
public:
    WorldImpl();
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Engine notifications.
    void Enabled(Component* c);
    void Disabled(Component* c);
    void Destroyed(Component* c);
    void SceneUnloaded();

    void Step(float dt);

    // Adds and removes Bullet objects for components switched on or off since the last call.
    // In line: most calls (every read of a body's velocity) find nothing switched.
    void Refresh() {
        if (structDirty_) Restructure();
    }
    // Brings the Bullet world up to date with objects switched on or off and bodies moved by code.
    void PrepareQuery();
    // The same, once per open query batch (Physics::QueryBatch) unless objects were switched
    // on or off since.
    void PrepareBatchedQuery();
    int queryBatches = 0;
    bool batchPrepared = false;
    // Moves on whenever what a cast could see may have changed: a step, objects switched on or
    // off, bodies moved, reshaped or reset by code, the trigger switch. No two worlds share a value.
    uint64_t changes() const { return changes_; }
    void Changed() { changes_ = ++changeSequence_; }
    void SyncTransforms();

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask, RaycastHit* hit,
                 std::vector<RaycastHit>* all);
    void RaycastEach(std::span<const Physics::Ray> rays, std::span<RaycastHit> hits, std::span<bool> found,
                     int layerMask);
    // A sphere swept without turning from `from` to `to`, reported to q as Bullet's
    // convexSweepTest would.
    void SweepSphere(float radius, const btVector3& from, const btVector3& to,
                     btCollisionWorld::ConvexResultCallback& q);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, int layerMask,
                    RaycastHit& hit);

    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool IsIgnored(Collider* a, Collider* b) const;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool LayersIgnored(int a, int b) const;

    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = false;

    PhysicsWorld::Stats stats() const;

    // Used by the components.
    void BodyMoved(BodyRec* b);    // the body's transform was set by code: teleport
    void RebuildBody(BodyRec* b);  // shape, centre of mass and inertia again
    void ApplyMass(BodyRec* b);
    Vector3 LinearFactor(const BodyRec* b) const;
    Vector3 AngularFactor(const BodyRec* b) const;
    Bounds ColliderBounds(const ColliderRec* c) const;

    // Used by the Bullet callbacks.
    bool PairIgnored(const ColliderRec* a, const ColliderRec* b) const;
    bool NeedPair(const ObjTag& a, const ObjTag& b) const;
    // In line: asked for every candidate and every hit of a cast.
    bool Queryable(const ColliderRec* c, int layerMask) const;
    bool AnyQueryable(const ObjTag& t, int layerMask) const;
    ColliderRec* Resolve(const ObjTag* t, int childIndex) const;
    // The face normal of a mesh collider's triangle in world space, turned against the ray; false
    // for a triangle that has none (the caller keeps Bullet's normal then).
    bool MeshHitNormal(const ColliderRec* c, int triangle, const Vector3& rayDir, Vector3& normal) const;

private:
    void Restructure();
    void CreateBullet();
    void DestroyBullet();
    ColliderRec* RecOf(Collider* c);
    BodyRec* RecOf(Rigidbody* rb);
    void AddBody(BodyRec* b);
    void RemoveBody(BodyRec* b);
    void Attach(ColliderRec* c, Placement p, BodyRec* owner);
    void Detach(ColliderRec* c);
    void CreateObject(ColliderRec* c);
    void PlaceObject(ColliderRec* c);
    bool BuildShape(ColliderRec* c, const Vector3& lossyScale);
    std::shared_ptr<MeshShape> MeshShapeFor(ColliderRec* c, const MeshPtr& mesh);
    ShapeSettings ReadSettings(const ColliderRec* c) const;
    // Whether ReadSettings would differ from the applied settings, without building them.
    bool SettingsEdited(const ColliderRec* c) const;
    void ApplyBodySettings(BodyRec* b);
    // colliderSettings: also apply edited settings of the bodies' colliders (at the step).
    void SyncBodies(bool colliderSettings);
    void SyncBodyPose(BodyRec* b, uint64_t version);
    void SyncChildren(BodyRec* b, uint64_t bodyVersion, bool settings);
    void SyncFollowers(BodyRec* b, bool settings);
    void SyncStatics();
    void SyncStatic(ColliderRec* c, bool settingsChanged, uint64_t version);  // one that changed
    void IntegrateForces(float dt);
    void WriteBack();
    void SweepFastBody(BodyRec* b);
    void Events();
    void RefreshProxy(btCollisionObject* o);
    void RefreshPairsOf(ColliderRec* a, ColliderRec* b);
    void LogOnce(bool& flag, const std::string& text);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<StepWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<ColliderRec>> colliders_;  // by id
    std::vector<std::unique_ptr<BodyRec>> bodies_;         // by id
    std::vector<ColliderRec*> statics_;                    // placed Static, by id
    uint64_t nextId_ = 1;
    bool structDirty_ = false;
    static inline uint64_t changeSequence_ = 0;
    uint64_t changes_ = ++changeSequence_;

    std::unordered_set<PairKey, PairKeyHash> ignored_;
    uint32_t layerMatrix_[32] = {};
    std::vector<PairKey> touching_;  // sorted
    // Reused by Events so that a step allocates nothing for them.
    std::vector<TouchPoint> touchScratch_;
    std::vector<PairKey> pairScratch_;
    // The tree of each mesh in use, kept while the mesh lives: the track's pieces come and go, and
    // the next piece of a kind would build its tree again.
    struct MeshUse {
        std::weak_ptr<MeshData> source;
        uint64_t version = 0;
        std::shared_ptr<MeshShape> shape;
    };
    std::unordered_map<const MeshData*, MeshUse> meshes_;

    // Reused by RaycastEach so that a query allocates nothing.
    struct RaySegment {
        Vector3 dir{0.0f};
        double t0 = 0.0, t1 = 0.0;
        btVector3 from{0, 0, 0}, to{0, 0, 0}, mn{0, 0, 0}, mx{0, 0, 0};
        bool live = false;
    };
    std::vector<RaySegment> segmentScratch_;
    std::vector<btCollisionObject*> candidateScratch_;
    std::vector<const btDbvtNode*> boxStack_;
};

// In line: the step asks for both at every body.
inline Vector3 WorldImpl::LinearFactor(const BodyRec* b) const {
    int c = b->constraints;
    return Vector3((c & RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}
inline Vector3 WorldImpl::AngularFactor(const BodyRec* b) const {
    int c = b->constraints;
    return Vector3((c & RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                   (c & RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

// In line: the step asks for every static collider.
inline bool WorldImpl::SettingsEdited(const ColliderRec* c) const {
    const Collider* col = c->col;
    const ShapeSettings& a = c->applied;
    if (col->isTrigger != a.trigger || (col->gameObject()->layer & 31) != a.layer ||
        !SameFloat(col->material.dynamicFriction, a.friction) || !SameFloat(col->material.bounciness, a.bounciness))
        return true;
    switch (c->kind) {
        case ShapeKind::Box:
            return !SameVector(col->center, a.center) ||
                   !SameVector(static_cast<const BoxCollider*>(col)->size, a.size);
        case ShapeKind::Sphere:
            return !SameVector(col->center, a.center) ||
                   !SameFloat(static_cast<const SphereCollider*>(col)->radius, a.radius);
        case ShapeKind::Capsule: {
            auto* cc = static_cast<const CapsuleCollider*>(col);
            return !SameVector(col->center, a.center) || !SameFloat(cc->radius, a.radius) ||
                   !SameFloat(cc->height, a.height) || cc->direction != a.direction;
        }
        case ShapeKind::Mesh: {
            const MeshData* m = static_cast<const MeshCollider*>(col)->sharedMesh.get();
            return m != a.mesh || (m ? m->version : 0) != a.meshVersion;
        }
    }
    return true;
}

inline bool WorldImpl::Queryable(const ColliderRec* c, int layerMask) const {
    if (!c || !c->life->alive) return false;
    if (c->applied.trigger && !queriesHitTriggers) return false;
    int layer = c->col->gameObject()->layer & 31;
    return (static_cast<uint32_t>(layerMask) >> layer) & 1u;
}

inline bool WorldImpl::AnyQueryable(const ObjTag& t, int layerMask) const {
    if (t.collider) return Queryable(t.collider, layerMask);
    if (!t.body) return false;
    for (const ColliderRec* c : t.body->compound)
        if (Queryable(c, layerMask)) return true;
    return false;
}

}  // namespace eng::physics_detail
