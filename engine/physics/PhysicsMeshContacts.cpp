// Capsules and spheres against triangle meshes. Bullet hands its convex-versus-mesh test every
// triangle whose box meets the convex's box, and runs a full closest-point search on each; a
// capsule lying across a fine grid has most of those triangles out of its reach. Here the mesh
// passes on only the triangles that no plane separates from the convex by more than its contact
// reach. A triangle left out could not have made a contact, and the ones passed on arrive in
// Bullet's own order, so the contacts are the same to the bit.
//
// Each capsule-triangle test that is left is then answered in closed form instead of Bullet's
// iterative closest-point search, which was most of the cost of a boat on the water. Those
// contacts agree with the search's to within its own tolerance, not to the bit.
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/physics/detail/PhysicsInternal.h"

namespace eng::physics_detail {

namespace {

// Room for the closest-point search's own error, far beyond it.
constexpr btScalar kProbeSlack = 0.05f;

// Whether the segment's and the triangle's shadows on `axis` lie more than `reach` apart. The
// axis need not be of unit length: both sides are compared scaled by its length, squared.
[[gnu::always_inline]] inline bool SeparatedAlong(const btVector3& axis, const MeshProbe& p, const btVector3* v) {
    btScalar t0 = axis.dot(v[0]), t1 = axis.dot(v[1]), t2 = axis.dot(v[2]);
    btScalar s0 = axis.dot(p.a), s1 = axis.dot(p.b);
    btScalar gap = std::max(std::min(s0, s1) - std::max({t0, t1, t2}), std::min({t0, t1, t2}) - std::max(s0, s1));
    return gap > 0 && gap * gap > p.reach * p.reach * axis.length2();
}

// The convex's core segment in the mesh object's frame and how far from it a contact can be
// made; false for shapes other than capsules and spheres.
bool MakeProbe(const btCollisionObjectWrapper* convex, const btCollisionObjectWrapper* mesh,
               const btManifoldResult* out, const btPersistentManifold* manifold, MeshProbe& p) {
    const btCollisionShape* cs = convex->getCollisionShape();
    btVector3 end(0, 0, 0);
    btScalar radius = 0;
    if (cs->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        auto* c = static_cast<const btCapsuleShape*>(cs);
        end[c->getUpAxis()] = c->getHalfHeight();
        radius = std::max(c->getRadius(), c->getMargin());
    } else if (cs->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        auto* s = static_cast<const btSphereShape*>(cs);
        radius = std::max(s->getRadius(), s->getMargin());
    } else {
        return false;
    }
    btTransform rel = mesh->getWorldTransform().inverseTimes(convex->getWorldTransform());
    p.a = rel(end);
    p.b = rel(-end);
    // The pair's contact breaking distance is its manifold's, where every contact is held to it.
    // Without one it is the smaller of the two objects' own, or the global one, whichever the
    // dispatcher chose; the larger of the global one and the convex's own covers both.
    btScalar breaking = manifold
                            ? manifold->getContactBreakingThreshold()
                            : std::max(gContactBreakingThreshold,
                                       convex->getCollisionObject()->getCollisionShape()->getContactBreakingThreshold(
                                           gContactBreakingThreshold));
    p.reach =
        radius + mesh->getCollisionShape()->getMargin() + breaking + out->m_closestPointDistanceThreshold + kProbeSlack;
    // A pose that is not finite gives gaps that compare false: every triangle goes on.
    return std::isfinite(p.reach);
}

// ClosedForm: the dispatcher answers capsules against triangles in closed form, and a capsule's
// triangles may go to it directly.
template <bool ClosedForm>
class ProbedConvexMeshAlgorithm : public btConvexConcaveCollisionAlgorithm {
public:
    using btConvexConcaveCollisionAlgorithm::btConvexConcaveCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        bool meshFirst = w0->getCollisionShape()->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* mesh = meshFirst ? w0 : w1;
        const btCollisionObjectWrapper* convex = meshFirst ? w1 : w0;
        const btCollisionShape* ms = mesh->getCollisionShape();
        auto* shape = ms->getName() == ProbedMeshShape::kName ? static_cast<const ProbedMeshShape*>(ms) : nullptr;
        MeshProbe p;
        if (!shape || !MakeProbe(convex, mesh, out, Manifold(), p)) {
            btConvexConcaveCollisionAlgorithm::processCollision(w0, w1, info, out);
            return;
        }
        // Closest-point queries take Bullet's other algorithms, triangle by triangle.
        if (ClosedForm && convex->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
            out->m_closestPointDistanceThreshold == 0) {
            p.capsule = convex;
            p.mesh = mesh;
            p.out = out;
        }
        shape->probe_ = &p;
        btConvexConcaveCollisionAlgorithm::processCollision(w0, w1, info, out);
        shape->probe_ = nullptr;
    }

private:
    // The manifold the pair's triangle contacts go to (made with the algorithm).
    const btPersistentManifold* Manifold() {
        static btManifoldArray found;  // the physics runs on one thread; kept to allocate once
        found.resize(0);
        getAllContactManifolds(found);
        return found.size() == 1 ? found[0] : nullptr;
    }
};
// The dispatcher's pool hands out blocks sized for Bullet's own algorithms.
static_assert(sizeof(ProbedConvexMeshAlgorithm<true>) == sizeof(btConvexConcaveCollisionAlgorithm));

template <bool Swapped, bool ClosedForm>
struct ProbedCreate : public btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ProbedConvexMeshAlgorithm<ClosedForm>));
        return new (mem) ProbedConvexMeshAlgorithm<ClosedForm>(ci, w0, w1, Swapped);
    }
};

