#pragma once
// Scalar, vector and rotation helpers of the game's maths. Angles are in degrees.
// Lerp and InverseLerp clamp their factor to [0, 1]; the *Unclamped forms do not.
// Rounding to a whole number sends halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
#include <limits>

#include "engine/math/Vector.h"

namespace eng::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float (a denormal), as used by Approximately.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

// ---- scalars ----

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);

float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Fraction of `value` between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Hermite ease between from and to, t clamped to [0, 1].
float SmoothStep(float from, float to, float t);

// Moves current toward target by at most maxDelta, never past it. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);
// As MoveTowards, for angles: takes the shorter way round and lands exactly on target.
float MoveTowardsAngle(float current, float target, float maxDelta);
// Shortest signed difference target - current, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp of angles along the shorter way round (t clamped).
float LerpAngle(float a, float b, float t);

// Whole-number rounding. The *ToInt forms saturate at the int range; NaN gives 0.
float Round(float f);  // halves to even
int RoundToInt(float f);
float Floor(float f);
float Ceil(float f);
int FloorToInt(float f);
int CeilToInt(float f);

// t wrapped into [0, length). A length of 0 or less gives 0.
float Repeat(float t, float length);
// t bouncing between 0 and length.
float PingPong(float t, float length);

// +1 for zero and positive values, -1 for negative ones.
float Sign(float f);
// Equal within a millionth of the larger magnitude (or a few ulps near zero).
bool Approximately(float a, float b);

// Inverse trigonometry, in radians. glibc's float versions (atan2f, acosf, asinf) round a few
// results differently on x86-64 and arm64; computed in double and rounded once they agree, so
// whatever steers a boat uses these.
float Atan2(float y, float x);
float Acos(float f);
float Asin(float f);

// Critically damped spring toward target, reaching it in about smoothTime seconds.
// `velocity` is the caller's state between calls. deltaTime is explicit so that the caller
// chooses the clock (scaled, unscaled or the physics step); a deltaTime of 0 or less changes
// nothing. maxSpeed limits how fast the value may move.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = Infinity);

// ---- vectors ----

Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Treats a and b as directions: turns the direction and blends the length (t clamped).
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
// `v` shortened to maxLength when longer.
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
// The part of v along `onNormal` (zero for a zero normal).
Vector3 Project(const Vector3& v, const Vector3& onNormal);
// v with its component along planeNormal removed (v itself for a zero normal).
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
// Mirror of inDirection about the plane of the (unit) normal.
Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);

// ---- rotations ----

// Normalised linear blend along the shorter way (t clamped).
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Constant-speed blend along the shorter way (t clamped).
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Turns `from` toward `to` by at most maxDegreesDelta degrees, landing exactly on `to`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

}  // namespace eng::Mathf
