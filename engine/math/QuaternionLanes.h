#pragma once
// glm's quaternion operations done in SSE lanes (x, y, z, w) with the same operations in the same
// order, so the same bits: for the hot paths of transforms and Euler angles. Only where the CPU
// has SSE2; elsewhere the callers use glm itself.
#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstddef>

#include "engine/math/Vector.h"

namespace eng::lanes {

// glm keeps a quaternion's x, y, z, w in that order: one load or store each.
static_assert(sizeof(Quaternion) == 16 && offsetof(Quaternion, x) == 0 && offsetof(Quaternion, w) == 12);
inline __m128 LoadQuat(const Quaternion& q) { return _mm_loadu_ps(&q.x); }
inline Quaternion StoreQuat(__m128 v) {
    Quaternion q;
    _mm_storeu_ps(&q.x, v);
    return q;
}
// (x, y, z, 0)
inline __m128 LoadVector(const Vector3& v) {
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)), _mm_load_ss(&v.z));
}
// glm's sum of the four squares: (ww + xx) + (yy + zz), in lane 0.
inline __m128 QuatDot(__m128 q) {
    const __m128 sq = _mm_mul_ps(q, q);
    const __m128 pairs = _mm_add_ps(sq, _mm_shuffle_ps(sq, sq, _MM_SHUFFLE(0, 1, 2, 3)));  // xx+ww, yy+zz
    return _mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1)));
}
// glm's p * q, lanes x, y, z, w.
inline __m128 QuatProduct(__m128 p, __m128 q) {
    const __m128 neg3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, -0.0f);
    const __m128 t1 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)), q);
    const __m128 t2 =
        _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(0, 3, 3, 3)));
    const __m128 t3 =
        _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 0, 2)));
    const __m128 t4 =
        _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 0, 2, 1)));
    return _mm_sub_ps(_mm_add_ps(_mm_add_ps(t1, _mm_xor_ps(t2, neg3)), _mm_xor_ps(t3, neg3)), t4);
}
// glm::normalize: a length that is not above zero gives the identity.
inline __m128 QuatNormalize(__m128 q) {
    const __m128 len = _mm_sqrt_ss(QuatDot(q));
    if (_mm_cvtss_f32(len) <= 0.0f) return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    const __m128 inv = _mm_div_ss(_mm_set_ss(1.0f), len);
    return _mm_mul_ps(q, _mm_shuffle_ps(inv, inv, 0));
}
inline __m128 QuatInverse(__m128 q) {
    const __m128 d = QuatDot(q);
    return _mm_div_ps(_mm_xor_ps(q, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f)), _mm_shuffle_ps(d, d, 0));
}

}  // namespace eng::lanes
#endif