ProbedCreate<false, false> gProbedCreate;
ProbedCreate<true, false> gProbedSwappedCreate;
ProbedCreate<false, true> gProbedClosedFormCreate;
ProbedCreate<true, true> gProbedClosedFormSwappedCreate;

// ab and ac: the triangle's edges from its first corner, v[1] - v[0] and v[2] - v[0].
inline btVector3 NearestOnTriangle(const btVector3& p, const btVector3* v, const btVector3& ab, const btVector3& ac) {
    const btVector3 &a = v[0], &b = v[1], &c = v[2];
    btVector3 ap = p - a;
    btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    btScalar inv = 1 / (va + vb + vc);
    return a + ab * (vb * inv) + ac * (vc * inv);
}

// d1 and a: the first segment's direction q1 - p1 and its squared length.
inline void NearestOnSegments(const btVector3& p1, const btVector3& d1, btScalar a, const btVector3& p2,
                              const btVector3& q2, btVector3& c1, btVector3& c2) {
    const btScalar tiny = 1e-12f;
    btVector3 d2 = q2 - p2, r = p1 - p2;
    btScalar e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= tiny && e <= tiny) {
    } else if (a <= tiny) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        btScalar c = d1.dot(r);
        if (e <= tiny) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > 0 ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Closer than this, a capsule's core segment counts as touching the triangle: Bullet's own
// closest-point search hands such cases to its penetration solver, and so do we.
constexpr btScalar kCoreContact = 1e-3f;

// What a capsule's contacts with the triangles of one mesh share: its core segment in world
// space, the triangles' pose and margin, and the manifold and reach their contacts go to.
struct CapsuleAgainstMesh {
    btVector3 p, q;
    const btTransform* xt;
    btScalar marginC, marginT, reach;
    btPersistentManifold* manifold;
    btManifoldResult* out;

    CapsuleAgainstMesh(const btCollisionObjectWrapper* cw, const btTransform& triangles, btScalar marginTriangles,
                       btPersistentManifold* m, btManifoldResult* result)
        : xt(&triangles), marginT(marginTriangles), manifold(m), out(result) {
        auto* cap = static_cast<const btCapsuleShape*>(cw->getCollisionShape());
        const btTransform& xc = cw->getWorldTransform();
        btVector3 end(0, 0, 0);
        end[cap->getUpAxis()] = cap->getHalfHeight();
        p = xc(end);
        q = xc(-end);
        marginC = cap->getMargin();
        reach = marginC + marginT + manifold->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold;
    }
};

// A capsule against one triangle (in the mesh object's frame): adds the contact, if any, and
// returns true; false when the capsule's core meets the triangle, or nearly, which is left to
// Bullet's own algorithm.
bool CapsuleTriangleContact(const CapsuleAgainstMesh& c, const btVector3* local) {
    const btTransform& xt = *c.xt;
    const btVector3 v[3] = {xt(local[0]), xt(local[1]), xt(local[2])};
    btVector3 onSegment, onTriangle;
    btScalar d2 = 0;
    if (!SegmentTriangleNearest(c.p, c.q, v, onSegment, onTriangle, d2)) return false;
    if (!(d2 > kCoreContact * kCoreContact)) return false;  // also when not finite
    btScalar d = btSqrt(d2);
    btVector3 n = (onSegment - onTriangle) / d;  // from the triangle towards the capsule
    btScalar distance = d - c.marginC - c.marginT;
    if (distance < 0 || distance * distance < c.reach * c.reach)
        c.out->addContactPoint(n, onTriangle + n * c.marginT, distance);
    return true;
}

