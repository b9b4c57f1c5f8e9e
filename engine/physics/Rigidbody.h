#pragma once
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace eng {

namespace physics_detail {
struct BodyRec;
class WorldImpl;
}  // namespace physics_detail

// A simulated body. Its shape is made of the colliders on its object and on its children (down to
// any child that has a Rigidbody of its own). The settings below are public fields read by the
// physics world at every step.
//
// Each step, before contacts are solved:
//   v = (v + dt * (g + F / m)) * max(0, 1 - drag * dt)
//   w = (w + dt * I^-1 * T)    * max(0, 1 - angularDrag * dt), then |w| is capped at maxAngularVelocity
// with g only when useGravity, and frozen axes (constraints) zeroed.
class Rigidbody : public Component {
    ENG_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    float drag = 0.0f;          // linear damping rate per second
    float angularDrag = 0.05f;  // angular damping rate per second
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform (or MovePosition), pushes others, never pushed
    int constraints = RigidbodyConstraints::None;  // RigidbodyConstraints bits, world axes
    float maxAngularVelocity = 7.0f;               // radians per second
    bool detectCollisions = true;                  // false: touches nothing (ray casts still see it)
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    Rigidbody() = default;
    // Copies the authored settings only; a copy starts at rest.
    Rigidbody(const Rigidbody& o)
        : Component(o),
          mass(o.mass),
          drag(o.drag),
          angularDrag(o.angularDrag),
          useGravity(o.useGravity),
          isKinematic(o.isKinematic),
          constraints(o.constraints),
          maxAngularVelocity(o.maxAngularVelocity),
          detectCollisions(o.detectCollisions),
          collisionDetectionMode(o.collisionDetectionMode) {}

    // World-space velocities; writing wakes the body.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& w);
    // Velocity of a world point that moves with the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Pose of the body's object. Setting it teleports the body (and its transform) at once.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    // A kinematic body travels to the pose during the next step (so it pushes what is in the way);
    // a dynamic body is teleported.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);  // body axes
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);  // body axes
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);

    // Centre of mass in the object's local axes (world units). Computed from the colliders
    // (volume-weighted) unless set; Reset goes back to the computed value.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& localPoint);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    // Principal moments in the object's local axes. Computed from the colliders and the mass
    // unless set; Reset goes back to the computed value.
    Vector3 inertiaTensor() const;
    void SetInertiaTensor(const Vector3& moments);
    void ResetInertiaTensor();

    // A sleeping body is not simulated until something touches it, a force is added or it is woken.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

private:
    friend class physics_detail::WorldImpl;
    // The record when the body is in the physics world now, else null.
    physics_detail::BodyRec* live() const;
    physics_detail::BodyRec* rec_ = nullptr;  // owned by the physics world
    // State held while the body is not in the physics world.
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    bool sleeping_ = false;
    bool comExplicit_ = false;
    Vector3 com_{0.0f};
    bool inertiaExplicit_ = false;
    Vector3 inertia_{0.1f};
};

}  // namespace eng
