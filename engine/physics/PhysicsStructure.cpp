// Structure: Bullet bodies, objects and shapes for the components switched on, and their settings.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng::physics_detail {

namespace {
float MaxOf(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinOf(const Vector3& v) { return std::min(v.x, std::min(v.y, v.z)); }

// "%g" keeps log text short: at most six significant digits and no trailing zeros, so 0.5 prints
// as "0.5" and not "0.500000".
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Collects the results of BuildShape until every check has passed, so a failed build leaves the
// collider's record untouched. The mesh pointer keeps alive the arrays and tree that a mesh shape
// points into; volume stays 0 for meshes.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshShape> mesh;
    float volume = 0.0f;
};
}  // namespace

// Brings the Bullet world in line with the components, in an order that matters. Dead records go
// first, then bodies enter or leave, then each collider gets its placement, which depends on
// whether its body is in the world. Attaching or detaching a child marks the body's shape dirty,
// so bodies are rebuilt last, once for all their changed children.
void WorldImpl::Restructure() {
    Changed();
    // Cleared before the work and not after it, because RebuildBody can set it again when a child
    // has left its body; that request must survive for another pass.
    structDirty_ = false;

    // Records of components freed without a notice (only while the engine shuts down).
    for (size_t i = 0; i < bodies_.size();) {
        if (bodies_[i]->life->alive) {
            ++i;
            continue;
        }
        BodyRec* b = bodies_[i].get();
        // Iterates over a copy, since Detach erases the collider from the very list being walked.
        // Detaching also clears each collider's owner, so no record is left pointing at the body
        // erased below.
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
        // The index is not advanced after an erase: the next record slides into slot i and must be
        // looked at too.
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
                // A collider whose Rigidbody has no body in the world keeps Placement::None. It
                // does not fall back to being static, so switching off a body also takes its
                // colliders out of collision.
                BodyRec* b = rb->rec_;
                if (b && b->inWorld) {
                    owner = b;
                    // Bullet's triangle mesh shapes are not meant for moving dynamic bodies, and
                    // the no-response flag of a trigger belongs to a whole collision object, not
                    // to one child of a compound. Both kinds therefore get an object of their own
                    // that follows the body.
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

// Creates the Bullet body with an empty compound and puts back the motion, centre of mass and
// inertia held by the Rigidbody, which RemoveBody saved there if the body was in the world before.
// The real shape and mass properties come later: shapeDirty is set so that RebuildBody runs for
// it.
void WorldImpl::AddBody(BodyRec* b) {
    Rigidbody* rb = b->rb;
    b->kinematic = rb->isKinematic;
    b->constraints = rb->constraints;
    b->detect = rb->detectCollisions;
    b->ccd = rb->collisionDetectionMode;
    // A NaN or infinite mass becomes 1, and other values are clamped. The check comes first
    // because clamping NaN would let it through.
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
    // Without this flag, addRigidBody would overwrite the zero gravity set below with the world's
    // own gravity.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
    // Must run before the body is added: a zero mass makes Bullet flag the body as static, and
    // ApplyMass turns that into kinematic before addRigidBody reads the flags.
    ApplyMass(b);
    body->setLinearFactor(ToBt(LinearFactor(b)));
    body->setAngularFactor(ToBt(AngularFactor(b)));
    Transform* t = rb->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    // Bullet places a body by its centre of mass, the Transform by the object's origin. With the
    // object at (10,0,0), turned 90 degrees about z, and com (0,1,0), the rotated offset is
    // (-1,0,0) and the body sits at (9,0,0).
    btTransform xf(ToBt(q), ToBt(p + q * b->com));
    body->setWorldTransform(xf);
    body->setInterpolationWorldTransform(xf);
    b->inertiaFresh = false;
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

// Takes the body out of the world but keeps its record, so AddBody can bring it back. Motion,
// sleep state and mass properties are saved to the Rigidbody only while that component is alive; a
// kinematic body saves zero velocities.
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
    // Colliders are detached while the body and compound still exist, because Detach edits the
    // compound. The body leaves the world before it is destroyed, since the world holds a plain
    // pointer to it.
    for (ColliderRec* c : std::vector<ColliderRec*>(b->children)) Detach(c);
    for (ColliderRec* c : std::vector<ColliderRec*>(b->followers)) Detach(c);
    world_->removeRigidBody(body);
    b->body.reset();
    b->shape.reset();
    b->compound.clear();
    b->inWorld = false;
}

// Expects a record that is already detached. A child is merely listed here and gets its shape in
// RebuildBody; a static or follower builds its shape and object at once. If that build fails, the
// collider stays listed with no object.
void WorldImpl::Attach(ColliderRec* c, Placement p, BodyRec* owner) {
    c->placement = p;
    c->owner = owner;
    c->childIndex = -1;
    if (p == Placement::None) return;
    c->applied = ReadSettings(c);
    if (p == Placement::Child) {
        auto& v = owner->children;
        // Keeps the list sorted by id whatever the order of attaching: adding 7 to 2, 5, 9 gives
        // 2, 5, 7, 9. RebuildBody takes the body's friction and bounciness from the first usable
        // child, so this order decides which one counts.
        v.insert(std::upper_bound(v.begin(), v.end(), c, [](auto* x, auto* y) { return x->id < y->id; }), c);
        owner->shapeDirty = true;
        return;
    }
    auto& v = p == Placement::Follower ? owner->followers : statics_;
    v.insert(std::upper_bound(v.begin(), v.end(), c, [](auto* x, auto* y) { return x->id < y->id; }), c);
    if (BuildShape(c, c->col->transform()->lossyScale())) CreateObject(c);
}

// Undoes Attach for any placement and does nothing harmful on a record that is already detached.
// The collision object or compound slot goes first and the shape last, because Bullet refers to
// shapes by plain pointers.
void WorldImpl::Detach(ColliderRec* c) {
    switch (c->placement) {
        case Placement::None: break;
        case Placement::Static:
        case Placement::Follower:
            if (c->object) {
                world_->removeCollisionObject(c->object.get());
                c->object.reset();
            }
            if (c->placement == Placement::Follower && c->owner) {
                auto& v = c->owner->followers;
                v.erase(std::remove(v.begin(), v.end(), c), v.end());
            } else if (c->placement == Placement::Static) {
                statics_.erase(std::remove(statics_.begin(), statics_.end(), c), statics_.end());
            }
            break;
        case Placement::Child:
            if (BodyRec* b = c->owner) {
                auto& v = b->children;
                v.erase(std::remove(v.begin(), v.end(), c), v.end());
                // The index is -1 for a child that has not been built or could not be used; such a
                // child has no slot to free.
                if (c->childIndex >= 0 && b->shape && c->childIndex < b->shape->getNumChildShapes()) {
                    // Bullet moves the last child into the freed slot; keep our index table in step.
                    int last = b->shape->getNumChildShapes() - 1;
                    b->shape->removeChildShapeByIndex(c->childIndex);
                    if (c->childIndex != last) {
                        // With four children and slot 1 freed, Bullet moves child 3 into slot 1,
                        // so compound[1] takes the old compound[3], its childIndex becomes 1, and
                        // the duplicate at the end is popped.
                        b->compound[static_cast<size_t>(c->childIndex)] = b->compound[static_cast<size_t>(last)];
                        b->compound[static_cast<size_t>(c->childIndex)]->childIndex = c->childIndex;
                    }
                    b->compound.pop_back();
                }
                b->shapeDirty = true;
            }
            break;
    }
    // The shape is released before the mesh data, since a mesh shape is built on the tree that the
    // mesh data owns.
    c->shape.reset();
    c->mesh.reset();
    c->placement = Placement::None;
    c->owner = nullptr;
    c->childIndex = -1;
}

// Takes a snapshot of the settings that BuildShape and CreateObject work from. Fields that don't
// belong to the collider's kind keep their defaults.
ShapeSettings WorldImpl::ReadSettings(const ColliderRec* c) const {
    const Collider* col = c->col;
    ShapeSettings s;
    s.kind = c->kind;
    s.center = col->center;
    s.trigger = col->isTrigger;
    // Wraps the layer into 0 to 31, so 33 becomes 1.
    s.layer = col->gameObject()->layer & 31;
    s.friction = col->material.dynamicFriction;
    s.bounciness = col->material.bounciness;
    switch (c->kind) {
        case ShapeKind::Box: s.size = static_cast<const BoxCollider*>(col)->size; break;
        case ShapeKind::Sphere: s.radius = static_cast<const SphereCollider*>(col)->radius; break;
        case ShapeKind::Capsule: {
            auto* cc = static_cast<const CapsuleCollider*>(col);
            s.radius = cc->radius;
            s.height = cc->height;
            s.direction = cc->direction;
            break;
        }
        case ShapeKind::Mesh: {
            auto* mc = static_cast<const MeshCollider*>(col);
            // PlaceObject applies no centre offset to meshes, so the snapshot holds zero. The
            // mesh's address and version are both recorded, which tells apart a swapped mesh and
            // an edited one.
            s.center = Vector3(0.0f);
            s.mesh = mc->sharedMesh.get();
            s.meshVersion = mc->sharedMesh ? mc->sharedMesh->version : 0;
            break;
        }
    }
    return s;
}

// Builds the Bullet triangle mesh and the data behind it as one unit. The vectors are moved into
// the result first because Bullet's triangle array keeps pointers to them and makes no copy. Every
// index must already be in range; MeshShapeFor checks this.
std::shared_ptr<MeshShape> MakeMeshShape(std::vector<btScalar> vertices, std::vector<int> indices) {
    auto s = std::make_shared<MeshShape>();
    s->vertices = std::move(vertices);
    s->indices = std::move(indices);
    const int triangles = static_cast<int>(s->indices.size() / 3);
    s->array = std::make_unique<btTriangleIndexVertexArray>(
        triangles, s->indices.data(), static_cast<int>(3 * sizeof(int)), static_cast<int>(s->vertices.size() / 3),
        s->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    // Bullet finds the mesh's box with six walks over every triangle, one per direction, each
    // keeping the first vertex furthest along it; one walk here finds the same coordinates. Far
    // out of range (where Bullet's starting value would take part) it is left to Bullet.
    btVector3 mn(0, 0, 0), mx(0, 0, 0);
    bool inRange = true;
    for (size_t t = 0; t < s->indices.size() && inRange; ++t) {
        const btScalar* v = &s->vertices[3 * static_cast<size_t>(s->indices[t])];
        for (int i = 0; i < 3; ++i) {
            // Written as a negated "less than" so that NaN, which fails every comparison, also
            // counts as out of range.
            if (!(std::fabs(v[i]) < 1e15f)) inRange = false;
            if (t == 0 || v[i] > mx[i]) mx[i] = v[i];
            if (t == 0 || v[i] < mn[i]) mn[i] = v[i];
        }
    }
    // A concave shape's margin is zero, and Bullet adds it: -0 becomes +0 in the upper corner.
    if (inRange && triangles > 0) s->array->setPremadeAabb(mn - btVector3(0, 0, 0), mx + btVector3(0, 0, 0));
    s->bvh = std::make_unique<btBvhTriangleMeshShape>(s->array.get(), true, true);
    return s;
}

// Returns a shape shared by colliders that use the same mesh, or null if the mesh is missing or
// unusable. Failures are not cached. When a new version replaces a cache entry, colliders still
// holding the old shape keep it alive through their shared pointer.
std::shared_ptr<MeshShape> WorldImpl::MeshShapeFor(ColliderRec* c, const MeshPtr& mesh) {
    if (!mesh) {
        LogOnce(c->warned, "MeshCollider on '" + ObjectName(c->col) + "' has no mesh; it collides with nothing");
        return nullptr;
    }
    // The key is a plain address, which a new mesh can reuse after the old one is freed. The weak
    // pointer must therefore lock to this very mesh, and the version must match, before the cached
    // shape is returned.
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && it->second.source.lock() == mesh && it->second.version == mesh->version)
        return it->second.shape;
    const MeshData& m = *mesh;
    std::string problem;
    for (const Vector3& p : m.positions)
        if (!IsFinite(p)) problem = "a vertex is not a finite number";
    // Rounds down to whole triangles: 10 indices leave 9 usable. Only those are checked and
    // copied, so a bad index in the ignored tail doesn't reject the mesh.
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

    std::vector<btScalar> vertices;
    vertices.reserve(m.positions.size() * 3);
    for (const Vector3& p : m.positions) {
        vertices.push_back(p.x);
        vertices.push_back(p.y);
        vertices.push_back(p.z);
    }
    auto s = MakeMeshShape(std::move(vertices),
                           std::vector<int>(m.indices.begin(), m.indices.begin() + static_cast<long>(usable)));
    // Entries of freed meshes are swept out when a new shape is stored, not on cache hits.
    for (auto e = meshes_.begin(); e != meshes_.end();) {
        if (e->second.source.expired()) e = meshes_.erase(e);
        else ++e;
    }
    meshes_[mesh.get()] = MeshUse{mesh, m.version, s};
    return s;
}

// Builds the shape from c->applied, which must be filled by ReadSettings beforehand, and from the
// world scale. It returns false and leaves the record as it was if the result is unusable. On
// success an existing collision object is switched to the new shape before the old one is freed.
bool WorldImpl::BuildShape(ColliderRec* c, const Vector3& lossyScale) {
    const ShapeSettings& s = c->applied;
    const std::string who = c->col->TypeName() + std::string(" on '") + ObjectName(c->col) + "'";
    if (!IsFinite(lossyScale)) {
        LogOnce(c->warned, who + " has a scale that is not a finite number; it collides with nothing");
        return false;
    }
    // Mirroring doesn't change a box, sphere or capsule, so the sign of the scale is dropped for
    // them; the mesh case passes on the signed scale.
    Vector3 a = glm::abs(lossyScale);
    BuiltShape out;
    switch (c->kind) {
        case ShapeKind::Box: {
            // Bullet takes half extents: size 2 with scale -3 gives 3. The minimum keeps a flat
            // box from having zero thickness.
            Vector3 half = glm::max(glm::abs(s.size) * a * 0.5f, Vector3(kMinExtent));
            if (!IsFinite(half) || MaxOf(half) > 1e7f) {
                LogOnce(c->warned, who + " has a size that can't be used; it collides with nothing");
                return false;
            }
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps a box's margin inside its half extents, so the margin must stay below
            // the smallest of them. A half extent of 0.01 gives 0.005, while 1 gives the usual
            // 0.04.
            box->setMargin(std::min(0.04f, MinOf(half) * 0.5f));
            out.volume = 8.0f * half.x * half.y * half.z;
            out.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            // A sphere can't be stretched, so the largest axis counts: radius 0.5 with scale
            // (1,2,4) becomes 2.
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
            // The radius scales by the larger of the two axes across the capsule, the height by
            // the axis along it.
            float across = d == 0 ? std::max(a.y, a.z) : d == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
            float r = std::max(std::fabs(s.radius) * across, kMinExtent);
            float h = std::fabs(s.height) * a[d];
            // Bullet wants the distance between the cap centres, not the full height. Height 2
            // with radius 0.5 gives 1; height 0.8 gives 0, which is a sphere of radius 0.5.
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
            out.shape = std::make_unique<ProbedMeshShape>(out.mesh->bvh.get(), MeshScaling(lossyScale));
            break;
        }
    }
    // The children of a compound share one body, so the shape's own pointer is what leads back to
    // the individual collider.
    out.shape->setUserPointer(c);
    // Whoever used the old shape has let go of it (or is about to be given the new one).
    if (c->object) c->object->setCollisionShape(out.shape.get());
    // Assigned before the mesh, so an old mesh shape is destroyed while the tree it points to
    // still exists.
    c->shape = std::move(out.shape);
    c->mesh = std::move(out.mesh);
    c->volume = out.volume;
    c->appliedScale = lossyScale;
    return true;
}

// Makes the separate object for a static or follower collider; BuildShape must have succeeded.
// Followers are flagged kinematic because they move with their body. The pose is set before the
// object is added, so its first bounds are taken at the right place.
void WorldImpl::CreateObject(ColliderRec* c) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(c->shape.get());
    int flags = c->placement == Placement::Follower ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                    : btCollisionObject::CF_STATIC_OBJECT;
    // The object still reports contacts but pushes nothing.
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
    // The centre is scaled and then rotated: centre (1,0,0) at scale 2, turned 90 degrees about z,
    // shifts the object by (0,2,0).
    if (c->kind != ShapeKind::Mesh) p += q * (t->lossyScale() * c->applied.center);
    if (!IsFinite(p) || !IsFinite(q)) {
        LogOnce(c->warned, "Collider on '" + ObjectName(c->col) + "' has a pose that is not a finite number");
        return;
    }
    btTransform xf(ToBt(q), ToBt(p));
    c->object->setWorldTransform(xf);
    c->object->setInterpolationWorldTransform(xf);
    // CreateObject calls this before the object is added, when there is no broadphase handle and
    // no bounds to update yet.
    if (c->object->getBroadphaseHandle()) world_->updateSingleAabb(c->object.get());
}

// Bullet destroys and remakes the proxy with the same groups, which discards its overlapping pairs
// and lets them be found afresh. An object outside the world has no proxy and is skipped.
void WorldImpl::RefreshProxy(btCollisionObject* o) {
    if (!o || !o->getBroadphaseHandle()) return;
    Changed();  // the broadphase's tree is laid out anew around it: casts may meet candidates in another order
    world_->refreshBroadphaseProxy(o);
    world_->updateSingleAabb(o);
}

// Sets mass, inertia and the matching body kind together. Bullet treats mass 0 as static, so the
// flags are written after setMassProps to leave a kinematic body kinematic and a dynamic one
// neither.
void WorldImpl::ApplyMass(BodyRec* b) {
    Changed();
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
    b->inertiaFresh = true;
}

namespace {
// Principal moments about the centre of mass, off-diagonal terms dropped.
Vector3 CompoundInertia(const BodyRec* b) {
    float total = 0.0f;
    for (const ColliderRec* c : b->compound) total += c->volume;
    // With no volume to go by, uses a solid sphere of radius 0.5, two fifths of m times r squared:
    // mass 1 gives 0.1 on each axis.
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
        // Parallel axis theorem: a part of mass 2 at offset (3,0,0) adds nothing about x and 18
        // about y and z.
        ic += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
        sum += ic;
    }
    // Bullet reads an inertia of 0 as "cannot turn about this axis", so a tiny positive value is
    // kept instead.
    float floor = 1e-6f * b->mass;
    return Vector3(std::max(sum[0][0], floor), std::max(sum[1][1], floor), std::max(sum[2][2], floor));
}
}  // namespace

// Rebuilds the compound from the listed children, then everything derived from it. Each step needs
// the one before: shapes give volumes, volumes give the centre of mass, and that gives both the
// child offsets and the inertia.
void WorldImpl::RebuildBody(BodyRec* b) {
    Changed();
    if (!b->inWorld) return;
    btRigidBody* body = b->body.get();
    Rigidbody* rb = b->rb;
    Transform* bt = rb->transform();
    bool wasSleeping = body->getActivationState() == ISLAND_SLEEPING;
    b->scale = bt->lossyScale();
    b->scaleVersion = ~0ull;
    while (b->shape->getNumChildShapes() > 0) b->shape->removeChildShapeByIndex(b->shape->getNumChildShapes() - 1);
    // The compound is emptied before the loop, because BuildShape frees the old child shapes it
    // points to.
    b->compound.clear();
    uint64_t bodyVersion = bt->worldVersion();
    for (ColliderRec* c : b->children) {
        // Stays -1 for a child skipped below, which tells Detach that it holds no slot in the
        // compound.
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
        // Stored as a difference from the body's version, unlike PlaceObject, which stores the
        // collider's version whole.
        c->version = ct->worldVersion() - bodyVersion;
        c->parent = ct->parent();
        if (!BuildShape(c, ls)) {
            // A failed BuildShape leaves the previous shape in the record, so it is dropped here.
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
        // Average of the child centres weighted by volume: volumes 1 at x = 0 and 3 at x = 4 give
        // x = 3. A body without usable shapes uses its own origin.
        b->com = total > 0.0f ? sum / total : Vector3(0.0f);
    }
    for (ColliderRec* c : b->compound) {
        btTransform t = c->localInBody;
        // Child poses must be relative to the centre of mass, known only after all children are
        // placed, hence a second loop. localInBody itself stays in the object's frame for
        // CompoundInertia.
        t.setOrigin(t.getOrigin() - ToBt(b->com));
        b->shape->addChildShape(t, c->shape.get());
    }
    b->inertia = rb->inertiaExplicit_ ? rb->inertia_ : CompoundInertia(b);
    rb->com_ = b->com;
    rb->inertia_ = b->inertia;
    ApplyMass(b);
    if (!b->compound.empty()) {
        // A Bullet body has one friction and one restitution, so the usable child with the lowest
        // id sets them for the whole body.
        const ShapeSettings& s = b->compound.front()->applied;
        body->setFriction(s.friction);
        body->setRestitution(s.bounciness);
    }
    b->sweepRadius = 0.0f;
    if (!b->compound.empty()) {
        btVector3 mn, mx;
        b->shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 size = mx - mn;
        // Based on the thinnest side of the bounds: a body of 1 by 2 by 3 gets 0.4. It stays 0
        // when there is no shape.
        b->sweepRadius = 0.4f * std::min(size.x(), std::min(size.y(), size.z()));
    }
    // Keep the object where it is; only the body's frame moved with the centre of mass.
    Vector3 p = bt->position();
    Quaternion q = bt->rotation();
    btTransform xf(ToBt(q), ToBt(p + q * b->com));
    body->setWorldTransform(xf);
    body->setInterpolationWorldTransform(xf);
    // The world inertia depends on the rotation, and ApplyMass computed it before this pose was
    // set.
    body->updateInertiaTensor();
    b->inertiaFresh = true;
    b->trVersion = bodyVersion;
    b->parent = bt->parent();
    RefreshProxy(body);
    // A dynamic body that was asleep is left asleep, so a rebuild alone doesn't wake it.
    if (!wasSleeping || b->kinematic) body->activate(true);
    b->shapeDirty = false;
}

// Compares the Rigidbody with the values last applied, kept in the record, and passes on just what
// differs. Later steps read the record, so each value is stored there before its helper runs.
void WorldImpl::ApplyBodySettings(BodyRec* b) {
    Changed();
    Rigidbody* rb = b->rb;
    if (BodySettingsApplied(b)) return;
    btRigidBody* body = b->body.get();
    float m = rb->mass;
    if (!std::isfinite(m) || m < kMinMass || m > kMaxMass) {
        float fixed = std::isfinite(m) ? std::clamp(m, kMinMass, kMaxMass) : 1.0f;
        LogOnce(b->warned, "Rigidbody on '" + ObjectName(rb) + "' has mass " + Num(m) + "; using " + Num(fixed));
        // The corrected mass goes to the record; the component keeps the number it was given.
        m = fixed;
    }
    if (rb->isKinematic != b->kinematic) {
        Vector3 v = ToGlm(body->getLinearVelocity());
        Vector3 w = ToGlm(body->getAngularVelocity());
        // The kind changes while the body is outside the world. Adding it again makes a new proxy,
        // so pairs formed under the old kind are not carried over.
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
        // Inertia grows with mass, so it is recomputed unless it was set explicitly.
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
        // The body may not have moved, so its existing pairs must be dropped for the new setting
        // to count. Waking it lets a resting body react, for example by starting to fall.
        RefreshProxy(body);
        body->activate(true);
    }
    if (rb->collisionDetectionMode != b->ccd) {
        b->ccd = rb->collisionDetectionMode;
        // Only marks the body; the rebuild itself is done by the last loop of Restructure.
        b->shapeDirty = true;
    }
}

}  // namespace eng::physics_detail
