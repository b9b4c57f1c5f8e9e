// Records of the physics components, and the notices the engine sends about them.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng::physics_detail {

// The record is made on the first request and cached in rec_, so later calls return the same one.
// A null collider, one without a game object, one on a template or one of an unknown type gets
// nullptr, so callers must check the result.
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
    // Colliders and bodies draw from one counter, so a collider made later has the larger id;
    // Events uses that order to decide which side of a pair is first.
    r->id = nextId_++;
    col->rec_ = r.get();
    // The vector owns the record and rec_ only borrows it. The record sits on the heap, so the
    // pointer stays good when the vector grows.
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
    if (auto* col = ComponentCast<Collider>(c)) {
        if (ColliderRec* r = RecOf(col)) {
            r->registered = true;
            structDirty_ = true;
        }
    } else if (auto* rb = ComponentCast<Rigidbody>(c)) {
        if (BodyRec* b = RecOf(rb)) {
            b->registered = true;
            structDirty_ = true;
        }
    }
}

// Reads rec_ directly instead of calling RecOf, so disabling a component that has no record does
// not create one. The record is kept for the next Enabled.
void WorldImpl::Disabled(Component* c) {
    if (auto* col = ComponentCast<Collider>(c)) {
        if (col->rec_) {
            col->rec_->registered = false;
            structDirty_ = true;
        }
    } else if (auto* rb = ComponentCast<Rigidbody>(c)) {
        if (rb->rec_) {
            rb->rec_->registered = false;
            structDirty_ = true;
        }
    }
}

void WorldImpl::Destroyed(Component* c) {
    if (auto* col = ComponentCast<Collider>(c)) {
        ColliderRec* r = col->rec_;
        if (!r) return;
        // The record must leave the Bullet world while it is still alive; the erase below frees
        // it, and r must not be used after that.
        Detach(r);
        for (auto it = ignored_.begin(); it != ignored_.end();) {
            if (it->a == r->id || it->b == r->id) it = ignored_.erase(it);
            else ++it;
        }
        col->rec_ = nullptr;
        colliders_.erase(std::find_if(colliders_.begin(), colliders_.end(), [&](auto& p) { return p.get() == r; }));
        structDirty_ = true;
    } else if (auto* rb = ComponentCast<Rigidbody>(c)) {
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
    // Bodies and colliders are taken out while the old world still exists, hence before
    // DestroyBullet. Their records stay in the lists.
    for (auto& c : colliders_) Detach(c.get());
    DestroyBullet();
    CreateBullet();
    // With no remembered pairs, colliders that touch in the first step of the new world count as
    // new and get their enter events.
    touching_.clear();
    structDirty_ = true;
}

}  // namespace eng::physics_detail
