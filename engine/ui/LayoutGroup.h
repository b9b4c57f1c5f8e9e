#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/Font.h"

namespace eng {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Per-child layout settings: leave it out of the layout, or give it a preferred size that a
// group controlling child sizes uses (a negative value means unset).
class LayoutElement : public Component {
    ENG_COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
};

// Places the active children (with a RectTransform, not ignoring layout) of its object. The
// canvas system runs it every frame before the children lay out; Rebuild() does it at once.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& o) = default;

    virtual void Rebuild() = 0;

protected:
    std::vector<RectTransform*> LayoutChildren() const;
    Vector2 AlignmentFactor() const;  // 0, 0.5, 1 along x (left to right) and y (top to bottom)
};

// A row (horizontal) or column (vertical) of children, `spacing` apart. A group that controls
// a child size sets it: along the row to an equal share of the room when forced to expand, else
// to the child's preferred size; across the row to the full inner size when forced to expand.
// Without control a child keeps its size, and forced expansion only spreads the slots.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    HorizontalOrVerticalLayoutGroup() = default;
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& o) = default;

protected:
    void Arrange(bool vertical);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_COMPONENT(HorizontalLayoutGroup)
public:
    void Rebuild() override { Arrange(false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_COMPONENT(VerticalLayoutGroup)
public:
    void Rebuild() override { Arrange(true); }
};

// Children in cells of cellSize, filled along startAxis from startCorner. The columns come
// from the constraint, or from what fits in the width (Flexible).
class GridLayoutGroup : public LayoutGroup {
    ENG_COMPONENT(GridLayoutGroup)
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void Rebuild() override;
};

}  // namespace eng
