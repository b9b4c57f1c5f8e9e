// Queries: ray casts and sphere casts against the world.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng::physics_detail {

namespace {
struct HitRecord {
    ColliderRec* collider = nullptr;
    float fraction = 1.0f;
    Vector3 normal{0.0f};
    int triangle = -1;
};

class RayQuery final : public btCollisionWorld::RayResultCallback {
public:
    RayQuery(const WorldImpl* w, int mask, const Vector3& dir, bool all) : w_(w), mask_(mask), dir_(dir), all_(all) {
        m_collisionFilterGroup = kGroupQuery;
        m_collisionFilterMask = kMaskAll;
    }
    // Ready for the next ray of a batch, as if just made for it.
    void Restart(const Vector3& dir) {
        m_closestHitFraction = 1.0f;
        m_collisionObject = nullptr;
        best = HitRecord{};
        dir_ = dir;
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!RayResultCallback::needsCollision(p)) return false;
        const ObjTag* t = TagOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        return t && w_->AnyQueryable(*t, mask_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ObjTag* t = TagOf(r.m_collisionObject);
        int sub = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = w_->Resolve(t, sub);
        if (!c || !w_->Queryable(c, mask_)) return m_closestHitFraction;
        float f = r.m_hitFraction;
        if (!all_ && !(f < m_closestHitFraction)) return m_closestHitFraction;  // no nearer than the best
        auto bulletNormal = [&] {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return Normalized(ToGlm(n));
        };
        Vector3 normal(0.0f);
        int tri = -1;
        if (c->kind == ShapeKind::Mesh) {
            tri = sub;
            if (!w_->MeshHitNormal(c, tri, dir_, normal)) normal = bulletNormal();
        } else {
            normal = bulletNormal();
            if (Dot(normal, dir_) > 0.0f) return m_closestHitFraction;  // the ray started inside and is on its way out
        }
        if (all_) {
            auto it = std::find_if(hits.begin(), hits.end(), [&](const HitRecord& h) { return h.collider == c; });
            if (it == hits.end()) hits.push_back({c, f, normal, tri});
            else if (f < it->fraction) *it = HitRecord{c, f, normal, tri};
            return m_closestHitFraction;
        }
        if (f < m_closestHitFraction) {
            best = HitRecord{c, f, normal, tri};
            m_closestHitFraction = f;
            m_collisionObject = r.m_collisionObject;
        }
        return m_closestHitFraction;
    }