// A capsule against one triangle of a mesh. Bullet's closest-point search walks towards the
// nearest points of the capsule's core segment and the triangle and then reports them, pushed
// out by both margins; here they are found in closed form and reported the same way. Where the
// segment meets the triangle, Bullet's own algorithm takes over.
class CapsuleTriangleAlgorithm : public btCollisionAlgorithm {
public:
    explicit CapsuleTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci)
        : btCollisionAlgorithm(ci), manifold_(ci.m_manifold) {}

    void processCollision(const btCollisionObjectWrapper* capsule, const btCollisionObjectWrapper* triangle,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        if (!manifold_ || !Nearest(capsule, triangle, out)) Bullets(capsule, triangle, info, out);
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}  // the mesh pair's manifold, not ours

private:
    bool Nearest(const btCollisionObjectWrapper* cw, const btCollisionObjectWrapper* tw, btManifoldResult* out) {
        auto* tri = static_cast<const btTriangleShape*>(tw->getCollisionShape());
        return CapsuleTriangleContact(CapsuleAgainstMesh(cw, tw->getWorldTransform(), tri->getMargin(), manifold_, out),
                                      tri->m_vertices1);
    }

    void Bullets(const btCollisionObjectWrapper* cw, const btCollisionObjectWrapper* tw, const btDispatcherInfo& info,
                 btManifoldResult* out) {
        auto* d = static_cast<btCollisionDispatcher*>(m_dispatcher);
        btCollisionAlgorithmCreateFunc* f = d->getCollisionConfiguration()->getCollisionAlgorithmCreateFunc(
            CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
        ci.m_manifold = manifold_;
        btCollisionAlgorithm* a = f->CreateCollisionAlgorithm(ci, cw, tw);
        a->processCollision(cw, tw, info, out);
        a->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(a);
    }

    btPersistentManifold* manifold_;
};

struct CapsuleTriangleCreate : public btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper*,
                                                   const btCollisionObjectWrapper*) override {
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleTriangleAlgorithm));
        return new (mem) CapsuleTriangleAlgorithm(ci);
    }
};

CapsuleTriangleCreate gCapsuleTriangleCreate;

// Passes on to Bullet's convex-triangle callback only the triangles the probe may touch. A
// capsule's triangles skip it and its per-triangle algorithm (a triangle shape, an algorithm
// found, made and freed for each) where the closed form answers, with the same contact.
class ProbeFilter : public btTriangleCallback {
public:
    ProbeFilter(const MeshProbe& p, btTriangleCallback* next) : p_(p), next_(next) {}
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        if (!ProbeMayTouch(p_, triangle)) return;
        if (!p_.capsule || !Direct(triangle, partId, triangleIndex))
            next_->processTriangle(triangle, partId, triangleIndex);
    }

private:
    // What Bullet's callback does for the triangle when the closed form answers; false otherwise.
    bool Direct(const btVector3* triangle, int partId, int triangleIndex) {
        auto* cb = static_cast<btConvexTriangleCallback*>(next_);
        if (!TestTriangleAgainstAabb2(triangle, cb->getAabbMin(), cb->getAabbMax())) return true;
        btManifoldResult* out = p_.out;
        // The mesh object is both the triangle's and the mesh's: only the contact's triangle is new.
        if (out->getBody0Internal() == p_.mesh->getCollisionObject()) out->setShapeIdentifiersA(partId, triangleIndex);
        else out->setShapeIdentifiersB(partId, triangleIndex);
        // The same for every triangle of the walk: made at the first one that gets this far.
        if (!pair_)
            pair_.emplace(p_.capsule, p_.mesh->getWorldTransform(), p_.mesh->getCollisionShape()->getMargin(),
                          cb->m_manifoldPtr, out);
        return CapsuleTriangleContact(*pair_, triangle);
    }

    const MeshProbe& p_;
    btTriangleCallback* next_;
    std::optional<CapsuleAgainstMesh> pair_;
};

}  // namespace

