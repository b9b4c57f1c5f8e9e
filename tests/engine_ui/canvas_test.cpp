/*
 * Checks the interface from layout to drawing to pointer hits. Canvases and elements are built in
 * code, the fixture's CanvasSystem lays them out, builds a draw list or answers a raycast, and the
 * results are compared with positions worked out by hand. A canvas is measured in reference units,
 * and its scale turns them into screen pixels; draw lists use window pixels with y = 0 at the top.
 * The later tests change a tree between two passes, so that work kept from the first shows up if
 * it is stale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"

using namespace eng;

namespace {

struct Box {
    float x0, y0, x1, y1;
};
// The box starts inside out, so the first vertex replaces every side. The default of four vertices
// is one quad. The count is cut at the end of the batch, and an empty range returns the inside-out
// box rather than a zero one. With y growing downwards in a draw list, y0 is the top edge.
Box Bounds(const UIDrawBatch& b, size_t firstVertex = 0, size_t count = 4) {
    Box r{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = firstVertex; i < firstVertex + count && i < b.vertices.size(); ++i) {
        r.x0 = std::min(r.x0, b.vertices[i].position.x);
        r.y0 = std::min(r.y0, b.vertices[i].position.y);
        r.x1 = std::max(r.x1, b.vertices[i].position.x);
        r.y1 = std::max(r.y1, b.vertices[i].position.y);
    }
    return r;
}

class CanvasTest : public UiTest {};

void ExpectVec(Vector2 got, Vector2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

}  // namespace

TEST_F(CanvasTest, ScalesFromTheReferenceResolution) {
    struct Case {
        int w, h;
        float match;
        float scale;
        Vector2 canvasSize;
    };
    const Case cases[] = {
        {540, 960, 0.0f, 0.5f, {1080, 1920}},
        {1080, 1920, 0.0f, 1.0f, {1080, 1920}},
        {1920, 1080, 0.0f, 1920.0f / 1080.0f, {1080, 607.5f}},    // landscape, matching width
        {1920, 1080, 1.0f, 1080.0f / 1920.0f, {3413.33f, 1920}},  // landscape, matching height
        {1920, 1080, 0.5f, 1.0f, {1920, 1080}},                   // halfway in log space
    };
    // The scale mixes the width and height ratios as powers. For 1920 x 1080 they are 1.778 and
    // 0.5625; matching halfway gives the square root of their product, which is 1. The canvas size
    // is the screen divided by the scale, so matching width gives a height of 1080 / 1.778 =
    // 607.5.
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        Canvas* canvas = UIBuilder::CreateCanvas("Canvas", 0, nullptr, c.match);
        ui().UpdateLayout();
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
        EXPECT_NEAR(canvas->currentScale(), c.scale, 1e-4f) << what;
        EXPECT_NEAR(canvas->rectTransform()->width(), c.canvasSize.x, 0.02f) << what;
        EXPECT_NEAR(canvas->rectTransform()->height(), c.canvasSize.y, 0.02f) << what;
        // World x/y of the canvas are screen pixels: its centre is the screen's.
        EXPECT_NEAR(canvas->transform()->position().x, c.w * 0.5f, 1e-3f) << what;
        Destroy(canvas->gameObject());
        // Destroy takes effect at the end of a frame, so this one clears the canvas away before
        // the next case builds its own.
        Frame();
    }
}

// One canvas through a run of changes: each setting the scale comes from is seen at once.
TEST_F(CanvasTest, ItsScaleFollowsEveryChangeOfScreenAndSettings) {
    struct Case {
        const char* what;
        int w, h;
        float match;
        Vector2 reference;
        float scale;
    };
    const Case cases[] = {
        {"first", 540, 960, 0.0f, {1080, 1920}, 0.5f},
        {"wider screen", 1080, 960, 0.0f, {1080, 1920}, 1.0f},
        {"matching height", 1080, 960, 1.0f, {1080, 1920}, 0.5f},
        {"taller screen", 1080, 1920, 1.0f, {1080, 1920}, 1.0f},
        {"smaller reference", 1080, 1920, 1.0f, {540, 960}, 2.0f},
        {"halfway", 1080, 1920, 0.5f, {540, 480}, 2.0f * std::sqrt(2.0f)},
        {"back to the first", 540, 960, 0.0f, {1080, 1920}, 0.5f},
    };
    // No frame passes between the cases, so the layout call alone must notice a changed input. In
    // the halfway case the ratios are 2 and 4, giving the square root of 8, about 2.83. The last
    // case repeats the first and would show a scale that stuck.
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        canvas->referenceResolution = c.reference;
        ui().UpdateLayout();
        EXPECT_NEAR(canvas->currentScale(), c.scale, 1e-4f) << c.what;
        EXPECT_NEAR(canvas->rectTransform()->width(), c.w / c.scale, 0.02f) << c.what;
    }
}

TEST_F(CanvasTest, DrawsInWindowPixelsFromTheTopLeft) {
    Screen::SetSize(540, 960);
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    // 200 x 100 reference units in the top-left corner, 40 in from the left.
    Image* img = UIBuilder::CreateImage("Corner", canvas->transform(), nullptr, {200, 100}, color::red);
    // Anchor and pivot both at the top-left corner make the position an offset from that corner.
    // At scale 0.5 the left edge is 40 x 0.5 = 20, the right edge 240 x 0.5 = 120 and the bottom
    // 100 x 0.5 = 50.
    img->rectTransform()->SetAnchors({0, 1}, {0, 1});
    img->rectTransform()->SetPivot({0, 1});
    img->rectTransform()->SetAnchoredPosition({40, 0});

    UIDrawList list;
    ui().BuildDrawList(540, 960, list);
    ASSERT_EQ(list.batches.size(), 1u);
    Box b = Bounds(list.batches[0]);
    EXPECT_NEAR(b.x0, 20.0f, 1e-3f);
    EXPECT_NEAR(b.y0, 0.0f, 1e-3f);
    EXPECT_NEAR(b.x1, 120.0f, 1e-3f);
    EXPECT_NEAR(b.y1, 50.0f, 1e-3f);
    EXPECT_EQ(list.batches[0].vertices[0].color, Vector4(1, 0, 0, 1));
    EXPECT_EQ(list.batches[0].texture, nullptr);

    // A window twice the screen's size gets everything twice as large.
    ui().BuildDrawList(1080, 1920, list);
    Box big = Bounds(list.batches[0]);
    EXPECT_NEAR(big.x1, 240.0f, 1e-3f);
    EXPECT_NEAR(big.y1, 100.0f, 1e-3f);
}

TEST_F(CanvasTest, DrawOrderFollowsSortingThenHierarchy) {
    Canvas* top = UIBuilder::CreateCanvas("Top", 5);
    Canvas* bottom = UIBuilder::CreateCanvas("Bottom", 0);
    auto addImage = [](Canvas* c, const char* name, Color col, Transform* under = nullptr) {
        return UIBuilder::CreateImage(name, under ? under : c->transform(), nullptr, {10, 10}, col);
    };
    addImage(top, "T", Color(1, 0, 0, 1));
    Image* parentImg = addImage(bottom, "B1", Color(0, 1, 0, 1));
    addImage(bottom, "B1child", Color(0, 0, 1, 1), parentImg->transform());
    addImage(bottom, "B2", Color(1, 1, 0, 1));
    // A nested canvas that sorts on its own goes above the "Top" canvas.
    Canvas* nested = UIBuilder::CreateCanvas("Nested", 10, parentImg->transform());
    // Without this flag the canvas would draw in its place in the hierarchy and its sorting order
    // of 10 would not count.
    nested->overrideSorting = true;
    addImage(nested, "N", Color(0, 1, 1, 1));

    UIDrawList list;
    ui().BuildDrawList(1080, 1920, list);
    std::vector<Vector4> order;
    // Neighbours may be merged into one batch, so the order is read from the vertices: every image
    // here is one quad, and its first vertex's colour tells which image it is.
    for (auto& b : list.batches)
        for (size_t i = 0; i < b.vertices.size(); i += 4) order.push_back(b.vertices[i].color);
    std::vector<Vector4> want = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 1}};
    EXPECT_EQ(order, want);
}

TEST_F(CanvasTest, GroupsMultiplyAlphaAndHiddenThingsDoNotDraw) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    RectTransform* outer = UIBuilder::CreateStretched("Outer", canvas->transform());
    outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = UIBuilder::CreateStretched("Inner", outer->transform());
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    Image* img = UIBuilder::CreateImage("Img", inner->transform(), nullptr, {10, 10}, Color(1, 1, 1, 0.8f));
    Image* off = UIBuilder::CreateImage("Off", inner->transform(), nullptr, {10, 10});
    off->SetEnabled(false);
    Image* inactive = UIBuilder::CreateImage("Inactive", inner->transform(), nullptr, {10, 10});
    inactive->gameObject()->SetActive(false);

    UIDrawList list;
    ui().BuildDrawList(1080, 1920, list);
    ASSERT_EQ(list.batches.size(), 1u);
    ASSERT_EQ(list.batches[0].vertices.size(), 4u);
    // The image's own 0.8 times 0.5 from each of the two groups is 0.2. EffectiveAlpha leaves out
    // the image's own colour and gives 0.25. Once the inner group ignores its parents, 0.8 x 0.5 =
    // 0.4 remains.
    EXPECT_NEAR(list.batches[0].vertices[0].color.w, 0.2f, 1e-5f);
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(img->gameObject()), 0.25f, 1e-6f);

    innerGroup->ignoreParentGroups = true;
    ui().BuildDrawList(1080, 1920, list);
    EXPECT_NEAR(list.batches[0].vertices[0].color.w, 0.4f, 1e-5f);

    innerGroup->alpha = 0.0f;  // fully transparent: nothing to draw
    ui().BuildDrawList(1080, 1920, list);
    EXPECT_TRUE(list.batches.empty());
}

TEST_F(CanvasTest, ElementsSharingATextureShareABatch) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    SpritePtr coin = SpriteFactory::Coin();
    UIBuilder::CreateImage("A", canvas->transform(), coin, {50, 50});
    UIBuilder::CreateImage("B", canvas->transform(), coin, {50, 50});
    UIBuilder::CreateImage("C", canvas->transform(), SpriteFactory::Crown(), {50, 50});
    UIDrawList list;
    ui().BuildDrawList(1080, 1920, list);
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].texture, coin->texture);
    // Two quads of six indices each: A and B went into one batch. The indices count from the start
    // of their own batch, which is why they must stay below its vertex count.
    EXPECT_EQ(list.batches[0].indices.size(), 12u);
    for (uint32_t i : list.batches[0].indices) EXPECT_LT(i, list.batches[0].vertices.size());
}

TEST_F(CanvasTest, BatchesJoinOnlyWhenNothingInBetweenOverlaps) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    SpritePtr green = SpriteFactory::Button(SpriteFactory::ButtonColor::Green);
    // Three buttons in a row, each with a label: the button faces share one draw, the labels another.
    for (const char* name : {"B0", "B1", "B2"}) {
        // The digit in the name sets the place: -350, 0 and 350. At 300 wide the buttons leave
        // gaps of 50, so no face covers another button's label and the faces may be drawn together
        // before the labels.
        float i = static_cast<float>(name[1] - '0');
        auto* b = UIBuilder::CreateButton(name, canvas->transform(), green, nullptr, {300, 120}, "GO");
        b->GetComponent<RectTransform>()->SetAnchoredPosition({-350.0f + 350.0f * i, 0});
    }
    UIDrawList list;
    ui().BuildDrawList(1080, 1920, list);
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].texture, green->texture);
    EXPECT_TRUE(list.batches[1].alphaOnlyTexture);

    // A face that overlaps an earlier label must still draw over it.
    auto* over = UIBuilder::CreateImage("Over", canvas->transform(), green, {200, 200});
    over->rectTransform()->SetAnchoredPosition({-350, 0});
    ui().BuildDrawList(1080, 1920, list);
    // The new face covers the label of B0, which is also at -350. Joining the batch of the other
    // faces would draw it under that label, so it gets a third batch although the texture matches.
    // Its 36 vertices are nine quads for the one image.
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[2].texture, green->texture);
    EXPECT_EQ(list.batches[2].vertices.size(), 9u * 4u);
}

// A piece moved under a parent of another size is re-anchored by the next layout pass, down
// to its own children, which are placed inside its new rectangle.
TEST_F(CanvasTest, LayoutReanchorsAMovedPieceAndEverythingBelowIt) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    auto panel = [&](const char* name, Vector2 size) {
        auto* rt = engine.CreateObject(name, canvas->transform())->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return rt;
    };
    RectTransform* small = panel("small", {400, 200});
    RectTransform* large = panel("large", {800, 300});
    auto* piece = engine.CreateObject("piece", small->transform())->AddComponent<RectTransform>();
    piece->Stretch();
    auto* badge = engine.CreateObject("badge", piece->transform())->AddComponent<RectTransform>();
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetPivot({1, 1});
    badge->SetSizeDelta({50, 50});
    badge->SetAnchoredPosition({-10, -10});
    ui().UpdateLayout();
    ExpectVec(Vector2(badge->transform()->localPosition()), {190, 90}, "in the small panel");

    // The next pass must go down two levels: the piece takes the size 800 x 300, and the badge,
    // whose own settings did not change, moves from (200 - 10, 100 - 10) to (400 - 10, 150 - 10),
    // measured from the centre.
    piece->transform()->SetParent(large->transform(), false);
    ui().UpdateLayout();
    EXPECT_NEAR(piece->width(), 800.0f, 1e-3f);
    ExpectVec(Vector2(piece->transform()->localPosition()), {0, 0}, "piece fills the large panel");
    ExpectVec(Vector2(badge->transform()->localPosition()), {390, 140}, "badge keeps 10 from the large corner");
}

// The point is asked for once the interface is laid out: a badge just moved under another
// panel is found at its new place, and nothing is found where it used to be.
TEST_F(CanvasTest, RaycastAfterLayoutAsksForThePointOnceLaidOut) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    RectTransform* left = UIBuilder::CreateRect("left", canvas->transform(), {300, 300});
    left->SetAnchoredPosition({-300, 0});
    RectTransform* right = UIBuilder::CreateRect("right", canvas->transform(), {600, 400});
    right->SetAnchoredPosition({300, 0});
    Image* badge = UIBuilder::CreateImage("badge", left->transform(), nullptr, {100, 100});
    badge->rectTransform()->SetAnchors({1, 1}, {1, 1});
    ui().UpdateLayout();
    auto centre = [&] {
        Vector3 c[4];
        badge->rectTransform()->GetWorldCorners(c);
        return Vector2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    };
    const Vector2 before = centre();

    badge->transform()->SetParent(right->transform(), false);
    Vector2 asked(0.0f);
    // The callback stores the point as well as returning it, which lets the test see when it was
    // worked out. The badge hangs on its panel's top-right corner, 150 from the centre on the left
    // and 300 on the right, so a point taken before the layout pass would lie off its final place.
    auto hits = ui().RaycastAllAfterLayout([&] { return asked = centre(); });
    EXPECT_GT(asked.x, before.x + 100.0f) << "asked after the badge was re-anchored in the right panel";
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject, badge->gameObject());
    auto old = ui().RaycastAll(before);
    EXPECT_TRUE(std::none_of(old.begin(), old.end(),
                             [&](const UIRaycastHit& h) { return h.gameObject == badge->gameObject(); }));
}

// A tree without buttons, layouts or masks keeps its lists from one walk to the next while
// nothing that decides them changes: every kind of change made between two walks must show in
// the second.
TEST_F(CanvasTest, AQuietTreeFollowsEveryChangeBetweenWalks) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    RectTransform* panel = UIBuilder::CreateRect("Panel", canvas->transform(), {400, 400});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    Image* back = UIBuilder::CreateImage("Back", panel->transform(), nullptr, {100, 100});
    Image* front = UIBuilder::CreateImage("Front", panel->transform(), nullptr, {100, 100});
    Canvas* nested = UIBuilder::CreateCanvas("Nested", -5, panel->transform());
    UIBuilder::CreateImage("N", nested->transform(), nullptr, {50, 50});
    Canvas* over = UIBuilder::CreateCanvas("Over", 5);
    UIBuilder::CreateImage("Top", over->transform(), nullptr, {50, 50});
    using Names = std::vector<std::string>;
    auto hitNames = [&](Vector2 at) {
        Names out;
        for (auto& h : ui().RaycastAll(at)) out.push_back(h.gameObject->name);
        return out;
    };
    // The side point is 30 pixels right of the centre. The 50 wide images reach 25 from the centre
    // and miss it, the 100 wide ones reach 50 and are hit. Hits come back topmost first.
    const Vector2 centre{540, 960}, side{570, 960};
    ASSERT_EQ(hitNames(centre), (Names{"Top", "N", "Front", "Back"}));
    ASSERT_EQ(hitNames(side), (Names{"Front", "Back"}));

    struct Case {
        const char* what;
        std::function<void()> change;
        Vector2 at;
        Names want;
    };
    std::vector<Case> cases = {
        {"a rectangle resized",
         [&] {
             // The front image now reaches 10 from the centre, so the point 30 away passes through
             // to the one behind.
             front->rectTransform()->SetSizeDelta({20, 20});
         },
         side,
         {"Back"}},
        {"an element moved on its Transform",
         [&] {
             front->transform()->SetLocalPosition({30, 0, 0});
         },
         side,
         {"Front", "Back"}},
        {"a graphic switched off", [&] { back->SetEnabled(false); }, side, {"Front"}},
        {"switched on again, and siblings reordered",
         [&] {
             back->SetEnabled(true);
             // The new index puts Back after Front among the panel's children, and later siblings
             // lie on top.
             back->transform()->SetSiblingIndex(1);
         },
         side,
         {"Back", "Front"}},
        {"an element hidden", [&] { front->gameObject()->SetActive(false); }, side, {"Back"}},
        {"a group lets the pointer through", [&] { group->blocksRaycasts = false; }, centre, {"Top"}},
        {"blocking again, the top canvas sorted below",
         [&] {
             group->blocksRaycasts = true;
             // Below the main canvas, whose order is 0. The nested canvas has -5 but still follows
             // its parent; once it sorts on its own, in the next case, it drops below this -1 too.
             over->sortingOrder = -1;
         },
         centre,
         {"N", "Back", "Top"}},
        {"a nested canvas sorting on its own", [&] { nested->overrideSorting = true; }, centre, {"Back", "Top", "N"}},
        {"the screen halved", [&] { Screen::SetSize(540, 960); }, centre * 0.5f, {"Back", "Top", "N"}},
        {"and nothing left where the centre was", [] {}, centre, {}},
    };
    // The cases build on one another, so their order matters. No layout call comes between a
    // change and its raycast: the raycast has to notice the change itself.
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(hitNames(c.at), c.want) << c.what;
    }
}

// Buttons and sliders leave a tree's walk kept from one walk to the next, and their looks still
// follow, on every walk, what they and the groups above them allow.
TEST_F(CanvasTest, AKeptWalkStillRefreshesTheLooksOfButtonsAndSliders) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    RectTransform* panel = UIBuilder::CreateRect("Panel", canvas->transform(), {600, 600});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    Button* button = UIBuilder::CreateButton("Play", panel->transform(), nullptr, nullptr, {300, 120});
    button->transition = Selectable::Transition::ColorTint;
    Slider* slider = UIBuilder::CreateSlider("Volume", panel->transform(), {400, 40});
    slider->transition = Selectable::Transition::ColorTint;
    Graphic* buttonLook = button->targetGraphic.get();
    Graphic* sliderLook = slider->targetGraphic.get();
    ASSERT_NE(buttonLook, nullptr);
    ASSERT_NE(sliderLook, nullptr);
    const Color normal = button->colors.normalColor, disabled = button->colors.disabledColor;
    ui().UpdateLayout();
    ui().UpdateLayout();
    struct Case {
        const char* what;
        std::function<void()> change;
        Color buttonWant, sliderWant;
    };
    std::vector<Case> cases = {
        {"a button switched off", [&] { button->interactable = false; }, disabled, normal},
        {"and on again", [&] { button->interactable = true; }, normal, normal},
        {"a group above both switched off", [&] { group->interactable = false; }, disabled, disabled},
        {"and on again", [&] { group->interactable = true; }, normal, normal},
    };
    for (auto& c : cases) {
        c.change();
        // No frame runs here, so the layout pass alone must write the tint. A button switched off
        // leaves the slider's look as it was, while the group above changes both.
        ui().UpdateLayout();
        EXPECT_EQ(buttonLook->tint, c.buttonWant) << c.what;
        EXPECT_EQ(sliderLook->tint, c.sliderWant) << c.what;
    }
}
