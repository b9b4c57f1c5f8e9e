#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/QuaternionLanes.h"

namespace eng {

#if defined(__SSE2__)
using namespace lanes;
#endif

void Transform::Touch() {
    ++version_;
    localFresh_ = false;
    MarkDirty();
}

void Transform::MarkDirty() {
    // A dirty transform's descendants are all dirty already: recomputing a child
    // recomputes its parents first.
    if (dirty_) return;
    dirty_ = true;
    worldVersionKept_ = false;
    for (Transform* c : children_) c->MarkDirty();
}

namespace {
// translate(p) * mat4_cast(q) * scale(s) as glm works it out, to the bit, without multiplying by
// the unit matrices. Those products add exact zeros (0 * x) to every entry: they change nothing
// but the sign of an entry that comes out zero. A sum of zeros is -0 only when every one of them
// is, which is the AND of their sign bits, so those zeros are summed here with bit masks, a column
// or a row at a time. Finite values and scales with a clear sign bit only: anything else (and a
// CPU without SSE2) takes glm's way, which gives the same bits.
#if defined(__SSE2__)
bool ComposePose(const Vector3& p, const Quaternion& q, const Vector3& s, Matrix4x4& m) {
    const __m128 vp = LoadVector(p), vs = LoadVector(s), vq = LoadQuat(q);
    const __m128 zero = _mm_setzero_ps();
    const __m128 all = _mm_mul_ps(_mm_add_ps(_mm_add_ps(vp, vs), vq), zero);  // NaN unless all finite
    if ((_mm_movemask_ps(vs) | _mm_movemask_ps(_mm_cmpunord_ps(all, all))) != 0) return false;
    // glm's mat3_cast, the same operations lane by lane; its nine products: (xx, yy, zz), (xy, yz, zx), (wx, wy, wz).
    const __m128 sq = _mm_mul_ps(vq, vq);
    const __m128 cr = _mm_mul_ps(vq, _mm_shuffle_ps(vq, vq, _MM_SHUFFLE(3, 0, 2, 1)));
    const __m128 wq = _mm_mul_ps(_mm_shuffle_ps(vq, vq, _MM_SHUFFLE(3, 3, 3, 3)), vq);
    // Column 0: (yy + zz, xy + wz, xz - wy)
    const __m128 a0 = _mm_shuffle_ps(_mm_shuffle_ps(sq, cr, _MM_SHUFFLE(0, 0, 1, 1)), cr, _MM_SHUFFLE(3, 2, 2, 0));
    const __m128 b0 = _mm_shuffle_ps(_mm_shuffle_ps(sq, wq, _MM_SHUFFLE(2, 2, 2, 2)), wq, _MM_SHUFFLE(3, 1, 2, 0));
    // Column 1: (xy - wz, xx + zz, yz + wx)
    const __m128 a1 = _mm_shuffle_ps(_mm_shuffle_ps(cr, sq, _MM_SHUFFLE(0, 0, 0, 0)), cr, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128 b1 = _mm_shuffle_ps(_mm_shuffle_ps(wq, sq, _MM_SHUFFLE(2, 2, 2, 2)), wq, _MM_SHUFFLE(3, 0, 2, 0));
    // Column 2: (xz + wy, yz - wx, xx + yy)
    const __m128 a2 = _mm_shuffle_ps(cr, sq, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128 b2 = _mm_shuffle_ps(wq, sq, _MM_SHUFFLE(3, 1, 0, 1));
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    auto column = [&](__m128 a, __m128 b, __m128 bSign, __m128 diagSign, __m128 diag) {
        const __m128 d = _mm_mul_ps(two, _mm_add_ps(a, _mm_xor_ps(b, bSign)));
        return _mm_and_ps(_mm_add_ps(_mm_xor_ps(d, diagSign), diag), keep);
    };
    const __m128 r0 = column(a0, b0, _mm_setr_ps(0.0f, 0.0f, -0.0f, 0.0f), _mm_setr_ps(-0.0f, 0.0f, 0.0f, 0.0f),
                             _mm_setr_ps(1.0f, -0.0f, -0.0f, 0.0f));
    const __m128 r1 = column(a1, b1, _mm_setr_ps(-0.0f, 0.0f, 0.0f, 0.0f), _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f),
                             _mm_setr_ps(-0.0f, 1.0f, -0.0f, 0.0f));
    const __m128 r2 = column(a2, b2, _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f), _mm_setr_ps(0.0f, 0.0f, -0.0f, 0.0f),
                             _mm_setr_ps(-0.0f, -0.0f, 1.0f, 0.0f));
    // translate's column (a -0 comes out +0), and the zero it adds to each entry of its row.
    const __m128 t = _mm_add_ps(vp, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
    const __m128 zt = _mm_mul_ps(t, zero);
    // translate * rotation: each entry of a rotation column gains the zeros of the other two
    // entries of its column and of its translate row.
    auto withZeros = [&](__m128 r) {
        __m128 all3 = _mm_and_ps(r, _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 0, 2, 1)));
        all3 = _mm_and_ps(all3, _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 1, 0, 2)));
        return _mm_add_ps(r, _mm_and_ps(all3, zt));
    };
    const __m128 c0 = withZeros(r0), c1 = withZeros(r1), c2 = withZeros(r2);
    // ... * scale: each entry gains the zeros of its row in every column.
    const __m128 zrow = _mm_and_ps(_mm_and_ps(c0, c1), _mm_and_ps(c2, zt));
    _mm_storeu_ps(&m[0][0], _mm_add_ps(_mm_mul_ps(c0, _mm_shuffle_ps(vs, vs, _MM_SHUFFLE(0, 0, 0, 0))), zrow));
    _mm_storeu_ps(&m[1][0], _mm_add_ps(_mm_mul_ps(c1, _mm_shuffle_ps(vs, vs, _MM_SHUFFLE(1, 1, 1, 1))), zrow));
    _mm_storeu_ps(&m[2][0], _mm_add_ps(_mm_mul_ps(c2, _mm_shuffle_ps(vs, vs, _MM_SHUFFLE(2, 2, 2, 2))), zrow));
    _mm_storeu_ps(&m[3][0], t);
    return true;
}
#else
bool ComposePose(const Vector3&, const Quaternion&, const Vector3&, Matrix4x4&) { return false; }
#endif