    HitRecord best;
    std::vector<HitRecord> hits;

private:
    const WorldImpl* w_;
    int mask_;
    Vector3 dir_;
    bool all_;
};

class SweepQuery final : public btCollisionWorld::ConvexResultCallback {
public:
    SweepQuery(const WorldImpl* w, int mask) : w_(w), mask_(mask) {
        m_collisionFilterGroup = kGroupQuery;
        m_collisionFilterMask = kMaskAll;
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!ConvexResultCallback::needsCollision(p)) return false;
        const ObjTag* t = TagOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        return t && w_->AnyQueryable(*t, mask_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ObjTag* t = TagOf(r.m_hitCollisionObject);
        int sub = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = w_->Resolve(t, sub);
        if (!c || !w_->Queryable(c, mask_)) return m_closestHitFraction;
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;  // overlapping at the start
        if (r.m_hitFraction < m_closestHitFraction) {
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            best = HitRecord{c, r.m_hitFraction, Normalized(ToGlm(n)), c->kind == ShapeKind::Mesh ? sub : -1};
            point = ToGlm(r.m_hitPointLocal);
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }

    HitRecord best;
    Vector3 point{0.0f};

private:
    const WorldImpl* w_;
    int mask_;
};

// The world's bounds (the broadphase's, grown by pad and a little more) that rays are clipped
// to, read once per query.
struct ClipBounds {
    double lo[3], hi[3];
};
ClipBounds WorldClipBounds(const btDbvtBroadphase& bp, float pad) {
    const btDbvtNode* a = bp.m_sets[0].m_root;
    const btDbvtNode* b = bp.m_sets[1].m_root;
    ClipBounds out;
    if (!a && !b) {  // an empty world is a point at the origin
        for (int i = 0; i < 3; ++i) {
            out.lo[i] = 0.0f - pad - 0.1;
            out.hi[i] = 0.0f + pad + 0.1;
        }
        return out;
    }
    // The two trees' root boxes merged, as getBroadphaseAabb gives them, without its call.
    for (int i = 0; i < 3; ++i) {
        float mn, mx;
        if (a && b) {
            mn = a->volume.Mins()[i] < b->volume.Mins()[i] ? a->volume.Mins()[i] : b->volume.Mins()[i];
            mx = a->volume.Maxs()[i] > b->volume.Maxs()[i] ? a->volume.Maxs()[i] : b->volume.Maxs()[i];
        } else {
            const btDbvtNode* r = a ? a : b;
            mn = r->volume.Mins()[i];
            mx = r->volume.Maxs()[i];
        }
        out.lo[i] = mn - pad - 0.1;
        out.hi[i] = mx + pad + 0.1;
    }
    return out;
}

// Clips [0, maxDistance] of the ray to the world's bounds. Short segments keep the hit fractions
// precise whatever length the caller asked for. In line: every ray is clipped, and the call
// costs a good part of the clip.
[[gnu::always_inline]] inline bool ClipRay(const ClipBounds& w, const Vector3& o, const Vector3& d, float maxDistance,
                                           double& t0, double& t1) {
    double lo = 0.0, hi = maxDistance;
    for (int i = 0; i < 3; ++i) {
        double a = w.lo[i], b = w.hi[i];
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < a || o[i] > b) return false;
            continue;
        }
        double ta = (a - o[i]) / d[i], tb = (b - o[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        lo = std::max(lo, ta);
        hi = std::min(hi, tb);
        if (lo > hi) return false;
    }
    t0 = lo;
    t1 = hi;
    return true;
}

bool BoxesMeet(const btVector3& mn, const btVector3& mx, const btBroadphaseProxy* p) {
    return mn.x() <= p->m_aabbMax.x() && mx.x() >= p->m_aabbMin.x() && mn.y() <= p->m_aabbMax.y() &&
           mx.y() >= p->m_aabbMin.y() && mn.z() <= p->m_aabbMax.z() && mx.z() >= p->m_aabbMin.z();
}

// Padding of the boxes gathered around rays, so that no object that the broadphase's own ray
// test would let in (it tests the tree with rounding of its own) is left out; an object that a
// ray misses costs a test and adds no hit.
const btVector3 kRayBoxPad(1e-3f, 1e-3f, 1e-3f);

// Collision objects whose bounds meet a box and that the query's filter lets in, in the order
// the broadphase's own ray test visits them, so that ties between equally near hits go the same
// way. The walk's stack and the list are the world's, kept between queries.
struct Gatherer {
    const btDbvtBroadphase& bp;
    std::vector<const btDbvtNode*>& stack;
    std::vector<btCollisionObject*>& out;
};
template <class Query>
void Gather(Gatherer& g, const btVector3& mn, const btVector3& mx, const Query& filter) {
    g.out.clear();
    ForEachProxyInBox(g.bp, mn, mx, g.stack, [&](btBroadphaseProxy* p) {
        if (filter.needsCollision(p)) g.out.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
    });
}

// The ray against every object of the broadphase in the box around it, in the broadphase's
// order: what btCollisionWorld::rayTest does, without its walk of the tree along the ray.
void CastAlong(Gatherer& g, const btVector3& from, const btVector3& to, RayQuery& q) {
    if (from == to) return;  // no length: the broadphase's ray test meets nothing either
    btVector3 mn = from, mx = from;
    mn.setMin(to);
    mx.setMax(to);
    Gather(g, mn - kRayBoxPad, mx + kRayBoxPad, q);
    btTransform a(btMatrix3x3::getIdentity(), from), b(btMatrix3x3::getIdentity(), to);
    for (btCollisionObject* o : g.out) {
        if (q.m_closestHitFraction == 0.0f) break;
        btCollisionWorld::rayTestSingle(a, b, o, o->getCollisionShape(), o->getWorldTransform(), q);
    }
}

// A ray's record as a fresh one: what a ray that misses hands back.
void ClearHit(RaycastHit& h) {
    // Most callers hand in fresh records: their references need no reset.
    if (h.collider.rawTarget() || h.rigidbody.rawTarget() || h.transform.rawTarget()) {
        h = RaycastHit{};
    } else {
        h.point = h.normal = Vector3(0.0f);
        h.distance = 0.0f;
        h.triangleIndex = -1;
    }
}

// Every field of the record, so that a record handed in needs no clearing first.
void FillHit(RaycastHit& out, const HitRecord& h, const Vector3& origin, const Vector3& dir, double distance) {
    out.distance = static_cast<float>(distance);
    out.point = origin + dir * out.distance;
    out.normal = h.normal;
    out.collider = h.collider->col;
    Rigidbody* rb = h.collider->owner ? h.collider->owner->rb : nullptr;
    out.rigidbody = rb;
    out.transform = rb ? rb->transform() : h.collider->col->transform();
    out.triangleIndex = h.triangle;
}
}  // namespace

void WorldImpl::SweepSphere(float radius, const btVector3& from, const btVector3& to,
                            btCollisionWorld::ConvexResultCallback& q) {
    // What btCollisionWorld::convexSweepTest does for a sphere that does not turn: the objects
    // along the way, now from one look at the box around the sweep.
    btSphereShape sphere(radius);
    btVector3 mn = from, mx = from;
    mn.setMin(to);
    mx.setMax(to);
    const btVector3 reach(radius, radius, radius);
    Gatherer g{*broadphase_, boxStack_, candidateScratch_};
    Gather(g, mn - reach - kRayBoxPad, mx + reach + kRayBoxPad, q);
    const std::vector<btCollisionObject*>& candidates = g.out;
    btTransform a(btMatrix3x3::getIdentity(), from), b(btMatrix3x3::getIdentity(), to);
    for (btCollisionObject* o : candidates) {
        if (q.m_closestHitFraction == 0.0f) break;
        btCollisionWorld::objectQuerySingle(&sphere, a, b, o, o->getCollisionShape(), o->getWorldTransform(), q, 0.0f);
    }
}

bool WorldImpl::MeshHitNormal(const ColliderRec* c, int triangle, const Vector3& rayDir, Vector3& normal) const {
    const MeshShape* m = c->mesh.get();
    if (!m || !c->object || triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= m->indices.size()) return false;
    btVector3 s = static_cast<const btScaledBvhTriangleMeshShape*>(c->shape.get())->getLocalScaling();
    auto vert = [&](int k) {
        size_t i = static_cast<size_t>(m->indices[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(k)]) * 3;
        return btVector3(m->vertices[i], m->vertices[i + 1], m->vertices[i + 2]) * s;
    };
    btVector3 v0 = vert(0), v1 = vert(1), v2 = vert(2);
    btVector3 n = (v1 - v0).cross(v2 - v0);
    if (n.length2() < 1e-24f) return false;
    Vector3 out = Normalized(ToGlm(c->object->getWorldTransform().getBasis() * n));
    if (out == vec3::zero) return false;
    normal = Dot(out, rayDir) > 0.0f ? -out : out;
    return true;
}

bool WorldImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                        RaycastHit* hit, std::vector<RaycastHit>* all) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
    float len = Magnitude(direction);
    if (len < 1e-8f) return false;
    Vector3 dir = direction / len;
    PrepareBatchedQuery();
    double t0, t1;
    if (!ClipRay(WorldClipBounds(*broadphase_, 0.0f), origin, dir, maxDistance, t0, t1)) return false;
    btVector3 from = ToBt(origin + dir * static_cast<float>(t0));
    btVector3 to = ToBt(origin + dir * static_cast<float>(t1));
    RayQuery q(this, layerMask, dir, all != nullptr);
    Gatherer g{*broadphase_, boxStack_, candidateScratch_};
    CastAlong(g, from, to, q);
    if (all) {
        std::sort(q.hits.begin(), q.hits.end(), [](const HitRecord& a, const HitRecord& b) {
            return a.fraction < b.fraction || (a.fraction == b.fraction && a.collider->id < b.collider->id);
        });
        for (const HitRecord& h : q.hits) {
            RaycastHit r;
            FillHit(r, h, origin, dir, t0 + static_cast<double>(h.fraction) * (t1 - t0));
            all->push_back(std::move(r));
        }
        return !q.hits.empty();
    }
    if (!q.best.collider) return false;
    if (hit) FillHit(*hit, q.best, origin, dir, t0 + static_cast<double>(q.best.fraction) * (t1 - t0));
    return true;
}

