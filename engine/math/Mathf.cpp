/*
 * Provides scalar, vector and quaternion maths for clamping, blending, rounding, angle wrapping
 * and smoothed motion. Most clamped blends limit t with Clamp01 and hand over to an unclamped
 * version; angle functions rest on DeltaAngle, which wraps through Repeat. Quaternion blends
 * finish in normalizedOrIdentity so that their result is a usable rotation. Nothing is stored
 * between calls: the velocity of SmoothDamp belongs to the caller, who passes the same variable in
 * again at each step.
 */
#include "engine/math/Mathf.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace eng::Mathf {
namespace {

// Float to int without the undefined behaviour of an out-of-range cast.
int saturateToInt(float f) {
    if (std::isnan(f)) return 0;
    // The bound is 2^31 because INT_MAX itself has no exact float; this is the first float too
    // large for an int.
    if (f >= 2147483648.0f) return INT_MAX;
    if (f <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(f);
}

// Rounds halves to even without depending on the floating-point rounding mode.
float roundHalfEven(float f) {
    // From 2^23 on every float is a whole number already (and inf/NaN stay as they are).
    if (!(std::fabs(f) < 8388608.0f)) return f;
    float lower = std::floor(f);
    float frac = f - lower;  // exact below 2^23
    if (frac > 0.5f) return lower + 1.0f;
    if (frac < 0.5f) return lower;
    // Exactly halfway: pick the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 (lower is -3)
    // gives -2.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

// Approximates exp(-x) without calling it. For x >= 0 the result falls from 1 toward 0, so a long
// time step decays further instead of blowing up.
float smoothDampExp(float omega, float deltaTime) {
    float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

Quaternion normalizedOrIdentity(const Quaternion& q) {
    float len = std::sqrt(glm::dot(q, q));
    // The negated test also catches a NaN length, not just a near-zero one.
    if (!(len > 1e-12f)) return IdentityQuat();
    return q * (1.0f / len);
}

}  // namespace

float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }

// NaN fails both comparisons and is returned as it is, so Clamp01 and the blends using it pass NaN
// on.
float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero. Reversed ends work: InverseLerp(10, 0, 2.5) is -7.5 / -10 =
    // 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // 3t^2 - 2t^3 has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    // A negative maxDelta moves away from the target: from 0 toward 10 with -2 gives -2.
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // The goal is current + delta rather than target, so the short way round is taken. The result
    // is not wrapped: 358 toward 10 by at most 5 gives 363.
    return MoveTowards(current, current + delta, maxDelta);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw -340 wraps to 20; from 10 to 350, 340 becomes -20 below. An exact
    // half turn stays +180.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Round(float f) { return roundHalfEven(f); }
int RoundToInt(float f) { return saturateToInt(roundHalfEven(f)); }
float Floor(float f) { return std::floor(f); }
float Ceil(float f) { return std::ceil(f); }
int FloorToInt(float f) { return saturateToInt(std::floor(f)); }
int CeilToInt(float f) { return saturateToInt(std::ceil(f)); }

float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // floor, not truncation, makes negative input wrap upward: Repeat(-1, 360) is -1 + 360 = 359.
    float r = t - std::floor(t / length) * length;
    // Rounding can land a hair outside [0, length); fold it back.
    if (r < 0.0f) r = 0.0f;
    if (r >= length) r = 0.0f;
    return r;
}

float PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    t = Repeat(t, length * 2.0f);
    // Folds the second half of the doubled period back: length 3 and t = 4 give 3 - 1 = 2.
    return length - std::fabs(t - length);
}

