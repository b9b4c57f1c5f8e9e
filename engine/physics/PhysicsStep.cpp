// The step: transforms moved by code to Bullet, forces and damping, Bullet's step, poses back to
// the transforms, then the enter events of new contact pairs.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng::physics_detail {

namespace {
// Bitwise, so that -0 is told from +0.
bool SameBasis(const btMatrix3x3& a, const btMatrix3x3& b) {
    // Compares three scalars per row, because the fourth one of a btVector3 is padding that may
    // differ between equal rows.
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(&a[i][0], &b[i][0], 3 * sizeof(btScalar)) != 0) return false;
    return true;
}

// Whether the body's scale left the one its shape was built for. The scale can only have
// changed with the version; one found unchanged is not looked at again until the next.
bool ScaleChanged(BodyRec* b, const Transform* t, uint64_t version) {
    if (version == b->scaleVersion && t->parent() == b->scaleParent) return false;
    bool changed = !SameVector(t->lossyScale(), b->scale);
    // A changed scale stores ~0 instead of the version, so the next call compares again and keeps
    // answering true until b->scale is updated. SyncBodies relies on this: ChildrenAtRest asks
    // first, then SyncChildren asks again at the same version and must get the same answer.
    b->scaleVersion = changed ? ~0ull : version;
    b->scaleParent = t->parent();
    return changed;
}

// Whether SyncChildren would find nothing to do for a body whose transform is at `version`,
// when not asked for settings.
bool ChildrenAtRest(BodyRec* b, const Transform* t, uint64_t version) {
    if (b->shapeDirty || ScaleChanged(b, t, version)) return false;
    for (const ColliderRec* c : b->children) {
        const Transform* ct = c->col->transform();
        // The stored number is the difference between the collider's version and the body's. With
        // the body at 10 and the collider at 14 it is 4, and it remains 4 if both rise by the same
        // amount, so a shared move does not count as a move within the body. The subtraction is
        // unsigned, so a collider with the lower version simply wraps and still compares
        // correctly.
        uint64_t rv = ct == t ? 0 : ct->worldVersion() - version;
        if (rv != c->version || ct->parent() != c->parent) return false;
    }
    return true;
}
}  // namespace

// Most bodies have nothing to take between two casts: the checks that tell are made here, and
// only a body with something to take goes through the calls that take it.
void WorldImpl::SyncBodies(bool colliderSettings) {
    for (auto& up : bodies_) {
        BodyRec* b = up.get();
        if (!b->inWorld) continue;
        if (!BodySettingsApplied(b)) ApplyBodySettings(b);
        const Transform* t = b->rb->transform();
        uint64_t v = t->worldVersion();
        // The version is read once and handed on, so the checks here and the calls that act on
        // them work from the same number. A pending move target passes the test even when the
        // transform itself has not changed.
        if ((b->kinematic && b->hasMoveTarget) || v != b->trVersion || t->parent() != b->parent) SyncBodyPose(b, v);
        // A body at rest whose colliders keep their settings has nothing for SyncChildren.
        if (!ChildrenAtRest(b, t, v) ||
            (colliderSettings && std::any_of(b->children.begin(), b->children.end(),
                                             [this](const ColliderRec* c) { return SettingsEdited(c); })))
            SyncChildren(b, v, colliderSettings);
        if (!b->followers.empty()) SyncFollowers(b, colliderSettings);
    }
}

