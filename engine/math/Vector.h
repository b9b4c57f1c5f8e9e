#pragma once
// Vector and rotation types of the engine. y is up, z forward, x across; angles in degrees.
// Euler angles apply z first, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace eng {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

namespace vec3 {
inline constexpr Vector3 zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 left{-1.0f, 0.0f, 0.0f};
}  // namespace vec3

inline Quaternion IdentityQuat() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees: z, then x, then y.
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
// Euler angles in degrees, each in [0, 360), of a rotation.
Vector3 EulerAngles(const Quaternion& q);
// Rotation whose forward (z) axis looks along `forward` with y as close to `up` as possible.
// Looking along `up` itself keeps x on the world's right where it can (straight down is a pure
// pitch, Euler(90, 0, 0)); a zero `forward` gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = vec3::up);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
Vector3 Normalized(const Vector3& v);  // zero for a (near) zero vector
float Distance(const Vector3& a, const Vector3& b);
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
// Unsigned angle in degrees between two vectors.
float VectorAngle(const Vector3& from, const Vector3& to);

// "(1.0, 2.0, 3.0)": vectors in log lines, one decimal per component.
std::string ToString(const Vector3& v);
std::string ToString(const Vector2& v);

}  // namespace eng