// glm's normalize(p * q) and normalize(inverse(p) * q), the same operations in SSE lanes
// (x, y, z, w): the world turn of every recompute and the local turn of every SetRotation.
#if defined(__SSE2__)
Quaternion Turned(const Quaternion& p, const Quaternion& q) {
    return StoreQuat(QuatNormalize(QuatProduct(LoadQuat(p), LoadQuat(q))));
}
Quaternion Unturned(const Quaternion& p, const Quaternion& q) {
    return StoreQuat(QuatNormalize(QuatProduct(QuatInverse(LoadQuat(p)), LoadQuat(q))));
}
#else
Quaternion Turned(const Quaternion& p, const Quaternion& q) { return glm::normalize(p * q); }
Quaternion Unturned(const Quaternion& p, const Quaternion& q) { return glm::normalize(glm::inverse(p) * q); }
#endif
}  // namespace

void Transform::Recompute() const {
    if (!dirty_) return;
    // Most recomputes follow a moving parent: the local matrix is only rebuilt when the local
    // pose changed.
    if (!localFresh_) {
        if (!ComposePose(localPosition_, localRotation_, localScale_, local_))
            local_ = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Matrix4x4(1.0f), localScale_);
        localFresh_ = true;
    }
    if (parent_) {
        parent_->Recompute();
        world_ = parent_->world_ * local_;
        worldRotation_ = Turned(parent_->worldRotation_, localRotation_);
    } else {
        world_ = local_;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseFresh_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vector3 ps = parent_->lossyScale();
    return ps * localScale_;
}
namespace {
// The inverse of a pose whose axes stand at right angles (rotations and scales, no shear): each
// axis over its squared length, transposed. False for a sheared or flattened pose, which takes the
// general inverse. The SSE lanes hold the three axes side by side and do the same operations in
// the same order as the plain version.
constexpr float kSquare = 1e-10f;  // squared cosine of the angle between two axes
#if defined(__SSE2__)
bool InverseSquarePose(const Matrix4x4& m, Matrix4x4& r) {
    __m128 x = _mm_loadu_ps(&m[0][0]), y = _mm_loadu_ps(&m[1][0]), z = _mm_loadu_ps(&m[2][0]),
           w = _mm_loadu_ps(&m[3][0]);
    _MM_TRANSPOSE4_PS(x, y, z, w);  // x = (a.x, b.x, c.x, t.x) ... w = the bottom row
    const __m128 sq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));  // aa bb cc
    auto next = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1)); };              // (b, c, a)
    const __m128 cross =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, next(x)), _mm_mul_ps(y, next(y))), _mm_mul_ps(z, next(z)));  // ab bc ca
    // The bounds of ab², bc², ca²: (k * aa) * bb, (k * bb) * cc, (k * aa) * cc.
    const __m128 first = _mm_shuffle_ps(sq, sq, _MM_SHUFFLE(3, 0, 1, 0));   // aa bb aa
    const __m128 second = _mm_shuffle_ps(sq, sq, _MM_SHUFFLE(3, 2, 2, 1));  // bb cc cc
    const __m128 bound = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(kSquare), first), second);
    const __m128 sum = _mm_add_ss(_mm_add_ss(sq, _mm_shuffle_ps(sq, sq, 1)), _mm_movehl_ps(sq, sq));  // (aa + bb) + cc
    if ((_mm_movemask_ps(_mm_cmpgt_ps(sq, _mm_setzero_ps())) & 7) != 7) return false;
    if (!std::isfinite(_mm_cvtss_f32(sum))) return false;
    if ((_mm_movemask_ps(_mm_cmple_ps(_mm_mul_ps(cross, cross), bound)) & 7) != 7) return false;
    if ((_mm_movemask_ps(_mm_cmpneq_ps(w, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f))) & 15) != 0) return false;
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 den = _mm_or_ps(_mm_and_ps(keep, sq), _mm_andnot_ps(keep, _mm_set1_ps(1.0f)));
    const __m128 r0 = _mm_and_ps(_mm_div_ps(x, den), keep), r1 = _mm_and_ps(_mm_div_ps(y, den), keep),
                 r2 = _mm_and_ps(_mm_div_ps(z, den), keep);
    const __m128 tx = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 3, 3)), ty = _mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 3, 3, 3)),
                 tz = _mm_shuffle_ps(z, z, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, tx), _mm_mul_ps(r1, ty)), _mm_mul_ps(r2, tz));
    const __m128 r3 = _mm_or_ps(_mm_and_ps(keep, _mm_xor_ps(d, _mm_set1_ps(-0.0f))), _mm_setr_ps(0, 0, 0, 1.0f));
    _mm_storeu_ps(&r[0][0], r0);
    _mm_storeu_ps(&r[1][0], r1);
    _mm_storeu_ps(&r[2][0], r2);
    _mm_storeu_ps(&r[3][0], r3);
    return true;
}
#else
bool InverseSquarePose(const Matrix4x4& m, Matrix4x4& r) {
    const Vector3 a(m[0]), b(m[1]), c(m[2]), t(m[3]);
    const float aa = glm::dot(a, a), bb = glm::dot(b, b), cc = glm::dot(c, c);
    const float ab = glm::dot(a, b), ac = glm::dot(a, c), bc = glm::dot(b, c);
    const bool square = aa > 0.0f && bb > 0.0f && cc > 0.0f && std::isfinite(aa + bb + cc) &&
                        ab * ab <= kSquare * aa * bb && ac * ac <= kSquare * aa * cc && bc * bc <= kSquare * bb * cc;
    if (!square || m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f) return false;
    const Vector3 ra = a / aa, rb = b / bb, rc = c / cc;
    r[0] = Vector4(ra.x, rb.x, rc.x, 0.0f);
    r[1] = Vector4(ra.y, rb.y, rc.y, 0.0f);
    r[2] = Vector4(ra.z, rb.z, rc.z, 0.0f);
    r[3] = Vector4(-glm::dot(ra, t), -glm::dot(rb, t), -glm::dot(rc, t), 1.0f);
    return true;
}
#endif
}  // namespace