// A kinematic body's move target, or a pose set by code on the body's transform.
void WorldImpl::SyncBodyPose(BodyRec* b, uint64_t version) {
    Changed();
    btRigidBody* body = b->body.get();
    Transform* t = b->rb->transform();
    if (b->kinematic && b->hasMoveTarget) {
        // Bullet places a body by its centre of mass, so the offset is turned with the body and
        // added. Position (1,0,0) without rotation and com (0,1,0) give an origin of (1,1,0). The
        // target stays pending here; WriteBack moves the transform to it and clears it after the
        // step.
        btTransform xf(ToBt(b->moveRotation), ToBt(b->movePosition + b->moveRotation * b->com));
        body->setWorldTransform(xf);
        // The world inertia is not recomputed on this path. Clearing the flag makes BodyMoved do
        // it later, even if that move does not turn the body.
        b->inertiaFresh = false;
        world_->updateSingleAabb(body);
    } else if (version != b->trVersion || t->parent() != b->parent) {
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        if (IsFinite(p) && IsFinite(q)) {
            btTransform xf(ToBt(q), ToBt(p + q * b->com));
            body->setWorldTransform(xf);
            // A kinematic body travels from its last pose (so it gets a velocity); a dynamic one jumps.
            if (!b->kinematic) body->setInterpolationWorldTransform(xf);
            body->updateInertiaTensor();
            b->inertiaFresh = true;
            world_->updateSingleAabb(body);
            body->activate(true);
        } else {
            LogOnce(b->warned, "Rigidbody on '" + ObjectName(b->rb) + "' was moved to a pose that is not finite");
        }
        // Recorded for a refused pose too, so a pose that is not finite is not tried again until
        // the transform changes once more.
        b->trVersion = version;
        b->parent = t->parent();
    }
}

// Colliders of the body's compound: edited settings (when asked) or scale rebuild it, moves
// update the child.
void WorldImpl::SyncChildren(BodyRec* b, uint64_t bodyVersion, bool settings) {
    Changed();
    Transform* t = b->rb->transform();
    bool rebuild = b->shapeDirty || ScaleChanged(b, t, bodyVersion);
    bool moved = false;
    for (size_t i = 0; i < b->children.size() && !rebuild; ++i) {
        ColliderRec* c = b->children[i];
        if (settings && SettingsEdited(c)) {
            // A switch to or from trigger changes how the collider is attached, which a rebuild of
            // this body alone does not settle, so the structure is marked for Refresh as well.
            if (c->col->isTrigger != c->applied.trigger) structDirty_ = true;
            rebuild = true;
            break;
        }
        Transform* ct = c->col->transform();
        // A collider on the body's own object (a boat's hull) never moves relative to it.
        uint64_t rv = ct == t ? 0 : ct->worldVersion() - bodyVersion;
        if (rv == c->version && ct->parent() == c->parent) continue;
        if (!SameVector(ct->lossyScale(), c->appliedScale)) {
            rebuild = true;
            break;
        }
        Vector3 pos;
        Quaternion rot;
        c->version = rv;
        c->parent = ct->parent();
        // When no relative pose can be had, the child keeps its old place in the compound and the
        // structure is marked dirty, so that the caller's check of structDirty_ runs another
        // Refresh.
        if (!RelativePose(ct, t, pos, rot)) {
            structDirty_ = true;
            continue;
        }
        // The centre is scaled first and then turned into the body's frame: scale (2,2,2) and
        // centre (0,1,0) without rotation move the shape by (0,2,0).
        pos += rot * (c->appliedScale * c->applied.center);
        c->localInBody = btTransform(ToBt(rot), ToBt(pos));
        if (c->childIndex >= 0) {
            btTransform local = c->localInBody;
            // Compound children are placed relative to the centre of mass, while localInBody is
            // relative to the body's transform, so com is taken off for the compound alone. The
            // world box is updated once after the loop, however many children moved.
            local.setOrigin(local.getOrigin() - ToBt(b->com));
            b->shape->updateChildTransform(c->childIndex, local, true);
            moved = true;
        }
    }
    if (rebuild) RebuildBody(b);
    else if (moved) world_->updateSingleAabb(b->body.get());
}

