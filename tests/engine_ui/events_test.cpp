/*
 * Drives a simulated pointer over a small interface and checks what it hits and what reacts to it.
 * SetUp leaves one canvas with a single button in the middle of the screen, and a listener adds up
 * its clicks in a counter that the tests compare. Pointer changes made on `input` take effect when
 * Frame() runs, and Tap covers a whole press and release, while HitNames asks the interface
 * directly without a frame. Later tests add sliders, toggles, clones, masks and drag lists to the
 * same canvas, and the last two change the tree between or during walks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

// Screen 1080 x 1920 with a canvas of the same size: canvas units are pixels and the centre of
// the screen is (540, 960).
class EventsTest : public UiTest {
protected:
    // The button gets no offset, so it covers x 390 to 690 and y 900 to 1020. Screen y grows
    // upwards: an element with anchored y 500 is tapped at 960 + 500 = 1460.
    void SetUp() override {
        UiTest::SetUp();
        canvas = UIBuilder::CreateCanvas("Canvas");
        button = UIBuilder::CreateButton(
            "Play", canvas->transform(), SpriteFactory::Button(SpriteFactory::ButtonColor::Green),
            SpriteFactory::Button(SpriteFactory::ButtonColor::Green, true), {300, 120}, "PLAY");
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Keeps the order of the raycast, topmost first, so a test can compare the whole stack under a
    // point. It runs no frame, so changes made just before the call must already show in it.
    std::vector<std::string> HitNames(Vector2 at) {
        std::vector<std::string> out;
        for (auto& h : ui().RaycastAll(at)) out.push_back(h.gameObject->name);
        return out;
    }
    const Vector2 centre{540, 960};
    // 180 above the button's top edge at 1020, so only elements a test adds can be hit here.
    const Vector2 outside{540, 1200};
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(EventsTest, RaycastFindsTargetsTopmostFirst) {
    // Made after the button under the same parent, so it lies on top. It has no sprite and is hit
    // all the same.
    Image* over = UIBuilder::CreateImage("Over", canvas->transform(), nullptr, {100, 100});
    EXPECT_EQ(HitNames(centre), (std::vector<std::string>{"Over", "Play"})) << "label text takes no pointer";
    EXPECT_TRUE(HitNames(outside).empty());
    // The button reaches 150 to each side and 60 up and down from the centre, and `over` only 50,
    // so this point finds the button alone.
    EXPECT_EQ(HitNames({540 + 149, 960 + 59}).size(), 1u) << "just inside the button";
    EXPECT_TRUE(HitNames({540 + 151, 960}).empty()) << "just outside";

    // One way to make `over` miss. `set` must undo with false exactly what it did with true,
    // because the cases share the same object.
    struct Case {
        const char* what;
        std::function<void(bool)> set;  // true: make `over` miss
    };
    std::vector<Case> cases = {
        {"inactive object", [&](bool m) { over->gameObject()->SetActive(!m); }},
        {"disabled graphic", [&](bool m) { over->SetEnabled(!m); }},
        {"not a raycast target", [&](bool m) { over->raycastTarget = !m; }},
        {"outside every canvas",
         [&](bool m) { over->transform()->SetParent(m ? nullptr : canvas->transform(), false); }},
    };
    for (auto& c : cases) {
        c.set(true);
        EXPECT_EQ(HitNames(centre), (std::vector<std::string>{"Play"})) << c.what;
        // Undoing the setting shows that it alone caused the miss, and readies `over` for the next
        // case. After the last case it is back on top because an object given a new parent goes
        // last among its siblings.
        c.set(false);
        EXPECT_EQ(HitNames(centre), (std::vector<std::string>{"Over", "Play"})) << c.what << " restored";
    }
    // A higher sorting canvas is hit first even when it was made first... or last.
    Canvas* popup = UIBuilder::CreateCanvas("Popup", 10);
    // Covers the same 100 x 100 square as `over`, so only the sorting order of the canvases
    // decides which comes first.
    UIBuilder::CreateImage("Dialog", popup->transform(), nullptr, {100, 100});
    EXPECT_EQ(HitNames(centre).front(), "Dialog");
}

// `clicks` runs on through the whole test, so each expectation is the total so far and a tap that
// must not count leaves it unchanged.
TEST_F(EventsTest, ButtonClicksOnPressAndReleaseInside) {
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    // With two points the press is at the first and the release at the second. Both must be on the
    // button for a click.
    Tap(centre, outside);
    EXPECT_EQ(clicks, 1) << "released outside";
    Tap(outside, centre);
    EXPECT_EQ(clicks, 1) << "pressed outside";
    // Ends at x 640, inside the right edge at 690. The move is longer than the 40 pixels that
    // start a drag in the list test below, but nothing here takes drags, so the press survives.
    Tap(centre, centre + Vector2(100, 0));
    EXPECT_EQ(clicks, 2) << "moved but still inside";

    button->interactable = false;
    Tap(centre);
    EXPECT_EQ(clicks, 2) << "not interactable";
    button->interactable = true;

    // The group sits on the button's own object. It has to be switched off by itself, with the
    // button's own flag back on, to show that either of the two is enough to stop clicks.
    auto* group = button->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap(centre);
    EXPECT_EQ(clicks, 2) << "group not interactable";
    // The state reports the group's effect too: the button's own `interactable` is true at this
    // point.
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
    group->interactable = true;
    Tap(centre);
    EXPECT_EQ(clicks, 3);
}

TEST_F(EventsTest, PressedLookAndPressScaleLastWhileHeld) {
    // The cast is unchecked and relies on CreateButton having made an Image the target graphic.
    auto* img = static_cast<Image*>(button->targetGraphic.get());
    // Holds the pointer down without releasing it, which Tap cannot do, so the pressed look can be
    // read between frames.
    input->HoldPointer(centre.x, centre.y);
    Frame();
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(img->activeSprite(), button->spriteState.pressedSprite);
    EXPECT_NEAR(button->transform()->localScale().x, 0.94f, 1e-6f);
    EXPECT_EQ(ui().pressedObject(), button->gameObject());

    input->MovePointer(outside.x, outside.y);  // dragged off: looks normal again
    Frame();
    // Runs a layout pass before the sprite and scale are read, so that they belong to the state
    // after the pointer left.
    ui().UpdateLayout();
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(img->activeSprite(), img->sprite);
    EXPECT_NEAR(button->transform()->localScale().x, 1.0f, 1e-6f);

    input->ReleasePointer();
    Frame();
    // Released outside, the press is forgotten and gives no click.
    EXPECT_EQ(ui().pressedObject(), nullptr);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventsTest, BlockerSwallowsUnlessItsGroupLetsThrough) {
    RectTransform* layer = UIBuilder::CreateStretched("Layer", canvas->transform());
    // Fills the layer, which was made after the button and so lies over it. That is why even the
    // empty point `outside` now counts as interface.
    Image* blocker = UIBuilder::CreateBlocker(layer->transform());
    EXPECT_TRUE(ui().IsPointerOverUI(outside)) << "full screen";
    Tap(centre);
    EXPECT_EQ(clicks, 0);

    auto* group = layer->gameObject()->AddComponent<CanvasGroup>();
    // Set on the layer, not on the blocker: the group's flag reaches the graphics below it, and
    // the tap goes through to the button.
    group->blocksRaycasts = false;
    EXPECT_FALSE(ui().IsPointerOverUI(outside));
    Tap(centre);
    EXPECT_EQ(clicks, 1);

    // The group blocks again, so the next click can only get through because the blocker is
    // inactive. The layer that remains has no graphic and is not hit itself.
    group->blocksRaycasts = true;
    blocker->gameObject()->SetActive(false);
    Tap(centre);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(ui().IsPointerOverUI(outside));
}

TEST_F(EventsTest, PointerOverInterfaceFollowsThePointer) {
    // The call without a point answers for the current pointer, so each move needs a frame before
    // it is asked.
    input->MovePointer(centre.x, centre.y);
    Frame();
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    input->MovePointer(outside.x, outside.y);
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
    // A button scaled to nothing (popping in) is not hit.
    button->transform()->SetLocalScale(Vector3(0.0f));
    // The pointer is still at `outside`, so the point is passed in. The button would be hit there
    // at its normal scale.
    EXPECT_FALSE(EventSystem::IsPointerOverUI(centre));
}

TEST_F(EventsTest, ClipsHitsToARectMask) {
    // Centred on (540, 460), the viewport covers x 440 to 640 and y 360 to 560. The content is
    // 1000 high and reaches from y -40 to 960, well past the mask.
    RectTransform* viewport = UIBuilder::CreateRect("Viewport", canvas->transform(), {200, 200}, {0, -500});
    viewport->gameObject()->AddComponent<RectMask>();
    Image* content = UIBuilder::CreateImage("Content", viewport->transform(), nullptr, {200, 1000});
    EXPECT_EQ(HitNames({540, 460}), (std::vector<std::string>{"Content"}));
    // Inside the content's own rectangle but above the mask's top edge at 560, and still below the
    // button, which starts at 900.
    EXPECT_TRUE(HitNames({540, 700}).empty()) << "content outside the mask";
    UIDrawList list;
    ui().BuildDrawList(1080, 1920, list);
    // Makes sure the loop met a clipped batch at all; without it the checks inside could be
    // skipped and the test would pass.
    bool clipped = false;
    for (auto& b : list.batches)
        if (b.clip.z > 0) {
            clipped = true;
            EXPECT_NEAR(b.clip.x, 440.0f, 1e-3f);
            // The clip holds x, y, width and height with y counted from the top of the screen, so
            // the mask's top edge at 560 from the bottom becomes 1920 - 560 = 1360.
            EXPECT_NEAR(b.clip.y, 1920 - 560.0f, 1e-3f);
            EXPECT_NEAR(b.clip.z, 200.0f, 1e-3f);
        }
    EXPECT_TRUE(clipped);
    (void)content;
}

TEST_F(EventsTest, SliderFollowsPressAndDrag) {
    // The bar runs from x 140 to 940 and the range is 4000 wide, so one pixel is worth 5: 200
    // along gives 1000 + 200 * 5 = 2000, and 600 along gives 4000.
    Slider* s = UIBuilder::CreateSlider("Sensitivity", canvas->transform(), {800, 40}, 1000, 5000);
    auto* rt = s->GetComponent<RectTransform>();
    rt->SetAnchoredPosition({0, -400});
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    float y = 960 - 400;
    input->HoldPointer(140 + 200, y);  // a quarter along
    Frame();
    EXPECT_NEAR(s->value(), 2000.0f, 1e-2f);
    input->MovePointer(140 + 600, y + 300);  // dragging off the bar still follows along it
    Frame();
    EXPECT_NEAR(s->value(), 4000.0f, 1e-2f);
    input->MovePointer(2000, y);
    Frame();
    EXPECT_NEAR(s->value(), 5000.0f, 1e-2f) << "clamped";
    input->ReleasePointer();
    Frame();
    // One event for each new value, 2000, 4000 and 5000. The release adds none.
    EXPECT_EQ(seen.size(), 3u);
    // The fill shows the value as its right anchor, a fraction of the range: 1 at the maximum and
    // 0 at the minimum.
    EXPECT_NEAR(s->fillRect->anchorMax().x, 1.0f, 1e-6f);

    s->wholeNumbers = true;
    s->SetValue(3300.4f);
    EXPECT_EQ(s->value(), 3300.0f);
    // Moves the value and the fill but raises no event: the fourth entry in `seen` comes from the
    // SetValue(3300.4f) above.
    s->SetValueWithoutNotify(1000);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_NEAR(s->fillRect->anchorMax().x, 0.0f, 1e-6f);
    s->SetValue(1000);
    EXPECT_EQ(seen.size(), 4u) << "no change, no event";
}

TEST_F(EventsTest, ToggleFlipsOnClick) {
    // Starts switched on, so the first tap turns it off and the check mark's graphic is disabled
    // with it.
    Toggle* t = UIBuilder::CreateToggle("Sound", canvas->transform(), {100, 100}, SpriteFactory::Panel(),
                                        SpriteFactory::Coin(), true);
    t->GetComponent<RectTransform>()->SetAnchoredPosition({0, 500});
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Tap({540, 1460});
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(t->graphic->enabled());
    Tap({540, 1460});
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

namespace {
// Gives the template and its clone a count each, so the test can tell whose listener ran.
struct Counter : Component {
    ENG_COMPONENT(Counter)
public:
    int n = 0;
};
}  // namespace

TEST_F(EventsTest, ListenersOfAClonePointAtTheClone) {
    GameObject* tpl = engine.CreateTemplate("Card");
    auto* rt = tpl->AddComponent<RectTransform>();
    rt->SetSizeDelta({100, 100});
    // The graphic is what the pointer hits; a bare rectangle takes no hits.
    tpl->AddComponent<Image>();
    auto* b = tpl->AddComponent<Button>();
    auto* counter = tpl->AddComponent<Counter>();
    // Captured as a Ref so that the clone's listener can end up at the clone's own Counter. A
    // plain pointer copied with the closure would keep the address of the template's component.
    b->onClick.AddListener([c = Ref<Counter>(counter)] {
        if (c) ++c->n;
    });
    GameObject* copy = engine.Instantiate(tpl, canvas->transform());
    copy->GetComponent<RectTransform>()->SetAnchoredPosition({0, 600});
    Tap({540, 1560});
    EXPECT_EQ(copy->GetComponent<Counter>()->n, 1);
    EXPECT_EQ(counter->n, 0);
}

namespace {
// A scroll list: takes drags, counts them.
struct DragCounter : Component, IDragHandler {
    ENG_COMPONENT(DragCounter)
public:
    int begun = 0, moves = 0, ended = 0;
    void OnBeginDrag(const PointerEventData&) override { ++begun; }
    void OnDrag(const PointerEventData&) override { ++moves; }
    void OnEndDrag(const PointerEventData&) override { ++ended; }
};
}  // namespace

// The handler is on the list, the parent of the pressed button, so a drag that starts on the
// button has to find its way up to it.
TEST_F(EventsTest, DraggingAListCancelsThePressOfAButtonInIt) {
    RectTransform* list = UIBuilder::CreateStretched("List", canvas->transform());
    auto* drag = list->gameObject()->AddComponent<DragCounter>();
    // The list fills the canvas, so the button stays at the centre after the move.
    button->transform()->SetParent(list->transform(), false);

    input->HoldPointer(centre.x, centre.y);
    Frame();
    input->MovePointer(centre.x, centre.y + 5);  // below the drag threshold
    Frame();
    EXPECT_EQ(drag->begun, 0);
    EXPECT_TRUE(button->isPressed());
    // Past the threshold, the same frame begins the drag and delivers its first move. At y 1000
    // the pointer is still on the button, so the press ends because of the drag and not because
    // the pointer left.
    input->MovePointer(centre.x, centre.y + 40);
    Frame();
    EXPECT_EQ(drag->begun, 1);
    EXPECT_EQ(drag->moves, 1);
    EXPECT_FALSE(button->isPressed());
    // Back on the button before the release: had the press not been cancelled, this would count as
    // a click.
    input->MovePointer(centre.x, centre.y);
    Frame();
    input->ReleasePointer();
    Frame();
    EXPECT_EQ(drag->ended, 1);
    EXPECT_EQ(clicks, 0) << "the drag took the press";
    Tap(centre);
    EXPECT_EQ(clicks, 1) << "a plain tap still clicks";
}

// The walk keeps the interface's structure from one walk to the next: every change of the tree
// made between two walks must show in the second.
TEST_F(EventsTest, HitsFollowEveryChangeOfTheTreeBetweenWalks) {
    const Vector2 high{540, 1460};
    // A lies over the button at the centre and B at `high`. Both are plain rectangles and stay out
    // of the hit lists until B gets a graphic.
    RectTransform* a = UIBuilder::CreateRect("A", canvas->transform(), {200, 200});
    RectTransform* b = UIBuilder::CreateRect("B", canvas->transform(), {200, 200}, {0, 500});
    Image* item = UIBuilder::CreateImage("Item", a->transform(), nullptr, {100, 100});
    UIBuilder::CreateImage("Under", a->transform(), nullptr, {100, 100});
    Image* late = UIBuilder::CreateImage("Late", a->transform(), nullptr, {100, 100});
    late->gameObject()->SetActive(false);
    Canvas* popup = UIBuilder::CreateCanvas("Popup", 5);
    UIBuilder::CreateImage("Dialog", popup->transform(), nullptr, {50, 50});
    // Its sorting order of 10 has no effect until overrideSorting is set near the end. Until then
    // it is ordered by its place in the tree, below Cover.
    Canvas* nested = UIBuilder::CreateCanvas("Nested", 10, b->transform());
    UIBuilder::CreateImage("N", nested->transform(), nullptr, {50, 50});
    UIBuilder::CreateImage("Cover", b->transform(), nullptr, {50, 50});
    using Names = std::vector<std::string>;
    // Also makes the first walk, so that there is a kept structure for the changes below to
    // invalidate. If the starting order were wrong, the cases would mean nothing, hence the
    // assertion.
    ASSERT_EQ(HitNames(centre), (Names{"Dialog", "Under", "Item", "Play"}));
    ASSERT_EQ(HitNames(high), (Names{"Cover", "N"}));

    struct Case {
        const char* what;
        std::function<void()> change;
        Vector2 at;
        Names want;
    };
    // The cases build on each other: each starts from the tree the one before left behind, so
    // their order matters.
    std::vector<Case> cases = {
        {"moved to another shown parent",
         [&] { item->transform()->SetParent(b->transform(), false); },
         centre,
         {"Dialog", "Under", "Play"}},
        {"and found there, on top", [] {}, high, {"Item", "Cover", "N"}},
        {"moved back, first among its siblings",
         [&] {
             // A new parent puts the item last, on top of Under. Index 0 then brings it back to
             // the bottom, as it was at the start.
             item->transform()->SetParent(a->transform(), false);
             item->transform()->SetSiblingIndex(0);
         },
         centre,
         {"Dialog", "Under", "Item", "Play"}},
        {"siblings reordered",
         [&] { item->transform()->SetSiblingIndex(1); },
         centre,
         {"Dialog", "Item", "Under", "Play"}},
        {"an inactive child shown",
         [&] { late->gameObject()->SetActive(true); },
         centre,
         {"Dialog", "Late", "Item", "Under", "Play"}},
        {"a child added below an element",
         [&] { UIBuilder::CreateImage("Badge", item->transform(), nullptr, Vector2(20, 20)); },
         centre,
         {"Dialog", "Late", "Badge", "Item", "Under", "Play"}},
        {"a graphic added to a plain rectangle",
         [&] { b->gameObject()->AddComponent<Image>(); },
         high,
         {"Cover", "N", "B"}},
        {"a graphic removed",
         [&] {
             // Destroys only the Image component; its object stays in A as a plain rectangle.
             // `late` must not be used after this.
             engine.Destroy(late);
             Frame();
         },
         centre,
         {"Dialog", "Badge", "Item", "Under", "Play"}},
        {"an element destroyed and another made in its place",
         [&] {
             // Destroys the whole object, and Badge, its child, goes with it. `item` must not be
             // used in later cases.
             engine.Destroy(item->gameObject());
             Frame();
             UIBuilder::CreateImage("Fresh", a->transform(), nullptr, {100, 100});
         },
         centre,
         {"Dialog", "Fresh", "Under", "Play"}},
        {"a nested canvas sorting on its own", [&] { nested->overrideSorting = true; }, high, {"N", "Cover", "B"}},
        {"a root canvas hidden", [&] { popup->gameObject()->SetActive(false); }, centre, {"Fresh", "Under", "Play"}},
    };
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(HitNames(c.at), c.want) << c.what;
    }
}

namespace {
// Asks the interface what is under a point whenever its look is refreshed by a walk, the first
// time after showing an object.
struct Prober : Selectable {
    ENG_COMPONENT(Prober)
public:
    Vector2 at{0.0f};
    GameObject* reveal = nullptr;
    int walks = 0;
    size_t lastHits = 0;
    // Stops the recursion: the raycast below starts a walk that refreshes this object again, and
    // without the flag each refresh would start another.
    bool probing = false;
    void RefreshVisual() override {
        Selectable::RefreshVisual();
        if (probing) return;  // the inner walk refreshes it too
        probing = true;
        if (reveal) reveal->SetActive(true);
        // Cleared before the inner walk, so the object is shown once and later refreshes only
        // probe.
        reveal = nullptr;
        ++walks;
        lastHits = EventSystem::RaycastAll(at).size();
        probing = false;
    }
};
}  // namespace

TEST_F(EventsTest, AWalkStartedWithinAWalkAnswersOnItsOwn) {
    // Placed 400 above the centre, and a plain rectangle without a graphic, so the probe never
    // shows up in the lists it asks for.
    RectTransform* rt = UIBuilder::CreateRect("Probe", canvas->transform(), {10, 10}, {0, 400});
    auto* probe = rt->gameObject()->AddComponent<Prober>();
    Image* shown = UIBuilder::CreateImage("Shown", canvas->transform(), nullptr, {100, 100});
    shown->gameObject()->SetActive(false);
    probe->at = centre;
    EXPECT_EQ(HitNames(centre).back(), "Play");
    probe->reveal = shown->gameObject();
    // The outer result is left unchecked because the tree changes while that walk is under way.
    // What counts is the inner answer: Shown and Play.
    HitNames(centre);
    EXPECT_EQ(probe->lastHits, 2u) << "the inner walk sees the object shown just before it";
    // With nothing left to reveal, the outer walk must give its full list even though an inner
    // walk ran in the middle of it, and the repeat must agree.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(HitNames(centre), (std::vector<std::string>{"Shown", "Play"}));
        EXPECT_EQ(probe->lastHits, 2u);
    }
    // Four calls to HitNames have been made since the probe was added. The inner refreshes return
    // before counting, and the bound is a minimum because a refresh at another time would count as
    // well.
    EXPECT_GE(probe->walks, 4);
}
