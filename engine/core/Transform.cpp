#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {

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

void Transform::Recompute() const {
    if (!dirty_) return;
    // Most recomputes follow a moving parent: the local matrix is only rebuilt when the local
    // pose changed.
    if (!localFresh_) {
        local_ = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Matrix4x4(1.0f), localScale_);
        localFresh_ = true;
    }
    if (parent_) {
        parent_->Recompute();
        world_ = parent_->world_ * local_;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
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
// axis over its squared length, transposed. A sheared or flattened pose takes the general inverse.
Matrix4x4 InversePose(const Matrix4x4& m) {
    const Vector3 a(m[0]), b(m[1]), c(m[2]), t(m[3]);
    const float aa = glm::dot(a, a), bb = glm::dot(b, b), cc = glm::dot(c, c);
    const float ab = glm::dot(a, b), ac = glm::dot(a, c), bc = glm::dot(b, c);
    constexpr float kSquare = 1e-10f;  // squared cosine of the angle between two axes
    const bool square = aa > 0.0f && bb > 0.0f && cc > 0.0f && std::isfinite(aa + bb + cc) &&
                        ab * ab <= kSquare * aa * bb && ac * ac <= kSquare * aa * cc && bc * bc <= kSquare * bb * cc;
    if (!square || m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f) return glm::inverse(m);
    const Vector3 ra = a / aa, rb = b / bb, rc = c / cc;
    Matrix4x4 r(1.0f);
    r[0] = Vector4(ra.x, rb.x, rc.x, 0.0f);
    r[1] = Vector4(ra.y, rb.y, rc.y, 0.0f);
    r[2] = Vector4(ra.z, rb.z, rc.z, 0.0f);
    r[3] = Vector4(-glm::dot(ra, t), -glm::dot(rb, t), -glm::dot(rc, t), 1.0f);
    return r;
}
}  // namespace

const Matrix4x4& Transform::worldToLocalMatrix() const {
    Recompute();
    if (!inverseFresh_) {
        inverse_ = InversePose(world_);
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
    if (parent_) localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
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