// Triggers and meshes riding on the body: their own objects follow their transforms, and take
// edited settings when asked.
void WorldImpl::SyncFollowers(BodyRec* b, bool settings) {
    for (ColliderRec* f : b->followers) {
        Transform* ft = f->col->transform();
        uint64_t fv = ft->worldVersion();
        if (ft->parent() != f->parent) {
            // A new parent may mean a new body. If so, the follower no longer belongs in this list
            // and Refresh has to sort it; if the body is the same, only the pose needs taking.
            if (f->col->attachedRigidbody() != b->rb) {
                structDirty_ = true;
                continue;
            }
            fv = ~fv;  // force the pose update below
        }
        if (settings && SettingsEdited(f)) {
            if (f->col->isTrigger != f->applied.trigger) {
                structDirty_ = true;
                continue;
            }
            f->applied = ReadSettings(f);
            if (BuildShape(f, ft->lossyScale()) && !f->object) CreateObject(f);
            if (f->object) RefreshProxy(f->object.get());
        } else if (fv != f->version && f->object && !SameVector(ft->lossyScale(), f->appliedScale)) {
            if (f->kind == ShapeKind::Mesh) {
                // The shape is a scaled wrapper around a mesh and its tree, so a new scale is set
                // on the wrapper without building the tree again. Other kinds get a new shape.
                static_cast<btScaledBvhTriangleMeshShape*>(f->shape.get())
                    ->setLocalScaling(MeshScaling(ft->lossyScale()));
                f->appliedScale = ft->lossyScale();
            } else {
                BuildShape(f, ft->lossyScale());
            }
        }
        if (f->object && fv != f->version) {
            Changed();
            PlaceObject(f);
        }
    }
}

void WorldImpl::SyncStatics() {
    // By index: a collider that turns into or out of a trigger is put back in its own place. Almost
    // every static is unchanged; only a changed one leaves the loop's registers for SyncStatic.
    for (size_t i = 0, n = statics_.size(); i < n; ++i) {
        ColliderRec* c = statics_[i];
        bool settingsChanged = SettingsEdited(c);
        const Transform* t = c->col->transform();
        uint64_t v = t->worldVersion();
        if (!settingsChanged && v == c->version && t->parent() == c->parent) continue;
        SyncStatic(c, settingsChanged, v);
        // SyncStatic may detach and attach a collider, which can change the list, so the length is
        // read again before the loop goes on.
        n = statics_.size();
    }
}

