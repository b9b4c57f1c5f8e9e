#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace eng {

// Position, rotation and scale of an object relative to its parent, and the hierarchy.
class Transform : public Component {
    ENG_COMPONENT(Transform)
public:
    Transform() = default;
    // Copies the local pose only; the hierarchy is rebuilt by the clone.
    Transform(const Transform& o)
        : Component(o),
          localPosition_(o.localPosition_),
          localRotation_(o.localRotation_),
          localScale_(o.localScale_) {}

    // Local pose.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

    // World pose.
    // Inline: most reads find the pose up to date.
    Vector3 position() const {
        if (dirty_) Recompute();
        return Vector3(world_[3]);
    }
    Quaternion rotation() const {
        if (dirty_) Recompute();
        return worldRotation_;
    }
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * vec3::forward; }
    Vector3 right() const { return rotation() * vec3::right; }
    Vector3 up() const { return rotation() * vec3::up; }

    const Matrix4x4& localToWorldMatrix() const {
        if (dirty_) Recompute();
        return world_;
    }
    // Inverted once per change of the world pose: children placed in world space ask often.
    const Matrix4x4& worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    // Rotates by Euler angles, in local space unless worldSpace.
    void Rotate(const Vector3& eulers, bool worldSpace = false);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = vec3::up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Direct child by name; "a/b" walks down.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // Grows whenever this transform's world pose may have changed (itself or any parent): the
    // sum of the local versions up the chain. A clean transform's chain is untouched since it
    // became clean (touching a parent makes its whole subtree dirty), so its sum is kept.
    uint64_t worldVersion() const {
        if (!dirty_ && worldVersionKept_) return worldVersion_;
        return SumWorldVersion();
    }

private:
    friend class GameObject;
    friend class Engine;
    void MarkDirty();
    void Recompute() const;
    void Touch();
    uint64_t SumWorldVersion() const;

    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t version_ = 0;

    mutable bool dirty_ = true;
    mutable bool localFresh_ = false;  // local_ matches the local pose
    mutable Matrix4x4 local_{1.0f};
    mutable Matrix4x4 world_{1.0f};
    mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool worldVersionKept_ = false;
    mutable uint64_t worldVersion_ = 0;
    mutable bool inverseFresh_ = false;
    mutable Matrix4x4 inverse_{1.0f};
};

}  // namespace eng
