/*
 * Presents one body to game code whether or not it is being simulated. Accessors ask live() for
 * the record first: with one they work on the Bullet body, without one they fall back to the
 * fields kept here or to the transform. Setters refuse non-finite input before anything changes.
 * Impulses and velocity changes act on the Bullet body at once, while continuous forces and
 * kinematic move targets are stored in the record for the step to use.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng {

using physics_detail::BodyRec;
using physics_detail::IsFinite;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {
// Returns true so that `!IsFinite(v) && Reject(...)` both logs and takes the caller's early
// return; a finite value short-circuits past it.
bool Reject(const Rigidbody* rb, const char* what) {
    Log::Error(std::string("Rigidbody ") + what + " on '" + (rb->gameObject() ? rb->gameObject()->name : "?") +
               "' got a value that is not a finite number; ignored");
    return true;
}
}  // namespace

// Refresh can add or remove bodies that were switched on or off, so rec_ and inWorld are read only
// after it. Because of this, even a plain getter may restructure the world.
BodyRec* Rigidbody::live() const {
    if (!rec_) return nullptr;
    rec_->world->Refresh();
    return rec_ && rec_->inWorld ? rec_ : nullptr;
}

Vector3 Rigidbody::velocity() const {
    if (BodyRec* b = live()) return ToGlm(b->body->getLinearVelocity());
    return velocity_;
}

// Bullet does not wake a body when its velocity is set, so without activate a sleeping one would
// keep the new value and stay put.
void Rigidbody::SetVelocity(const Vector3& v) {
    if (!IsFinite(v) && Reject(this, "velocity")) return;
    if (BodyRec* b = live()) {
        b->body->setLinearVelocity(ToBt(v));
        b->body->activate(true);
    } else {
        velocity_ = v;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (BodyRec* b = live()) return ToGlm(b->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!IsFinite(w) && Reject(this, "angular velocity")) return;
    if (BodyRec* b = live()) {
        b->body->setAngularVelocity(ToBt(w));
        b->body->activate(true);
    } else {
        angularVelocity_ = w;
    }
}

// With a spin of 3 rad/s about +z, a point 2 units along +x from the centre of mass gains 6
// units/s along +y on top of the linear velocity.
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    return velocity() + Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::position() const {
    if (BodyRec* b = live()) {
        // Bullet's origin is the centre of mass, not the object's origin. With com (0, 1, 0), no
        // rotation and a Bullet origin of (5, 3, 0), the object is at (5, 2, 0).
        const btTransform& xf = b->body->getWorldTransform();
        Quaternion q = ToGlm(xf.getRotation());
        return ToGlm(xf.getOrigin()) - q * b->com;
    }
    return transform()->position();
}

// The transform is written first because BodyMoved receives only the record, not the new pose.
void Rigidbody::SetPosition(const Vector3& p) {
    if (!IsFinite(p) && Reject(this, "position")) return;
    transform()->SetPosition(p);
    if (BodyRec* b = live()) b->world->BodyMoved(b);
}

Quaternion Rigidbody::rotation() const {
    if (BodyRec* b = live()) return glm::normalize(ToGlm(b->body->getWorldTransform().getRotation()));
    return transform()->rotation();
}

void Rigidbody::SetRotation(const Quaternion& q) {
    if (!IsFinite(q) && Reject(this, "rotation")) return;
    transform()->SetRotation(q);
    if (BodyRec* b = live()) b->world->BodyMoved(b);
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!IsFinite(p) && Reject(this, "MovePosition")) return;
    BodyRec* b = live();
    if (!b || !b->kinematic) {
        SetPosition(p);
        return;
    }
    // The target is a whole pose, so the first call fills in the other half with the current
    // rotation. If MoveRotation has already set a target, its rotation is kept.
    if (!b->hasMoveTarget) b->moveRotation = rotation();
    b->movePosition = p;
    b->hasMoveTarget = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!IsFinite(q) && Reject(this, "MoveRotation")) return;
    BodyRec* b = live();
    if (!b || !b->kinematic) {
        SetRotation(q);
        return;
    }
    if (!b->hasMoveTarget) b->movePosition = position();
    b->moveRotation = glm::normalize(q);
    b->hasMoveTarget = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!IsFinite(force) && Reject(this, "AddForce")) return;
    BodyRec* b = live();
    // Kinematic either as last applied or as now requested: a flag switched on since the last sync
    // already blocks forces.
    if (!b || b->kinematic || isKinematic) return;
    btRigidBody* body = b->body.get();
    // The two continuous modes only add to sums and return, skipping the activate below; the
    // instant modes change the velocity and wake the body.
    switch (mode) {
        case ForceMode::Force:
            b->force += force;
            b->pendingForces = true;
            return;
        case ForceMode::Acceleration:
            b->accel += force;
            b->pendingForces = true;
            return;
        case ForceMode::Impulse:
            // An impulse of 10 on a mass of 2 adds 5 units/s; LinearFactor makes that 0 on a
            // frozen axis.
            body->setLinearVelocity(body->getLinearVelocity() +
                                    ToBt(force * body->getInvMass() * b->world->LinearFactor(b)));
            break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + ToBt(force * b->world->LinearFactor(b)));
            break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!IsFinite(torque) && Reject(this, "AddTorque")) return;
    BodyRec* b = live();
    if (!b || b->kinematic || isKinematic) return;
    btRigidBody* body = b->body.get();
    switch (mode) {
        case ForceMode::Force:
            b->torque += torque;
            b->pendingForces = true;
            return;
        case ForceMode::Acceleration:
            b->angAccel += torque;
            b->pendingForces = true;
            return;
        case ForceMode::Impulse: {
            // The tensor can turn a torque about one axis into spin about others, so the frozen
            // axes are masked after it, not before.
            Vector3 dw = ToGlm(body->getInvInertiaTensorWorld() * ToBt(torque));
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(dw * b->world->AngularFactor(b)));
            break;
        }
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(torque * b->world->AngularFactor(b)));
            break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

// A force of (0, 0, 10) applied 2 units along +x from the centre gives a torque of (0, -20, 0);
// one applied at the centre gives none. A non-finite force is refused by both calls, so it is
// logged twice.
void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
    if (!IsFinite(worldPosition) && Reject(this, "AddForceAtPosition")) return;
    AddForce(force, mode);
    AddTorque(Cross(worldPosition - worldCenterOfMass(), force), mode);
}

Vector3 Rigidbody::centerOfMass() const {
    if (BodyRec* b = live()) return b->com;
    return com_;
}

void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
    if (!IsFinite(localPoint) && Reject(this, "centerOfMass")) return;
    comExplicit_ = true;
    com_ = localPoint;
    if (BodyRec* b = live()) b->world->RebuildBody(b);
}

void Rigidbody::ResetCenterOfMass() {
    comExplicit_ = false;
    if (BodyRec* b = live()) b->world->RebuildBody(b);
}

// The offset is rotated but not scaled, since com_ is in world units.
Vector3 Rigidbody::worldCenterOfMass() const {
    if (BodyRec* b = live()) return ToGlm(b->body->getWorldTransform().getOrigin());
    return transform()->position() + transform()->rotation() * com_;
}

Vector3 Rigidbody::inertiaTensor() const {
    if (BodyRec* b = live()) return b->inertia;
    return inertia_;
}

void Rigidbody::SetInertiaTensor(const Vector3& moments) {
    if (!IsFinite(moments) && Reject(this, "inertiaTensor")) return;
    inertiaExplicit_ = true;
    // Zero and negative moments are raised to a tiny positive one: (0, 2, -1) is stored as (1e-9,
    // 2, 1e-9).
    inertia_ = glm::max(moments, Vector3(1e-9f));
    if (BodyRec* b = live()) {
        b->inertia = inertia_;
        b->world->ApplyMass(b);
    }
}

void Rigidbody::ResetInertiaTensor() {
    inertiaExplicit_ = false;
    if (BodyRec* b = live()) b->world->RebuildBody(b);
}

void Rigidbody::Sleep() {
    if (BodyRec* b = live()) {
        if (b->kinematic) return;
        // Sleeping only suspends a Bullet body, so a velocity left in place would carry it off
        // again on waking.
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->setActivationState(ISLAND_SLEEPING);
        return;
    }
    sleeping_ = true;
    velocity_ = angularVelocity_ = Vector3(0.0f);
}

void Rigidbody::WakeUp() {
    if (BodyRec* b = live()) {
        b->body->activate(true);
        return;
    }
    sleeping_ = false;
}

bool Rigidbody::IsSleeping() const {
    // A body that Bullet has merely marked as wanting deactivation still counts as awake.
    if (BodyRec* b = live()) return b->body->getActivationState() == ISLAND_SLEEPING;
    return sleeping_;
}

}  // namespace eng