void WorldImpl::SyncStatic(ColliderRec* c, bool settingsChanged, uint64_t v) {
    Transform* t = c->col->transform();
    bool moved = v != c->version || t->parent() != c->parent;
    ShapeSettings s = settingsChanged ? ReadSettings(c) : c->applied;
    // The version is deliberately not recorded on this path, so the collider still counts as moved
    // until the structure has been refreshed.
    if (moved && c->col->attachedRigidbody()) {
        structDirty_ = true;  // moved under a rigid body
        return;
    }
    if (settingsChanged && s.trigger != c->applied.trigger) {
        Detach(c);
        Attach(c, Placement::Static, nullptr);
        return;
    }
    Vector3 ls = t->lossyScale();
    // This path also serves a collider that has no Bullet object yet. It then reuses the applied
    // settings and tries to build the shape again, for example after a move or a change of scale.
    if (settingsChanged || !c->object) {
        c->applied = s;
        bool built = BuildShape(c, ls);
        // If the new settings give no shape, the object leaves the world before it is freed, as
        // the world holds a plain pointer to it. The collider itself stays in statics_.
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
        // Set here for all outcomes, including a failed build. Otherwise a moved collider without
        // a shape would be seen as changed, and built again, on each pass.
        c->version = v;
        c->parent = t->parent();
        return;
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

// Only what casts promise to see: objects switched on or off and bodies (with their colliders)
// moved by code. Edited collider settings wait for the step, as static colliders moved by code do.
void WorldImpl::PrepareQuery() {
    Refresh();
    SyncBodies(false);
    // SyncBodies can itself discover structural changes, such as a follower that moved to another
    // body. A second round brings them in before the query runs.
    if (structDirty_) {
        Refresh();
        SyncBodies(false);
    }
}

void WorldImpl::PrepareBatchedQuery() {
    // Within an open batch the first query does the preparing and the later ones reuse it, unless
    // the structure turns dirty in between. Outside a batch the flag is stored as false, so the
    // next query prepares afresh.
    if (queryBatches > 0 && batchPrepared && !structDirty_) return;
    PrepareQuery();
    batchPrepared = queryBatches > 0;
}

// The full version of PrepareQuery: it passes true to take edited collider settings and also syncs
// the static colliders, both of which a query leaves for later.
void WorldImpl::SyncTransforms() {
    Changed();
    Refresh();
    SyncBodies(true);
    SyncStatics();
    if (structDirty_) {
        Refresh();
        SyncBodies(true);
    }
}

// Turns the forces gathered since the last step into velocities before Bullet runs, in a fixed
// order: acceleration, drag, axis factors and, for spin, the speed limit. Changing the order
// changes the motion. Kinematic bodies take no forces, so theirs are dropped.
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
            // A sleeping body stays asleep unless a force is waiting for it. Its velocity is still
            // noted, because collision events read preVelocity even for a body that was not
            // stepped.
            if (!b->pendingForces) {
                b->preVelocity = ToGlm(body->getLinearVelocity());
                continue;
            }
            body->activate(true);
        }
        Rigidbody* rb = b->rb;
        Vector3 v = ToGlm(body->getLinearVelocity());
        Vector3 w = ToGlm(body->getAngularVelocity());
        // A force is divided by the mass, an acceleration is not: force 10 on a mass of 2 adds 5,
        // the same as accel 5. Gravity is added as an acceleration, so it pulls light and heavy
        // bodies alike.
        Vector3 a = b->accel + b->force * body->getInvMass();
        if (rb->useGravity) a += gravity;
        v += a * dt;
        // With drag 2 and dt 0.02 the velocity is multiplied by 0.96. The outer max stops at zero,
        // since a large drag * dt would otherwise turn the velocity around; the inner one keeps a
        // negative drag from speeding the body up.
        v *= std::max(0.0f, 1.0f - std::max(0.0f, rb->drag) * dt);
        v *= LinearFactor(b);
        Vector3 alpha = ToGlm(body->getInvInertiaTensorWorld() * ToBt(b->torque)) + b->angAccel;
        w += alpha * dt;
        w *= std::max(0.0f, 1.0f - std::max(0.0f, rb->angularDrag) * dt);
        w *= AngularFactor(b);
        float maxW = std::max(0.0f, rb->maxAngularVelocity);
        float lw = Magnitude(w);
        // maxW is at least zero, so lw is above zero whenever the division happens. A limit of 7
        // with a spin of 14 scales the vector by 0.5 and keeps its axis.
        if (lw > maxW) w *= maxW / lw;
        body->setLinearVelocity(ToBt(v));
        body->setAngularVelocity(ToBt(w));
        // The state from before the solver is kept for later: VelocityOf reports this velocity in
        // collision events, since contacts will have changed the real one by then, and
        // SweepFastBody starts its sweep at preOrigin.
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
        // A body that fell asleep during this step was still moved by it and has to be written.
        // One that was asleep before and after has nothing new.
        if (!b->stepped && !body->isActive()) continue;
        const btTransform& xf = body->getWorldTransform();
        Vector3 origin = ToGlm(xf.getOrigin());
        Quaternion q = glm::normalize(ToGlm(xf.getRotation()));
        Vector3 v = ToGlm(body->getLinearVelocity());
        Vector3 w = ToGlm(body->getAngularVelocity());
        // The transform has not been written yet, so it still holds the last good pose. The body
        // is put back there with zero velocities, and the bad numbers never reach the transform.
        if (!IsFinite(origin) || !IsFinite(q) || !IsFinite(v) || !IsFinite(w)) {
            LogOnce(b->warned, "Rigidbody on '" + ObjectName(b->rb) +
                                   "' left the numeric range; it was put back where it was and stopped");
            Vector3 p = t->position();
            Quaternion tq = t->rotation();
            btTransform back(ToBt(tq), ToBt(p + tq * b->com));
            body->setWorldTransform(back);
            body->setInterpolationWorldTransform(back);
            b->inertiaFresh = false;
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            world_->updateSingleAabb(body);
            continue;
        }
        float maxW = std::max(0.0f, b->rb->maxAngularVelocity);
        float lw = Magnitude(w);
        // Limited again, because the contacts solved in the step may have added spin after
        // IntegrateForces applied the limit.
        if (lw > maxW) body->setAngularVelocity(ToBt(w * (maxW / lw)));
        if (b->ccd == CollisionDetectionMode::Continuous && b->stepped) {
            SweepFastBody(b);
            // The sweep may have pulled the body back, so the origin is read again before it goes
            // to the transform.
            origin = ToGlm(body->getWorldTransform().getOrigin());
        }
        // Undoes the shift made when the pose went to Bullet: origin (1,1,0) with com (0,1,0) and
        // no rotation gives back position (1,0,0).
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
    // The filter group and mask let the sweep reach everything, so the choosing is done here. The
    // body itself, untagged objects and those without contact response are left out, and NeedPair
    // applies the same question to the rest as for a pair of colliders.
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        const ObjTag* t = TagOf(o);
        if (!t || o == b_->body.get() || !o->hasContactResponse()) return false;
        return w_->NeedPair(b_->tag, *t);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Returning the unchanged fraction ignores a hit and lets the sweep continue. For a body
        // falling along (0,-1,0), a floor normal of (0,1,0) gives -1 and counts; a surface facing
        // the same way as the motion gives a positive result and is passed.
        if (n.dot(motion_) >= 0) return m_closestHitFraction;   // moving away from it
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
    // A body that moved no further than its sweep radius is not swept. With a radius of 0.5, a
    // move of 0.4 compares 0.16 with 0.25 and returns, while a move of 2 compares 4 and is swept.
    // A radius of zero turns the sweep off.
    if (r <= 0.0f || motion.length2() <= r * r) return;
    BodySweep q(this, b, motion);
    SweepSphere(r, b->preOrigin, xf.getOrigin(), q);
    // The fraction starts at 1 and stays there when nothing was hit. A hit at 0.3 of a move of 10
    // leaves the body 3 from its start, with the rotation and velocity the step gave it.
    if (q.m_closestHitFraction >= 1.0f) return;
    // Stop at the first surface; the next step's contacts take it from there.
    xf.setOrigin(b->preOrigin + motion * q.m_closestHitFraction);
    body->setWorldTransform(xf);
    body->setInterpolationWorldTransform(xf);
    world_->updateSingleAabb(body);
}

