#pragma once
// Axis-aligned boxes, planes and view-frustum tests for culling.
#include <array>

#include "engine/math/Vector.h"

namespace eng {

struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};  // half the size; never negative

    constexpr Bounds() = default;
    // From the centre and the full size (a negative size counts as its magnitude).
    Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(glm::abs(size) * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // The box spanning the two corners, given in any order.
    void SetMinMax(const Vector3& a, const Vector3& b) {
        Vector3 lo = glm::min(a, b), hi = glm::max(a, b);
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }

    // Grows to hold the point or the other box.
    void Encapsulate(const Vector3& point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }
    void Encapsulate(const Bounds& other) { SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max())); }
    // Grows the full size by `amount` on every axis.
    void Expand(float amount) { extents = glm::max(extents + Vector3(amount * 0.5f), Vector3(0.0f)); }

    // Points on the surface are inside.
    bool Contains(const Vector3& p) const {
        Vector3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    // Touching boxes intersect.
    bool Intersects(const Bounds& o) const {
        Vector3 d = glm::abs(o.center - center), r = extents + o.extents;
        return d.x <= r.x && d.y <= r.y && d.z <= r.z;
    }
    Vector3 ClosestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }
    bool operator==(const Bounds&) const = default;
};

// The points p with Dot(normal, p) + distance == 0; the normal side is positive.
struct Plane {
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vector3& n, float d) : normal(n), distance(d) {}
    // Through `point`, facing along `n` (normalised here).
    static Plane FromNormalAndPoint(const Vector3& n, const Vector3& point);

    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
};

// The six planes of the volume a view-projection matrix maps into clip space (OpenGL's -w..w on
// every axis), normals pointing inward, in the order left, right, bottom, top, near, far.
using FrustumPlanes = std::array<Plane, 6>;
FrustumPlanes CalculateFrustumPlanes(const Matrix4x4& viewProjection);

// False only when the box lies wholly outside one of the planes. Near a corner of the frustum a
// box that misses it can still pass; that errs on the side of drawing.
bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds);

}  // namespace eng
