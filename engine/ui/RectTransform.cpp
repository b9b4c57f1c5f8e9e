/*
 * Keeps a rectangle's anchoring and the x/y of its Transform in agreement. A setter takes in a
 * move made on the Transform, changes the fields and writes the resulting position back; where the
 * rectangle itself may change, the child rectangles are rewritten too. The rectangle is not stored
 * but worked out on demand from the parent chain, and a root-sized one ends that climb and leaves
 * its own Transform alone.
 */
#include "engine/ui/RectTransform.h"

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace eng {

std::unique_ptr<Component> RectTransform::CloneComponent() const {
    // The copy constructor copies the fields as they stand, so a pending move has to be in
    // anchoredPosition_ before it runs.
    TakeOverTransformMove();
    return std::make_unique<RectTransform>(*this);
}

void RectTransform::Awake() { SyncTransform(); }

RectTransform* RectTransform::parentRectTransform() const {
    Transform* t = transform();
    Transform* p = t ? t->parent() : nullptr;
    // Looks at the direct parent only: a plain object in between cuts the chain, and parentRect()
    // is then empty.
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRect() const {
    RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const { return RectWithin(rootSized_ ? Rect{} : parentRect()); }

Rect RectTransform::RectWithin(const Rect& parent) const {
    Vector2 size = sizeDelta_;
    // With anchors 0.25 to 0.75 in a parent 400 wide, a sizeDelta of 20 gives a width of 220. For
    // a root, sizeDelta_ is the whole size.
    if (!rootSized_) size += (anchorMax_ - anchorMin_) * parent.size();
    return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::ReferencePoint(const Rect& parent) const {
    Vector2 aMin = parent.min() + anchorMin_ * parent.size();
    Vector2 aMax = parent.min() + anchorMax_ * parent.size();
    // The pivot picks the point between the anchors: over a parent from -200 to 200, anchors 0 and
    // 1 with pivot 0.25 give -100.
    return aMin + (aMax - aMin) * pivot_;
}

void RectTransform::TakeOverTransformMove() const {
    Transform* t = transform();
    if (!t || !written_ || rootSized_) return;
    Vector2 local(t->localPosition().x, t->localPosition().y);
    // The position is reference point plus anchoredPosition_, so the distance moved since the last
    // write can be added as it is. Before the first write there is nothing to compare with.
    if (local != writtenLocal_) {
        anchoredPosition_ += local - writtenLocal_;
        writtenLocal_ = local;
        ++version_;
    }
}

Vector2 RectTransform::anchoredPosition() const {
    TakeOverTransformMove();
    return anchoredPosition_;
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    Transform* t = transform();
    return {a.x, a.y, t ? t->localPosition().z : 0.0f};
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1.0f) - pivot_); }

void RectTransform::SetAnchorMin(const Vector2& v) {
    TakeOverTransformMove();
    ++version_;
    anchorMin_ = v;
    SyncHierarchy();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    TakeOverTransformMove();
    ++version_;
    anchorMax_ = v;
    SyncHierarchy();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    TakeOverTransformMove();
    if (min == anchorMin_ && max == anchorMax_) return;
    ++version_;
    anchorMin_ = min;
    anchorMax_ = max;
    SyncHierarchy();
}
void RectTransform::SetPivot(const Vector2& v) {
    TakeOverTransformMove();
    if (v == pivot_) return;
    ++version_;
    pivot_ = v;
    SyncHierarchy();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    // Must come before the assignment: SyncTransform would otherwise find the move afterwards and
    // add it to the new value.
    TakeOverTransformMove();
    // Compares bits, so going from 0 to -0 counts as a change.
    if (std::memcmp(&v, &anchoredPosition_, sizeof v) != 0) ++version_;
    anchoredPosition_ = v;
    // The children need no update, as rect() does not depend on the anchored position.
    SyncTransform();
}
void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
    SetAnchoredPosition(Vector2(v.x, v.y));
    if (Transform* t = transform()) {
        Vector3 p = t->localPosition();
        if (p.z != v.z) t->SetLocalPosition({p.x, p.y, v.z});
    }
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    TakeOverTransformMove();
    if (v == sizeDelta_) return;
    ++version_;
    sizeDelta_ = v;
    SyncHierarchy();
}
void RectTransform::SetOffsetMin(const Vector2& v) {
    TakeOverTransformMove();
    ++version_;
    // Moves the lower-left corner and keeps the upper-right. With size 100, pivot 0.5 and position
    // 0, going from -50 to -30 gives size 80 and position 10, so the upper side stays at 50.
    Vector2 offset = v - (anchoredPosition_ - sizeDelta_ * pivot_);
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vector2(1.0f) - pivot_);
    SyncHierarchy();
}
void RectTransform::SetOffsetMax(const Vector2& v) {
    TakeOverTransformMove();
    ++version_;
    Vector2 offset = v - (anchoredPosition_ + sizeDelta_ * (Vector2(1.0f) - pivot_));
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    SyncHierarchy();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Rect p = parentRect();
    Vector2 sd = sizeDelta_;
    // Solves RectWithin for sizeDelta: 300 wanted in a stretched parent of 400 gives -100.
    sd[i] = size - p.size()[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    TakeOverTransformMove();
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    float anchor = fromEnd ? 1.0f : 0.0f;
    // Size 100, pivot 0.5 and inset 10 give 60 from the left edge and -60 from the right.
    float pos = fromEnd ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    if (anchorMin_[axis] == anchor && anchorMax_[axis] == anchor && sizeDelta_[axis] == size &&
        anchoredPosition_[axis] == pos && written_)
        return;
    ++version_;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    anchoredPosition_[axis] = pos;
    SyncHierarchy();
}

void RectTransform::Stretch() {
    TakeOverTransformMove();
    ++version_;
    anchorMin_ = Vector2(0.0f);
    anchorMax_ = Vector2(1.0f);
    sizeDelta_ = Vector2(0.0f);
    anchoredPosition_ = Vector2(0.0f);
    SyncHierarchy();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    Transform* t = transform();
    Vector3 c[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
    for (int i = 0; i < 4; ++i) out[i] = t ? t->TransformPoint(c[i]) : c[i];
}

void RectTransform::SetRootRect(const Vector2& size) {
    // Becoming a root counts even at an equal size, since the anchors stop adding to the
    // rectangle.
    bool becameRoot = !rootSized_;
    rootSized_ = true;
    if (sizeDelta_ != size || becameRoot) {
        ++version_;
        sizeDelta_ = size;
        SyncHierarchy();
    }
}

void RectTransform::SyncTransform() {
    Transform* t = transform();
    if (!t || rootSized_) return;
    SyncTransform(parentRect());
}

void RectTransform::SyncTransform(const Rect& parent) {
    Transform* t = transform();
    if (!t || rootSized_) return;
    TakeOverTransformMove();
    Vector2 local = ReferencePoint(parent) + anchoredPosition_;
    const Vector3& cur = t->localPosition();
    if (cur.x != local.x || cur.y != local.y) t->SetLocalPosition({local.x, local.y, cur.z});
    // Also catches a parent that changed size, which moves the reference point while this object's
    // own fields stand still.
    if (!written_ || std::memcmp(&local, &writtenLocal_, sizeof local) != 0) ++version_;
    writtenLocal_ = local;
    written_ = true;
}

void RectTransform::SyncHierarchy() {
    SyncTransform();
    Transform* t = transform();
    if (!t) return;
    // A child without a RectTransform ends the walk there; rectangles below it do not depend on
    // this one.
    for (Transform* c : t->children())
        if (auto* rt = c->gameObject()->GetComponent<RectTransform>()) rt->SyncHierarchy();
}

}  // namespace eng
