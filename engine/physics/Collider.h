#pragma once
#include "engine/core/Component.h"
#include "engine/core/MeshData.h"
#include "engine/physics/PhysicsTypes.h"

namespace eng {

namespace physics_detail {
struct ColliderRec;
class WorldImpl;
}  // namespace physics_detail

class Rigidbody;

// Base of every collider. A collider with a Rigidbody on its object or on a parent belongs to that
// body (the nearest one) and moves with it; all other colliders are static. The fields are read by
// the physics world at every step, so changing them at run time takes effect at the next step.
// Sizes follow the transform's lossy scale.
class Collider : public Component {
public:
    bool isTrigger = false;  // reports OnTriggerEnter and never pushes
    Vector3 center{0.0f};    // local offset of the shape (not used by MeshCollider)
    PhysicsMaterial material;

    Collider() = default;
    // Copies the authored settings only.
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center), material(o.material) {}
    ~Collider() override = default;

    // The nearest Rigidbody on this object or a parent, whether or not it is simulated now.
    Rigidbody* attachedRigidbody() const;
    // World bounds of the shape while it is in the physics world; an empty box at the origin otherwise.
    Bounds bounds() const;

private:
    friend class physics_detail::WorldImpl;
    physics_detail::ColliderRec* rec_ = nullptr;  // owned by the physics world
};

class BoxCollider : public Collider {
    ENG_COMPONENT(BoxCollider)
public:
    Vector3 size{1.0f};

    BoxCollider() = default;
    BoxCollider(const BoxCollider& o) = default;
};

class SphereCollider : public Collider {
    ENG_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;  // scaled by the largest axis of the lossy scale

    SphereCollider() = default;
    SphereCollider(const SphereCollider& o) = default;
};

// A capsule along a local axis; `height` includes both end caps.
class CapsuleCollider : public Collider {
    ENG_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;  // scaled by the larger of the two axes across the capsule
    float height = 2.0f;  // scaled by the capsule's own axis
    int direction = 1;    // 0 = x, 1 = y, 2 = z

    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider& o) = default;
};

// A non-convex triangle mesh. It follows its transform's lossy scale at run time; a scale axis of
// zero flattens the mesh onto that axis (it stays hittable as a flat surface) until it grows again.
// On a rigid body it moves with the body's object and pushes other bodies, but its own body does
// not collide through it (use convex colliders for that).
class MeshCollider : public Collider {
    ENG_COMPONENT(MeshCollider)
public:
    MeshPtr sharedMesh;  // bump MeshData::version after editing the triangles

    MeshCollider() = default;
    MeshCollider(const MeshCollider& o) = default;
};

}  // namespace eng