// Zero counts as positive, so this never returns 0.
float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude; the Epsilon term takes over near zero, where
    // a relative one would vanish.
    float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, Epsilon * 8.0f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // With no time elapsed the velocity is left as it was.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float e = smoothDampExp(omega, deltaTime);

    float originalTarget = target;
    // Limiting the distance to maxSpeed * smoothTime limits the speed. From 0 to 100 with
    // smoothTime 0.5 and maxSpeed 10, change is -5 and this step aims at 5; originalTarget keeps
    // the 100 for the overshoot test.
    float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // Must use the incoming velocity, so it comes before the update on the next line; the output
    // needs it as well.
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;

    // Never overshoot: land on the target and stop there.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float e = smoothDampExp(omega, deltaTime);

    Vector3 change = current - targetIn;
    float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    float sq = SqrMagnitude(change);
    // Scales the whole vector rather than each axis, so the limit does not change the direction.
    if (sq > maxChange * maxChange) change *= maxChange / std::sqrt(sq);
    Vector3 target = current - change;

    Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vector3 output = target + (change + temp) * e;

    // A positive dot product means the output lies beyond the target as seen from current.
    if (glm::dot(targetIn - current, output - targetIn) > 0.0f) {
        output = targetIn;
        velocity = vec3::zero;
    }
    return output;
}

Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Clamp01(t);
    float la = Magnitude(a), lb = Magnitude(b);
    // A vector this short has no dependable direction, so blend in a straight line.
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 da = a / la, db = b / lb;
    // Length is blended linearly and apart from the direction, which turns at a constant rate.
    float len = la + (lb - la) * t;
    // Rounding can push the dot product just past 1, where Acos would return NaN.
    float d = Clamp(glm::dot(da, db), -1.0f, 1.0f);
    float angle = Acos(d);
    Vector3 axis = glm::cross(da, db);
    if (SqrMagnitude(axis) < 1e-12f) {
        // The cross product vanishes for parallel and for opposite directions; the sign of d tells
        // them apart.
        if (d > 0.0f) return Normalized(LerpUnclamped(da, db, t)) * len;
        // Opposite directions: any perpendicular axis will do.
        axis = glm::cross(da, std::fabs(da.x) < 0.9f ? vec3::right : vec3::up);
    }
    axis = glm::normalize(axis);
    return (glm::angleAxis(angle * t, axis) * da) * len;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 to = target - current;
    float sq = SqrMagnitude(to);
    // The sign check is needed because squaring would hide a negative distance, which moves away
    // from the target. The zero test prevents a division by zero below.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + to * (maxDistanceDelta / std::sqrt(sq));
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    maxLength = std::max(0.0f, maxLength);
    float sq = SqrMagnitude(v);
    if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    float sq = SqrMagnitude(onNormal);
    // Also rejects squares too small for a normal float, where the division would lose precision
    // or overflow.
    if (sq < std::numeric_limits<float>::min()) return vec3::zero;
    return onNormal * (glm::dot(v, onNormal) / sq);
}

// With a near-zero normal Project gives zero, so v comes back unchanged.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    // Expects a unit normal, since nothing is normalised here: (1, -1, 0) on (0, 1, 0) gives (1,
    // 1, 0).
    return inDirection - 2.0f * glm::dot(inNormal, inDirection) * inNormal;
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; blend toward the nearer one.
    Quaternion target = glm::dot(a, b) < 0.0f ? -b : b;
    // A straight blend of two unit quaternions is shorter than unit length, hence the normalising.
    return normalizedOrIdentity(a * (1.0f - t) + target * t);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion SlerpUnclamped(const Quaternion& aIn, const Quaternion& bIn, float t) {
    Quaternion a = normalizedOrIdentity(aIn);
    Quaternion b = normalizedOrIdentity(bIn);
    float d = glm::dot(a, b);
    // Flipping one sign keeps the rotation but selects the shorter arc.
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    // Nearly the same rotation: sin(theta) is too small to divide by, and a blend is exact enough.
    if (d > 0.9995f) return normalizedOrIdentity(a * (1.0f - t) + b * t);
    float theta = Acos(d);
    float s = std::sin(theta);
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1; t outside that range continues along
    // the same arc.
    float wa = std::sin((1.0f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return normalizedOrIdentity(a * wa + b * wb);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Returns the exact target when it is within reach, and avoids dividing by a zero angle.
    // Otherwise an angle of 90 with a step of 30 gives t = 1/3.
    if (angle == 0.0f || maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

}  // namespace eng::Mathf
