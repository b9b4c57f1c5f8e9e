/*
 * Checks where the horizontal, vertical and grid layout groups put their children. Each test adds
 * one kind of group to the same 600 x 400 rectangle, fills it with children, runs a layout pass or
 * rebuilds the group, and compares the placements. Positions are read back from world corners, so
 * the checks do not depend on the anchors or pivots a group gives its children. Settings are then
 * changed on the same group, so the later checks build on the earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/ui/LayoutGroup.h"

using namespace eng;

namespace {

// Children's rectangles in the group's space, measured from its top-left corner (y down).
struct Placed {
    float left, top, width, height;
};

class LayoutTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = UIBuilder::CreateCanvas("Canvas");
        group = UIBuilder::CreateRect("Group", canvas->transform(), {600, 400});
    }
    std::vector<RectTransform*> AddChildren(int n, Vector2 size) {
        std::vector<RectTransform*> out;
        // Made in order, so the index in the returned list is also the sibling order in which the
        // groups place them.
        for (int i = 0; i < n; ++i)
            out.push_back(UIBuilder::CreateRect("Child" + std::to_string(i), group->transform(), size));
        return out;
    }
    // The group's own y grows upwards, so distances from the top are taken from yMax. With a
    // centred pivot the group's corner is (-300, 200), and a child's top-left corner at (-280,
    // 170) gives left 20 and top 30.
    Placed Where(RectTransform* c) {
        Rect pr = group->rect();
        Vector3 corners[4];
        c->GetWorldCorners(corners);  // bottom-left, top-left, top-right, bottom-right
        Vector3 tl = group->transform()->InverseTransformPoint(corners[1]);
        Vector3 br = group->transform()->InverseTransformPoint(corners[3]);
        return {tl.x - pr.xMin(), pr.yMax() - tl.y, br.x - tl.x, tl.y - br.y};
    }
    void ExpectPlaced(RectTransform* c, Placed want, const std::string& what) {
        Placed p = Where(c);
        EXPECT_NEAR(p.left, want.left, 1e-3f) << what;
        EXPECT_NEAR(p.top, want.top, 1e-3f) << what;
        EXPECT_NEAR(p.width, want.width, 1e-3f) << what;
        EXPECT_NEAR(p.height, want.height, 1e-3f) << what;
    }
    Canvas* canvas = nullptr;
    RectTransform* group = nullptr;
};

}  // namespace

TEST_F(LayoutTest, HorizontalRowWithPaddingSpacingAndAlignment) {
    auto* h = group->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // In the order left, right, top, bottom: this leaves 600 - 20 - 10 = 570 across and 400 - 30 =
    // 370 down.
    h->padding = {20, 10, 30, 0};
    h->spacing = 10;
    auto kids = AddChildren(3, {100, 50});
    ui().UpdateLayout();
    for (int i = 0; i < 3; ++i)
        ExpectPlaced(kids[i], {20.0f + i * 110.0f, 30, 100, 50}, "upper left " + std::to_string(i));

    h->childAlignment = TextAnchor::MiddleCenter;  // changed at run time: next layout pass
    ui().UpdateLayout();
    // Inner 570 x 370; the row is 320 wide: starts at 20 + 125, vertically at 30 + 160.
    ExpectPlaced(kids[0], {145, 190, 100, 50}, "middle centre");

    // Control lets the group set the children's size, and force expand shares out the free room,
    // so their own 100 x 50 no longer counts.
    h->childControlWidth = true;
    h->childForceExpandWidth = true;
    h->childControlHeight = true;
    h->childForceExpandHeight = true;
    ui().UpdateLayout();
    // The two gaps take 20 of the 570, leaving about 183.3 for each child. The last one then ends
    // at 590, the right padding of 10 short of the edge.
    float share = (570.0f - 20.0f) / 3.0f;
    ExpectPlaced(kids[2], {20 + 2 * (share + 10), 30, share, 370}, "expanded");
}

TEST_F(LayoutTest, VerticalColumnSkipsInactiveAndIgnoredChildren) {
    auto* v = group->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = 20;
    v->childAlignment = TextAnchor::UpperCenter;
    auto kids = AddChildren(4, {200, 60});
    // Neither the inactive child nor the ignored one takes up height or spacing, so the fourth
    // child comes right after the first, at 60 + 20 = 80.
    kids[1]->gameObject()->SetActive(false);
    kids[2]->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    kids[2]->SetAnchoredPosition({123, 45});
    ui().UpdateLayout();
    ExpectPlaced(kids[0], {200, 0, 200, 60}, "first");
    ExpectPlaced(kids[3], {200, 80, 200, 60}, "second placed");
    EXPECT_EQ(kids[2]->anchoredPosition(), Vector2(123, 45)) << "ignored child untouched";

    v->childControlHeight = true;
    kids[3]->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 90;
    ui().UpdateLayout();
    // The top stays at 80, so the first child, which has no LayoutElement, still takes up its own
    // 60.
    ExpectPlaced(kids[3], {200, 80, 200, 90}, "preferred height");
}

TEST_F(LayoutTest, GridFillsRowsOfCells) {
    auto* g = group->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 120};
    g->spacing = {10, 20};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    auto kids = AddChildren(5, {10, 10});
    // Rebuilds the group directly, without a layout pass over the whole interface.
    g->Rebuild();
    ExpectPlaced(kids[0], {0, 0, 100, 120}, "0");
    ExpectPlaced(kids[1], {110, 0, 100, 120}, "1");
    // Index 4 in two columns is row 2, column 0, so its top is 2 * (120 + 20) = 280. The cell size
    // replaces the children's own 10 x 10.
    ExpectPlaced(kids[4], {0, 280, 100, 120}, "4");

    // Five columns need 540, and a sixth would need 650.
    g->constraint = GridLayoutGroup::Constraint::Flexible;  // 600 wide: five columns of 110 fit
    g->childAlignment = TextAnchor::UpperCenter;
    g->Rebuild();
    // Block of 5 x 100 + 4 x 10 = 540 centred in 600.
    ExpectPlaced(kids[0], {30, 0, 100, 120}, "flexible 0");
    // The fifth child is still in the first row: 30 + 4 * 110 = 470.
    ExpectPlaced(kids[4], {470, 0, 100, 120}, "flexible 4");
}