namespace {

// One enter notice, complete before any handler runs. Handlers may destroy objects or change the
// world, so it holds references and copied contact data rather than collider records.
struct PendingEvent {
    bool trigger = false;
    Ref<Collider> first, second;
    std::vector<Ref<GameObject>> firstTargets, secondTargets;
    Collision forFirst, forSecond;
};

// Static colliders count as standing still. A dynamic body reports its velocity from before the
// solver, so a handler sees the speed of the impact and not what was left after the bounce.
Vector3 VelocityOf(const ColliderRec* c) {
    const BodyRec* b = c->owner;
    if (!b || !b->inWorld || !b->body) return Vector3(0.0f);
    if (b->kinematic) return ToGlm(b->body->getLinearVelocity());
    return b->preVelocity;
}

// The body's object comes first, then the collider's own if it is a different one. A collider on
// the body's own object therefore gets its notice once.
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
    // Seen from self: if self rests and other falls at (0,-3,0), self is told (0,-3,0) and the
    // other side (0,3,0). The normals are mirrored in the same way, as the stored ones point
    // towards the first collider.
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

// The component list is copied before the calls, since a handler may add components and so disturb
// the list being walked. Activity is tested right before each call, so a component switched off by
// an earlier handler is passed over.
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
    std::vector<TouchPoint>& pts = touchScratch_;
    pts.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const ObjTag* ta = TagOf(m->getBody0());
        const ObjTag* tb = TagOf(m->getBody1());
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Resolved point by point, because a compound holds several colliders and one manifold
            // can therefore contain points of different collider pairs.
            ColliderRec* ca = Resolve(ta, p.m_index0);
            ColliderRec* cb = Resolve(tb, p.m_index1);
            if (!ca || !cb || ca == cb) continue;
            bool trigger = ca->applied.trigger || cb->applied.trigger;
            float d = p.getDistance();
            // Distance is negative when the shapes overlap. A trigger needs a real overlap, while
            // solid colliders also count as touching across a gap smaller than kTouchSlop.
            if (d >= (trigger ? 0.0f : kTouchSlop)) continue;
            Vector3 mid = 0.5f * (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB()));
            Vector3 towardA = ToGlm(p.m_normalWorldOnB);
            auto order = static_cast<uint32_t>(pts.size());
            // The lower id always becomes first, whichever way round Bullet has the pair. Bullet's
            // normal points from B to A, so it is negated when the two swap: with ids 7 and 3,
            // collider 3 is first and the normal points towards it.
            if (ca->id < cb->id) pts.push_back({MakeKey(ca->id, cb->id), order, ca, cb, mid, towardA, d});
            else pts.push_back({MakeKey(ca->id, cb->id), order, cb, ca, mid, -towardA, d});
        }
    }
    // Brings the points of a pair together even if they came from several manifolds. std::sort may
    // reorder equal keys, so the insertion order breaks ties and keeps the contacts in a
    // repeatable order.
    std::sort(pts.begin(), pts.end(), [](const TouchPoint& x, const TouchPoint& y) {
        return x.key < y.key || (x.key == y.key && x.order < y.order);
    });

    std::vector<PairKey>& now = pairScratch_;
    now.clear();
    std::vector<PendingEvent> events;
    for (size_t i = 0; i < pts.size();) {
        size_t j = i;
        while (j < pts.size() && pts[j].key == pts[i].key) ++j;
        const PairKey& key = pts[i].key;
        now.push_back(key);
        // Both lists are filled in key order without duplicates, which the binary search needs. A
        // pair found here was already touching in the previous step and gets no new event; one
        // that parted for a step is reported again on its return.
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
    // Swapped before any handler runs, and nothing below writes touching_, so a change made by a
    // handler is not overwritten. The old list becomes scratch space for the next step.
    std::swap(touching_, now);

    for (PendingEvent& e : events) {
        if (e.trigger) {
            Collider* a = e.first.get();
            Collider* b = e.second.get();
            // An earlier handler may have destroyed one of the colliders; the notice is then
            // dropped for both sides.
            if (!a || !b) continue;
            SendTo(e.firstTargets, [&](Component* c) { c->OnTriggerEnter(b); });
            SendTo(e.secondTargets, [&](Component* c) { c->OnTriggerEnter(a); });
        } else {
            SendTo(e.firstTargets, [&](Component* c) { c->OnCollisionEnter(e.forFirst); });
            SendTo(e.secondTargets, [&](Component* c) { c->OnCollisionEnter(e.forSecond); });
        }
    }
}

void StepWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        // Damping rates of zero scale the velocities by one (two powf calls per body).
        if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0) body->applyDamping(timeStep);
        // The predicted pose goes into the interpolation transform and the world transform stays
        // as it is. It already reflects forces and drag, which IntegrateForces put into the
        // velocities.
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void StepWorld::createPredictiveContacts(btScalar timeStep) {
    // One body with a motion threshold is enough to run Bullet's own pass for the whole world.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold()) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    }
    // Without a motion threshold no body sweeps ahead; its predicted pose would go unused.
    releasePredictiveContacts();
    // A fraction of 1 means the full motion is free, so no value from an earlier pass is left
    // behind.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
}

// Every kinematic body is a non-static one, and each keeps its own state: the order of the walk
// does not matter.
void StepWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // Bullet derives a kinematic body's velocity from its change of pose here: 0.1 moved in
        // 0.02 seconds gives 5 per second. VelocityOf later reads that value.
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void WorldImpl::Step(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps; the second
    // test refuses infinity.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Changed();
    Refresh();
    SyncBodies(true);
    SyncStatics();
    if (structDirty_) {
        Refresh();
        SyncBodies(true);
        SyncStatics();
    }
    IntegrateForces(dt);
    // With zero as the maximum of substeps, Bullet advances once by exactly dt and carries no
    // leftover time into the next call.
    world_->stepSimulation(dt, 0, dt);
    WriteBack();
    // Last, so that handlers find the transforms already at their new poses and can change the
    // world without disturbing a step in progress.
    Events();
}

