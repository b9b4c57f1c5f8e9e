/*
 * Places the child rectangles of an element in a row, a column or a grid inside its padding.
 * LayoutChildren picks the children, their combined size is worked out, and AlignmentFactor
 * decides where the leftover room goes. Children are then set by insets from the parent's left and
 * top edges, so offsets grow right and down.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace eng {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    Transform* t = transform();
    if (!t) return out;
    for (Transform* c : t->children()) {
        GameObject* g = c->gameObject();
        if (!g->activeSelf()) continue;
        auto* rt = g->GetComponent<RectTransform>();
        if (!rt) continue;
        // A disabled LayoutElement has no say, so its ignoreLayout does not take the child out of
        // the layout.
        if (auto* le = g->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// Reads the alignment as a cell of a 3 by 3 table in row order: 5 gives (1, 0.5), the right edge
// and half way down. The enumerators must keep that order.
Vector2 LayoutGroup::AlignmentFactor() const {
    int i = static_cast<int>(childAlignment);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

namespace {
float Preferred(RectTransform* rt, int axis) {
    if (auto* le = rt->GetComponent<LayoutElement>(); le && le->enabled()) {
        float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
        // A negative preferred size means none is set, and the current size is used.
        if (p >= 0) return p;
    }
    return rt->rect().size()[axis];
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::Arrange(bool vertical) {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    auto children = LayoutChildren();
    if (children.empty()) return;
    Rect r = self->rect();
    int main = vertical ? 1 : 0, cross = vertical ? 0 : 1;
    Vector2 inner(r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
    bool controlMain = vertical ? childControlHeight : childControlWidth;
    bool controlCross = vertical ? childControlWidth : childControlHeight;
    bool expandMain = vertical ? childForceExpandHeight : childForceExpandWidth;
    bool expandCross = vertical ? childForceExpandWidth : childForceExpandHeight;

    size_t n = children.size();
    std::vector<float> mainSize(n), crossSize(n);
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        mainSize[i] = controlMain ? Preferred(children[i], main) : children[i]->rect().size()[main];
        crossSize[i] = controlCross ? (expandCross ? inner[cross] : Preferred(children[i], cross))
                                    : children[i]->rect().size()[cross];
        total += mainSize[i];
    }
    // n is at least 1 here because an empty list has returned, so the unsigned n - 1 cannot wrap.
    total += spacing * static_cast<float>(n - 1);
    float extra = std::max(0.0f, inner[main] - total);
    // Expanding without control keeps the sizes and widens the slots: two children of 100 with
    // spacing 20 in 320 leave 100, so each slot gets 50 more.
    float slotExtra = expandMain ? extra / static_cast<float>(n) : 0.0f;
    if (controlMain && expandMain) {
        // Equal shares of the room along the row.
        float share = (inner[main] - spacing * static_cast<float>(n - 1)) / static_cast<float>(n);
        // Preferred sizes are dropped here: 320 with spacing 20 gives two children 150 each.
        // Spacing wider than the room would make the share negative, hence the clamp.
        for (auto& s : mainSize) s = std::max(0.0f, share);
        slotExtra = 0;
        total = inner[main];
    }
    Vector2 align = AlignmentFactor();
    float alongMain = vertical ? align.y : align.x;
    float alongCross = vertical ? align.x : align.y;
    float used = total + slotExtra * static_cast<float>(n);
    // When the children overflow, this difference is negative: centred ones spill out equally on
    // both sides, while a factor of 0 keeps the first child at the padding.
    float pos = (vertical ? padding.top : padding.left) + (inner[main] - used) * alongMain;
    float crossStart = vertical ? padding.left : padding.top;
    for (size_t i = 0; i < n; ++i) {
        float slot = mainSize[i] + slotExtra;
        float at = pos + (slot - mainSize[i]) * alongMain;
        float crossAt = crossStart + (inner[cross] - crossSize[i]) * alongCross;
        RectTransform* c = children[i];
        if (vertical) {
            c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, at, mainSize[i]);
            c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, crossAt, crossSize[i]);
        } else {
            c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, at, mainSize[i]);
            c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, crossAt, crossSize[i]);
        }
        pos += slot + spacing;
    }
}

void GridLayoutGroup::Rebuild() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    auto children = LayoutChildren();
    if (children.empty()) return;
    Rect r = self->rect();
    int n = static_cast<int>(children.size());
    Vector2 inner(r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
    int count = std::max(1, constraintCount);
    int cols, rows;
    if (constraint == Constraint::FixedColumnCount) {
        cols = count;
        rows = (n + cols - 1) / cols;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
        cols = (n + rows - 1) / rows;
    } else {
        float step = cellSize.x + spacing.x;
        // A row of k cells has only k - 1 gaps, so one spacing is added before dividing: cells of
        // 100 with spacing 10 in 320 give 330 / 110 = 3 columns. The 0.001 keeps rounding from
        // losing a column that just fits. A step of zero or less puts everything in one row.
        cols = step > 0 ? std::max(1, static_cast<int>(std::floor((inner.x + spacing.x + 0.001f) / step))) : n;
        rows = (n + cols - 1) / cols;
    }
    // Alignment uses the cells really occupied, not the whole grid: 2 children in 4 fixed columns,
    // filled along rows, are centred as a block 2 wide. The divisions round up, so 7 children in 3
    // columns take 3 rows.
    int usedCols = std::min(cols, n), usedRows = std::min(rows, n);
    if (startAxis == Axis::Horizontal) usedRows = (n + cols - 1) / cols;
    else usedCols = (n + rows - 1) / rows;
    Vector2 block(usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x,
                  usedRows * cellSize.y + std::max(0, usedRows - 1) * spacing.y);
    Vector2 align = AlignmentFactor();
    Vector2 start(padding.left + (inner.x - block.x) * align.x, padding.top + (inner.y - block.y) * align.y);
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
        int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
        // Mirroring within the used columns and rows puts child 0 in the chosen corner: with 3
        // used columns, column 0 becomes 2.
        if (fromRight) col = usedCols - 1 - col;
        if (fromBottom) row = usedRows - 1 - row;
        RectTransform* c = children[static_cast<size_t>(i)];
        c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, start.x + col * (cellSize.x + spacing.x),
                                         cellSize.x);
        c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, start.y + row * (cellSize.y + spacing.y),
                                         cellSize.y);
    }
}

}  // namespace eng