void WorldImpl::RaycastEach(std::span<const Physics::Ray> rays, std::span<RaycastHit> hits, std::span<bool> found,
                            int layerMask) {
    // Each record is either filled whole or cleared, once, on the way out.
    struct ClearMisses {
        std::span<const Physics::Ray> rays;
        std::span<RaycastHit> hits;
        std::span<bool> found;
        ~ClearMisses() {
            for (size_t i = 0; i < rays.size(); ++i)
                if (!found[i]) ClearHit(hits[i]);
        }
    } clear{rays, hits, found};
    std::vector<RaySegment>& segs = segmentScratch_;
    segs.resize(rays.size());
    bool prepared = false, any = false;
    ClipBounds bounds{};
    btVector3 mn(0, 0, 0), mx(0, 0, 0);
    const btVector3& pad = kRayBoxPad;
    for (size_t i = 0; i < rays.size(); ++i) {
        const Physics::Ray& r = rays[i];
        RaySegment& s = segs[i];
        s.live = false;
        found[i] = false;
        if (!IsFinite(r.origin) || !IsFinite(r.direction) || std::isnan(r.maxDistance) || r.maxDistance <= 0.0f)
            continue;
        float len = Magnitude(r.direction);
        if (len < 1e-8f) continue;
        s.dir = r.direction / len;
        if (!prepared) {
            PrepareBatchedQuery();
            bounds = WorldClipBounds(*broadphase_, 0.0f);
            prepared = true;
        }
        if (!ClipRay(bounds, r.origin, s.dir, r.maxDistance, s.t0, s.t1)) continue;
        s.from = ToBt(r.origin + s.dir * static_cast<float>(s.t0));
        s.to = ToBt(r.origin + s.dir * static_cast<float>(s.t1));
        // A ray of no length meets nothing in the broadphase either.
        if (s.from == s.to) continue;
        s.live = true;
        btVector3 lo = s.from, hi = s.from;
        lo.setMin(s.to);
        hi.setMax(s.to);
        if (!any) {
            mn = lo;
            mx = hi;
            any = true;
        } else {
            mn.setMin(lo);
            mx.setMax(hi);
        }
        s.mn = lo - pad;
        s.mx = hi + pad;
    }
    if (!any) return;
    RayQuery q(this, layerMask, Vector3(0.0f), false);
    Gatherer g{*broadphase_, boxStack_, candidateScratch_};
    Gather(g, mn - pad, mx + pad, q);
    const std::vector<btCollisionObject*>& candidates = g.out;
    if (candidates.empty()) return;
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    for (size_t i = 0; i < rays.size(); ++i) {
        const RaySegment& s = segs[i];
        if (!s.live) continue;
        q.Restart(s.dir);
        from.setOrigin(s.from);
        to.setOrigin(s.to);
        for (btCollisionObject* o : candidates) {
            if (q.m_closestHitFraction == 0.0f) break;
            if (!BoxesMeet(s.mn, s.mx, o->getBroadphaseHandle())) continue;
            btCollisionWorld::rayTestSingle(from, to, o, o->getCollisionShape(), o->getWorldTransform(), q);
        }
        if (!q.best.collider) continue;
        FillHit(hits[i], q.best, rays[i].origin, s.dir, s.t0 + static_cast<double>(q.best.fraction) * (s.t1 - s.t0));
        found[i] = true;
    }
}

bool WorldImpl::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                           int layerMask, RaycastHit& hit) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance <= 0.0f ||
        !std::isfinite(radius) || radius <= 0.0f)
        return false;
    float len = Magnitude(direction);
    if (len < 1e-8f) return false;
    Vector3 dir = direction / len;
    PrepareBatchedQuery();
    double t0, t1;
    if (!ClipRay(WorldClipBounds(*broadphase_, radius), origin, dir, maxDistance, t0, t1)) return false;
    t0 = 0.0;  // the sweep must start where the caller's sphere is
    SweepQuery q(this, layerMask);
    SweepSphere(radius, ToBt(origin), ToBt(origin + dir * static_cast<float>(t1)), q);
    if (!q.best.collider) return false;
    FillHit(hit, q.best, origin, dir, static_cast<double>(q.best.fraction) * t1);
    hit.point = q.point;
    return true;
}

}  // namespace eng::physics_detail
