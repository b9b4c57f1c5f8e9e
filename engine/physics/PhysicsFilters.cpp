// Filters: which pairs of colliders may touch, and what ray casts may see.
#include "engine/physics/PhysicsWorld.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng::physics_detail {

// Decides which pairs of colliders may meet, from two pieces of shared state: a symmetric 32 by 32
// bit matrix of ignored layers and a set of ignored collider pairs. NeedPair weighs ownership,
// motion and triggers first and asks PairIgnored last. The two setters change that state and then
// refresh the affected broadphase proxies, since pairs already found would otherwise outlive the
// change. Resolve turns a hit object back into its collider.
bool WorldImpl::PairIgnored(const ColliderRec* a, const ColliderRec* b) const {
    if ((layerMatrix_[a->applied.layer] >> b->applied.layer) & 1u) return true;
    if (ignored_.empty()) return false;
    return ignored_.count(MakeKey(a->id, b->id)) != 0;
}

bool WorldImpl::NeedPair(const ObjTag& a, const ObjTag& b) const {
    const BodyRec* ba = a.body ? a.body : (a.collider ? a.collider->owner : nullptr);
    const BodyRec* bb = b.body ? b.body : (b.collider ? b.collider->owner : nullptr);
    // Colliders of one body never meet. The null test matters: two colliders without owners would
    // also compare equal.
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
    // Two compounds pair up as soon as one child of each may touch, so a true answer does not
    // clear every child pair. An empty compound meets nothing.
    auto each = [](const ObjTag& t, auto&& fn) {
        if (t.collider) return fn(t.collider);
        for (const ColliderRec* c : t.body->compound)
            if (fn(c)) return true;
        return false;
    };
    return each(
        a, [&](const ColliderRec* ca) { return each(b, [&](const ColliderRec* cb) { return !PairIgnored(ca, cb); }); });
}

ColliderRec* WorldImpl::Resolve(const ObjTag* t, int childIndex) const {
    if (!t) return nullptr;
    if (t->collider) return t->collider;
    // For a compound, childIndex picks the child, and -1 gives null. Single colliders returned
    // above, so a mesh's triangle index is never mistaken for a child.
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
    // False when the call repeats the current state, which spares a rebuild of the pairs.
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
    // Forced, so that a sleeping body wakes and reacts, for instance when what it rests on is now
    // ignored.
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
        // Both rows are written, so the order of a pair is irrelevant: layers 3 and 5 set bit 5 of
        // row 3 and bit 3 of row 5.
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    } else {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    }
    if (before == layerMatrix_[a]) return;
    Refresh();
    // Bodies and their followers suffice, as NeedPair refuses pairs in which neither side is or
    // belongs to a body.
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

}  // namespace eng::physics_detail
