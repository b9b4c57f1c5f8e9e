// Capsules and spheres against triangle meshes. Bullet hands its convex-versus-mesh test every
// triangle whose box meets the convex's box, and runs a full closest-point search on each; a
// capsule lying across a fine grid has most of those triangles out of its reach. Here the mesh
// passes on only the triangles that no plane separates from the convex by more than its contact
// reach. A triangle left out could not have made a contact, and the ones passed on arrive in
// Bullet's own order, so the contacts are the same to the bit.
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/PhysicsInternal.h"

namespace eng::physics_detail {

namespace {

// Room for the closest-point search's own error, far beyond it.
constexpr btScalar kProbeSlack = 0.05f;

// Whether the segment's and the triangle's shadows on `axis` lie more than `reach` apart. The
// axis need not be of unit length: both sides are compared scaled by its length, squared.
bool SeparatedAlong(const btVector3& axis, const MeshProbe& p, const btVector3* v) {
    btScalar t0 = axis.dot(v[0]), t1 = axis.dot(v[1]), t2 = axis.dot(v[2]);
    btScalar s0 = axis.dot(p.a), s1 = axis.dot(p.b);
    btScalar gap = std::max(std::min(s0, s1) - std::max({t0, t1, t2}), std::min({t0, t1, t2}) - std::max(s0, s1));
    return gap > 0 && gap * gap > p.reach * p.reach * axis.length2();
}

class ProbeFilter : public btTriangleCallback {
public:
    ProbeFilter(const MeshProbe& p, btTriangleCallback* next) : p_(p), next_(next) {}
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        if (ProbeMayTouch(p_, triangle)) next_->processTriangle(triangle, partId, triangleIndex);
    }

private:
    const MeshProbe& p_;
    btTriangleCallback* next_;
};

// The convex's core segment in the mesh object's frame and how far from it a contact can be
// made; false for shapes other than capsules and spheres.
bool MakeProbe(const btCollisionObjectWrapper* convex, const btCollisionObjectWrapper* mesh,
               const btManifoldResult* out, MeshProbe& p) {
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
    // The pair's contact breaking distance is the smaller of the two objects' own, or the global
    // one, whichever the dispatcher chose; the larger of the global one and the convex's own
    // covers both.
    btScalar own = convex->getCollisionObject()->getCollisionShape()->getContactBreakingThreshold(
        gContactBreakingThreshold);
    btScalar breaking = std::max(gContactBreakingThreshold, own);
    p.reach = radius + mesh->getCollisionShape()->getMargin() + breaking + out->m_closestPointDistanceThreshold +
              kProbeSlack;
    // A pose that is not finite gives gaps that compare false: every triangle goes on.
    return std::isfinite(p.reach);
}

class ProbedConvexMeshAlgorithm : public btConvexConcaveCollisionAlgorithm {
public:
    using btConvexConcaveCollisionAlgorithm::btConvexConcaveCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        bool meshFirst = w0->getCollisionShape()->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* mesh = meshFirst ? w0 : w1;
        const btCollisionObjectWrapper* convex = meshFirst ? w1 : w0;
        auto* shape = dynamic_cast<const ProbedMeshShape*>(mesh->getCollisionShape());
        MeshProbe p;
        if (!shape || !MakeProbe(convex, mesh, out, p)) {
            btConvexConcaveCollisionAlgorithm::processCollision(w0, w1, info, out);
            return;
        }
        shape->probe_ = &p;
        btConvexConcaveCollisionAlgorithm::processCollision(w0, w1, info, out);
        shape->probe_ = nullptr;
    }
};
// The dispatcher's pool hands out blocks sized for Bullet's own algorithms.
static_assert(sizeof(ProbedConvexMeshAlgorithm) == sizeof(btConvexConcaveCollisionAlgorithm));

template <bool Swapped>
struct ProbedCreate : public btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ProbedConvexMeshAlgorithm));
        return new (mem) ProbedConvexMeshAlgorithm(ci, w0, w1, Swapped);
    }
};

ProbedCreate<false> gProbedCreate;
ProbedCreate<true> gProbedSwappedCreate;

}  // namespace

bool ProbeMayTouch(const MeshProbe& p, const btVector3* v) {
    btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
    // A triangle without area has no planes to tell with (and its axes no length).
    if (!(n.length2() > 1e-24f)) return true;
    if (SeparatedAlong(n, p, v)) return false;
    for (int i = 0; i < 3; ++i)
        if (SeparatedAlong((v[(i + 1) % 3] - v[i]).cross(n), p, v)) return false;
    return true;
}

void ProbedMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                          const btVector3& aabbMax) const {
    if (!probe_) {
        btScaledBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
        return;
    }
    ProbeFilter filter(*probe_, callback);
    btScaledBvhTriangleMeshShape::processAllTriangles(&filter, aabbMin, aabbMax);
}

void UseMeshProbes(btCollisionDispatcher* d) {
    for (int convex : {CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE}) {
        d->registerCollisionCreateFunc(convex, SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE, &gProbedCreate);
        d->registerCollisionCreateFunc(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE, convex, &gProbedSwappedCreate);
    }
}

}  // namespace eng::physics_detail