const Matrix4x4& Transform::worldToLocalMatrix() const {
    Recompute();
    if (!inverseFresh_) {
        if (!InverseSquarePose(world_, inverse_)) inverse_ = glm::inverse(world_);
        inverseFresh_ = true;
    }
    return inverse_;
}

void Transform::SetPosition(const Vector3& p) {
    if (parent_) localPosition_ = Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f));
    else localPosition_ = p;
    Touch();
}
void Transform::SetRotation(const Quaternion& q) {
    if (parent_) localRotation_ = Unturned(parent_->rotation(), q);
    else localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetRotation(q);
    SetPosition(p);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.0f)); }

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}
void Transform::Rotate(const Vector3& eulers, bool worldSpace) {
    Quaternion r = Euler(eulers);
    if (worldSpace) SetRotation(r * rotation());
    else SetLocalRotation(localRotation_ * r);
}
void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 d = worldPoint - position();
    if (SqrMagnitude(d) < 1e-12f) return;
    SetRotation(LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    dirty_ = false;  // force MarkDirty to walk the subtree
    Touch();
    if (worldPositionStays) {
        if (parent_) {
            Vector3 pscale = parent_->lossyScale();
            localScale_ = Vector3(pscale.x != 0 ? ws.x / pscale.x : ws.x, pscale.y != 0 ? ws.y / pscale.y : ws.y,
                                  pscale.z != 0 ? ws.z / pscale.z : ws.z);
        } else {
            localScale_ = ws;
        }
        SetRotation(wr);
        SetPosition(wp);
    }
    if (GameObject* go = gameObject(); go && go->engine()) go->engine()->OnParentChanged(go);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

uint64_t Transform::SumWorldVersion() const {
    uint64_t v = 0;
    for (const Transform* t = this; t; t = t->parent_) v += t->version_;
    if (!dirty_) {
        worldVersion_ = v;
        worldVersionKept_ = true;
    }
    return v;
}

}  // namespace eng