bool ProbeMayTouch(const MeshProbe& p, const btVector3* v) {
    btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
    // A triangle without area has no planes to tell with (and its axes no length).
    if (!(n.length2() > 1e-24f)) return true;
    // Any one plane tells, so the planes most often found apart on the track's meshes come first.
    return !SeparatedAlong((v[0] - v[2]).cross(n), p, v) && !SeparatedAlong((v[1] - v[0]).cross(n), p, v) &&
           !SeparatedAlong(n, p, v) && !SeparatedAlong((v[2] - v[1]).cross(n), p, v);
}

bool SegmentTriangleNearest(const btVector3& p, const btVector3& q, const btVector3* v, btVector3& onSegment,
                            btVector3& onTriangle, btScalar& distance2) {
    const btVector3 ab = v[1] - v[0], ac = v[2] - v[0];
    btVector3 n = ab.cross(ac);
    if (!(n.length2() > 1e-24f)) return false;
    btScalar sp = n.dot(p - v[0]), sq = n.dot(q - v[0]);
    if (!((sp > 0 && sq > 0) || (sp < 0 && sq < 0))) {
        if (sp == sq) return false;  // lying in the triangle's plane
        btVector3 x = p + (q - p) * (sp / (sp - sq));
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) inside = n.dot((v[(i + 1) % 3] - v[i]).cross(x - v[i])) >= 0;
        if (inside) return false;
    }
    // Apart, the nearest points pair an end of the segment with the triangle, or the segment
    // with an edge.
    // The best so far is kept here, not in the outputs, which the compiler must assume may alias
    // the inputs.
    btScalar best = BT_LARGE_FLOAT;
    btVector3 bestOnSegment(0, 0, 0), bestOnTriangle(0, 0, 0);
    auto consider = [&](const btVector3& a, const btVector3& b) {
        btScalar d2 = (a - b).length2();
        if (d2 < best) {
            best = d2;
            bestOnSegment = a;
            bestOnTriangle = b;
        }
    };
    consider(p, NearestOnTriangle(p, v, ab, ac));
    consider(q, NearestOnTriangle(q, v, ab, ac));
    const btVector3 pq = q - p;
    const btScalar pq2 = pq.length2();
    for (int i = 0; i < 3; ++i) {
        btVector3 a, b;
        NearestOnSegments(p, pq, pq2, v[i], v[(i + 1) % 3], a, b);
        consider(a, b);
    }
    distance2 = best;
    if (!(best < BT_LARGE_FLOAT)) return false;  // not when the input was not finite
    onSegment = bestOnSegment;
    onTriangle = bestOnTriangle;
    return true;
}

namespace {
// The tree's fields that its walk reads and Bullet keeps protected.
struct TreeFields : btQuantizedBvh {
    static constexpr bool btQuantizedBvh::*kQuantized = &TreeFields::m_useQuantization;
    static constexpr btTraversalMode btQuantizedBvh::*kMode = &TreeFields::m_traversalMode;
    static constexpr int btQuantizedBvh::*kEnd = &TreeFields::m_curNodeIndex;
    static constexpr QuantizedNodeArray btQuantizedBvh::*kNodes = &TreeFields::m_quantizedContiguousNodes;
};
}  // namespace

bool WalkTreeTriangles(const btBvhTriangleMeshShape& shape, btTriangleCallback* callback, const btVector3& aabbMin,
                       const btVector3& aabbMax) {
    const btQuantizedBvh* tree = const_cast<btBvhTriangleMeshShape&>(shape).getOptimizedBvh();
    if (!tree || !(tree->*TreeFields::kQuantized) || tree->*TreeFields::kMode != btQuantizedBvh::TRAVERSAL_STACKLESS)
        return false;
    const btStridingMeshInterface* mesh = shape.getMeshInterface();
    if (mesh->getNumSubParts() != 1) return false;
    const unsigned char *vertexBase, *indexBase;
    int vertexCount, vertexStride, indexStride, faceCount;
    PHY_ScalarType vertexType, indexType;
    mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase, indexStride,
                                           faceCount, indexType, 0);
    mesh->unLockReadOnlyVertexBase(0);
    if (vertexType != PHY_FLOAT || indexType != PHY_INTEGER) return false;
    const btVector3& scale = mesh->getScaling();
    unsigned short boxMin[3], boxMax[3];
    tree->quantizeWithClamp(boxMin, aabbMin, 0);
    tree->quantizeWithClamp(boxMax, aabbMax, 1);
    const QuantizedNodeArray& nodes = tree->*TreeFields::kNodes;
    const int end = tree->*TreeFields::kEnd;
    btVector3 triangle[3];
    // In node order: a node whose box misses the query's is skipped with everything under it.
    for (int i = 0; i < end;) {
        const btQuantizedBvhNode& node = nodes[i];
        const bool meets =
            testQuantizedAabbAgainstQuantizedAabb(boxMin, boxMax, node.m_quantizedAabbMin, node.m_quantizedAabbMax);
        if (!node.isLeafNode()) {
            i += meets ? 1 : node.getEscapeIndex();
            continue;
        }
        ++i;
        if (!meets) continue;
        const int index = node.getTriangleIndex();
        const auto* corners = reinterpret_cast<const unsigned int*>(indexBase + index * indexStride);
        for (int j = 0; j < 3; ++j) {
            const auto* v =
                reinterpret_cast<const float*>(vertexBase + corners[j] * static_cast<unsigned>(vertexStride));
            triangle[j] = btVector3(v[0] * scale.getX(), v[1] * scale.getY(), v[2] * scale.getZ());
        }
        callback->processTriangle(triangle, node.getPartId(), index);
    }
    return true;
}

void ProbedMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                          const btVector3& aabbMax) const {
    // At unit scale the scaled walk would only multiply the box and every vertex by one.
    const btVector3& s = getLocalScaling();
    const bool unit = s.x() == 1 && s.y() == 1 && s.z() == 1;
    auto walk = [&](btTriangleCallback* cb) {
        if (!unit) btScaledBvhTriangleMeshShape::processAllTriangles(cb, aabbMin, aabbMax);
        else if (!WalkTreeTriangles(*getChildShape(), cb, aabbMin, aabbMax))
            getChildShape()->processAllTriangles(cb, aabbMin, aabbMax);
    };
    if (!probe_) {
        walk(callback);
        return;
    }
    ProbeFilter filter(*probe_, callback);
    walk(&filter);
}

namespace {
// Bitwise, so that -0 is told from +0 and a NaN never matches; w is not looked at.
bool SameBits(const btVector3& a, const btVector3& b) {
#if defined(BT_USE_SSE)
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(a.get128()), _mm_castps_si128(b.get128()));
    return (_mm_movemask_ps(_mm_castsi128_ps(same)) & 7) == 7;
#else
    return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0;
#endif
}
}  // namespace

void ProbedMeshShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    const btBvhTriangleMeshShape* tree = getChildShape();
    const btMatrix3x3& b = t.getBasis();
    const btMatrix3x3& kb = boxPose_.getBasis();
    if (!boxKept_ || !SameBits(t.getOrigin(), boxPose_.getOrigin()) || !SameBits(b[0], kb[0]) ||
        !SameBits(b[1], kb[1]) || !SameBits(b[2], kb[2]) || !SameBits(getLocalScaling(), boxScale_) ||
        !SameBits(tree->getLocalAabbMin(), treeMin_) || !SameBits(tree->getLocalAabbMax(), treeMax_) ||
        !SameFloat(tree->getMargin(), treeMargin_)) {
        btScaledBvhTriangleMeshShape::getAabb(t, boxMin_, boxMax_);
        boxPose_ = t;
        boxScale_ = getLocalScaling();
        treeMin_ = tree->getLocalAabbMin();
        treeMax_ = tree->getLocalAabbMax();
        treeMargin_ = tree->getMargin();
        boxKept_ = true;
    }
    aabbMin = boxMin_;
    aabbMax = boxMax_;
}

void UseMeshProbes(btCollisionDispatcher* d, bool closedFormCapsules) {
    if (closedFormCapsules) UseCapsuleTriangleContacts(d);
    for (int convex : {CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE}) {
        d->registerCollisionCreateFunc(convex, SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                       closedFormCapsules
                                           ? static_cast<btCollisionAlgorithmCreateFunc*>(&gProbedClosedFormCreate)
                                           : &gProbedCreate);
        d->registerCollisionCreateFunc(
            SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE, convex,
            closedFormCapsules ? static_cast<btCollisionAlgorithmCreateFunc*>(&gProbedClosedFormSwappedCreate)
                               : &gProbedSwappedCreate);
    }
}

void UseCapsuleTriangleContacts(btCollisionDispatcher* d) {
    d->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &gCapsuleTriangleCreate);
}

}  // namespace eng::physics_detail
