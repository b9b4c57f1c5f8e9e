/*
 * Finds a collider's body by walking up its parents, and reads its box from the physics world's
 * record.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng {

Rigidbody* Collider::attachedRigidbody() const {
    for (const GameObject* g = gameObject(); g; g = g->parentObject())
        if (auto* rb = g->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!rec_) return Bounds{};
    rec_->world->Refresh();
    // Tested again in case Refresh cleared rec_.
    return rec_ ? rec_->world->ColliderBounds(rec_) : Bounds{};
}

}  // namespace eng
