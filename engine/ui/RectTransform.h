#pragma once
#include <cstdint>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

namespace eng {

// A rectangle in some local space: x, y is the lower-left corner (y up).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// The interface placement of an object, kept beside its Transform. The parent's rectangle and
// the anchors give a reference region; anchoredPosition moves the pivot from the anchors'
// reference point and sizeDelta is what the rectangle adds to the distance between the anchors.
// Everything is in canvas units, y up.
//
// The Transform stays the truth for rotation, scale and depth (z). Its local x/y are written
// from the anchoring whenever the placement changes; a move made directly on the Transform
// (SetLocalPosition, SetPosition, re-parenting with the world pose kept) is taken over into
// anchoredPosition, so both views agree.
class RectTransform : public Component {
public:
    // As ENG_COMPONENT gives, except that the original first takes over a move made on its
    // Transform, so the copy starts from the anchoring as it is now.
    std::unique_ptr<Component> CloneComponent() const override;
    const char* TypeName() const override { return "RectTransform"; }
    // The rest of what ENG_COMPONENT gives: without it every rect transform would sit in each
    // of the frame's callback lists (with the base's empty callbacks) and be cast the slow way.
    unsigned FrameCallbacks(const std::type_info*& owner) const override {
        owner = &typeid(RectTransform);
        return FrameCallbackBits(&RectTransform::FixedUpdate, &RectTransform::Update, &RectTransform::LateUpdate);
    }
    ComponentCastTable& CastTable() const override {
        static ComponentCastTable table{&typeid(RectTransform)};
        return table;
    }

    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    RectTransform(const RectTransform& o) = default;

    void Awake() override;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const;
    Vector3 anchoredPosition3D() const;
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 offsetMin() const;  // lower-left corner relative to the lower-left anchor
    Vector2 offsetMax() const;  // upper-right corner relative to the upper-right anchor

    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    // Unlike an editor, moving the pivot keeps anchoredPosition: the rectangle moves.
    void SetPivot(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);
    void SetAnchoredPosition3D(const Vector3& v);
    void SetSizeDelta(const Vector2& v);
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // Size along one axis with the anchors as they are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors on one edge of the parent, `inset` from it, `size` long along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Anchors (0,0)-(1,1), no offsets: fills the parent.
    void Stretch();

    // The rectangle in this object's local space (pivot at the origin).
    Rect rect() const;
    // The same, given the parent's rectangle (what parentRect() would give): a walk down the
    // hierarchy has it already and saves the climb back up.
    Rect RectWithin(const Rect& parentRect) const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    // The parent's rectangle in the parent's local space; empty at the origin when the parent
    // has no RectTransform.
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;

    // World-space corners (bottom-left, top-left, top-right, bottom-right), like the usual API.
    void GetWorldCorners(Vector3 out[4]) const;

    // Writes the local position from the anchoring (and does the same below). Called by every
    // setter; the canvas system calls it each frame for parents that changed size.
    void SyncTransform();
    void SyncTransform(const Rect& parentRect);  // parentRect as parentRect() gives it
    void SyncHierarchy();

    // A canvas at the root sizes its own rectangle from the screen (see Canvas).
    void SetRootRect(const Vector2& size);

    // Grows with every change of the placement (anchors, pivot, position, size, root sizing) and
    // of what was last written to the Transform: while it stands still and the parent's
    // rectangle is the same, SyncTransform has nothing to do as long as the Transform's x/y were
    // not moved (transformHeld) and RectWithin gives the same rectangle.
    uint64_t placementVersion() const { return version_; }
    // The Transform's x/y are still the ones last written from the anchoring.
    bool transformHeld() const {
        const Transform* t = transform();
        if (!t || !written_) return false;
        const Vector3& p = t->localPosition();
        return p.x == writtenLocal_.x && p.y == writtenLocal_.y;
    }

private:
    void TakeOverTransformMove() const;
    Vector2 ReferencePoint(const Rect& parent) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    // Local x/y last written to the Transform: a difference is a move made on the Transform.
    mutable Vector2 writtenLocal_{0.0f};
    mutable bool written_ = false;
    bool rootSized_ = false;
    mutable uint64_t version_ = 0;
};

}  // namespace eng
