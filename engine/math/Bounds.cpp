#include "engine/math/Bounds.h"

#include <cmath>

namespace eng {
namespace {

Plane normalizedPlane(const Vector4& p) {
    Vector3 n(p.x, p.y, p.z);
    float len = Magnitude(n);
    // A degenerate matrix gives a zero row; keep it rather than divide by zero.
    if (!(len > 0.0f)) return Plane(n, p.w);
    return Plane(n / len, p.w / len);
}

}  // namespace

Plane Plane::FromNormalAndPoint(const Vector3& n, const Vector3& point) {
    Vector3 u = Normalized(n);
    return Plane(u, -glm::dot(u, point));
}

FrustumPlanes CalculateFrustumPlanes(const Matrix4x4& m) {
    // Rows of the column-major matrix: a point is inside when -w <= x, y, z <= w in clip space.
    auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    return {normalizedPlane(r3 + r0), normalizedPlane(r3 - r0), normalizedPlane(r3 + r1),
            normalizedPlane(r3 - r1), normalizedPlane(r3 + r2), normalizedPlane(r3 - r2)};
}

bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds) {
    for (const Plane& p : planes) {
        // Distance of the box corner furthest along the plane's normal.
        float reach = glm::dot(bounds.extents, glm::abs(p.normal));
        if (p.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace eng
