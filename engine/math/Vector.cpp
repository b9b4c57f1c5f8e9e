#include "engine/math/Vector.h"

#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <cstdio>

#include "engine/math/Mathf.h"
#include "engine/math/QuaternionLanes.h"

namespace eng {
namespace {
constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;
float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (n == vec3::zero) return IdentityQuat();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

namespace {
// glm::angleAxis, without the sine and cosine of a zero angle: they are the zero itself (its sign
// kept) and one, exactly.
Quaternion AxisTurn(float radians, const Vector3& axis) {
    const float half = radians * 0.5f;
    if (half == 0.0f) return Quaternion(1.0f, axis * half);
    return glm::angleAxis(radians, axis);
}
}  // namespace

Quaternion Euler(float x, float y, float z) {
    Quaternion qx = AxisTurn(x * kDeg2Rad, vec3::right);
    Quaternion qy = AxisTurn(y * kDeg2Rad, vec3::up);
    Quaternion qz = AxisTurn(z * kDeg2Rad, vec3::forward);
#if defined(__SSE2__)
    using namespace lanes;
    return StoreQuat(QuatProduct(QuatProduct(LoadQuat(qy), LoadQuat(qx)), LoadQuat(qz)));
#else
    return qy * qx * qz;
#endif
}

Vector3 EulerAngles(const Quaternion& q) {
    Vector3 f = q * vec3::forward;
    Vector3 u = q * vec3::up;
    Vector3 r = q * vec3::right;
    // atan2 rather than asin: asin loses most of its precision near +-90 degrees.
    float horizontal = std::sqrt(f.x * f.x + f.z * f.z);
    float x = Mathf::Atan2(-f.y, horizontal);
    float y, z;
    // Pitched (nearly) straight up or down, y and z turn about the same axis; give it all to y.
    // The cut-off balances the error of that against the noise of the general formulas.
    if (horizontal < 3e-4f * Magnitude(f)) {
        z = 0.0f;
        y = Mathf::Atan2(-r.z, r.x);
    } else {
        y = Mathf::Atan2(f.x, f.z);
        z = Mathf::Atan2(r.y, u.y);
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 z = Normalized(forward);
    if (z == vec3::zero) return IdentityQuat();
    Vector3 x = glm::cross(up, z);
    float len = Magnitude(x);
    if (len < 1e-6f) {
        // forward is parallel to up: keep the world's right as the right axis where possible, so
        // that looking straight down or up is a pure pitch rather than a quarter turn sideways
        x = vec3::right - z * z.x;
        if (SqrMagnitude(x) < 1e-6f) x = glm::cross(vec3::up, z);
        len = Magnitude(x);
    }
    x /= len;  // not Normalized(): its cut-off would zero a short but usable axis
    Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = glm::min(d, 1.0f);
    return d > 0.999999f ? 0.0f : 2.0f * Mathf::Acos(d) * kRad2Deg;
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Normalized(from), b = Normalized(to);
    if (a == vec3::zero || b == vec3::zero) return IdentityQuat();
    return glm::rotation(a, b);
}

float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }
float SqrMagnitude(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
Vector3 Normalized(const Vector3& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? v / m : vec3::zero;
}
float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
float VectorAngle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0.0f;
    float d = glm::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return Mathf::Acos(d) * kRad2Deg;
}

std::string ToString(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return buf;
}
std::string ToString(const Vector2& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", v.x, v.y);
    return buf;
}

}  // namespace eng
