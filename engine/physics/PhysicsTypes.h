#pragma once
// Plain types of the physics module: force modes, constraint bits, materials, contact and ray
// results. No Bullet types appear here.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Vector.h"

namespace eng {

class Collider;
class Rigidbody;

// How AddForce and AddTorque interpret their vector.
//   Force          continuous, mass-dependent: v += F / m * dt at the next step
//   Acceleration   continuous, mass-independent: v += a * dt at the next step
//   Impulse        instant, mass-dependent: v += J / m now
//   VelocityChange instant, mass-independent: v += dv now
// For torques, "mass" reads "inertia tensor".
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Bits of Rigidbody::constraints, in world axes. 84 = FreezePositionY | FreezeRotationX | FreezeRotationZ.
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

// Discrete tests the pose at each step. Continuous also sweeps a sphere (80% of the body's smallest
// half size) along each step's motion and stops the body at the first surface it would pass
// through: for small fast things; a body that skims along surfaces at speed can catch on them.
enum class CollisionDetectionMode { Discrete, Continuous };

// Surface of a collider. Two touching surfaces use the average of their values.
struct PhysicsMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;  // kept for authoring; the solver uses one friction value (dynamic)
    float bounciness = 0.0f;
};

// One point of a contact between this object's collider and the other's.
struct ContactPoint {
    Vector3 point{0.0f};      // midway between the two surfaces
    Vector3 normal{0.0f};     // unit, pointing from the other object toward this one
    float separation = 0.0f;  // negative while the surfaces overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What OnCollisionEnter receives; everything is seen from the receiving object.
struct Collision {
    Ref<Collider> collider;          // the other collider
    Ref<Rigidbody> rigidbody;        // the other collider's rigid body, or null for a static collider
    Ref<GameObject> gameObject;      // the other rigid body's object, else the other collider's object
    Ref<Transform> transform;        // transform of gameObject
    Vector3 relativeVelocity{0.0f};  // velocity of the other object minus this one's, just before impact
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};   // surface normal facing the ray's origin
    float distance = 0.0f;  // from the ray's origin (for sphere casts: how far the sphere travelled)
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the hit collider's rigid body, if any
    Ref<Transform> transform;  // the rigid body's transform if there is one, else the collider's
    int triangleIndex = -1;    // mesh colliders only
};

}  // namespace eng