// A shorter way to do what updateSingleAabb does, for a body whose interpolation pose equals its
// world pose, as BodyMoved ensures. The box then needs no widening for the motion between the two,
// only the contact margin.
void UpdateTeleportedAabb(btCollisionWorld* world, btCollisionObject* o) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    const btVector3 slop(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    mn -= slop;
    mx += slop;
    // An oversized box is Bullet's to refuse, with its own warning and deactivation.
    if (!o->isStaticObject() && !((mx - mn).length2() < btScalar(1e12))) {
        world->updateSingleAabb(o);
        return;
    }
    world->getBroadphase()->setAabb(o->getBroadphaseHandle(), mn, mx, world->getDispatcher());
}

void WorldImpl::BodyMoved(BodyRec* b) {
    if (!b->inWorld) return;
    Changed();
    btRigidBody* body = b->body.get();
    Transform* t = b->rb->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    btTransform xf(ToBt(q), ToBt(p + q * b->com));
    // The world inertia follows from the basis alone: a body moved without turning keeps it.
    const bool turned = !SameBasis(body->getWorldTransform().getBasis(), xf.getBasis());
    body->setWorldTransform(xf);
    // Setting both poses makes this a jump: Bullet sees no distance travelled, so even a kinematic
    // body gets no velocity from it, unlike in SyncBodyPose.
    body->setInterpolationWorldTransform(xf);
    if (turned || !b->inertiaFresh) {
        body->updateInertiaTensor();
        b->inertiaFresh = true;
    }
    UpdateTeleportedAabb(world_.get(), body);
    body->activate(true);
    // With the version noted, SyncBodies does not take the same pose a second time. A pending move
    // target is dropped, or the next step would carry the body away from where it was just put.
    b->trVersion = t->worldVersion();
    b->hasMoveTarget = false;
}

Bounds WorldImpl::ColliderBounds(const ColliderRec* c) const {
    Bounds out;
    btTransform xf;
    if ((c->placement == Placement::Static || c->placement == Placement::Follower) && c->object && c->shape) {
        xf = c->object->getWorldTransform();
    } else if (c->placement == Placement::Child && c->owner && c->owner->body && c->childIndex >= 0 && c->shape) {
        // A child has no Bullet object of its own, so its world pose is the body's pose combined
        // with its place in the compound. A collider without a built shape gets default bounds.
        xf = c->owner->body->getWorldTransform() * c->owner->shape->getChildTransform(c->childIndex);
    } else {
        return out;
    }
    btVector3 mn, mx;
    c->shape->getAabb(xf, mn, mx);
    out.center = ToGlm((mn + mx) * 0.5f);
    // Extents are half sizes: a box from 1 to 3 along an axis has centre 2 and extent 1.
    out.extents = ToGlm((mx - mn) * 0.5f);
    return out;
}

PhysicsWorld::Stats WorldImpl::stats() const {
    PhysicsWorld::Stats s;
    for (auto& b : bodies_)
        if (b->inWorld) ++s.bodies;
    for (auto& c : colliders_) {
        // Colliders are counted by what exists in Bullet, so one whose shape could not be built is
        // left out although it has a placement.
        if (c->placement == Placement::Static && c->object) ++s.staticColliders;
        else if (c->placement == Placement::Child && c->childIndex >= 0) ++s.bodyColliders;
        else if (c->placement == Placement::Follower && c->object) ++s.followers;
    }
    s.manifolds = dispatcher_ ? dispatcher_->getNumManifolds() : 0;
    return s;
}

}  // namespace eng::physics_detail
