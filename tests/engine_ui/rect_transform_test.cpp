/*
 * Checks how a rectangle's anchors, pivot, offsets and size turn into a size and a local position,
 * and how that stays in step with the plain Transform beside it. Each test hangs children under
 * one 400 x 200 parent and compares what they report after a change. Data flows both ways:
 * placement setters write the Transform, and a move made directly on the Transform is taken over
 * as the new anchored position. The later tests cover the version counter and the held flag that
 * tell whether a placement has changed, and the component casts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFixture.h"

using namespace eng;

namespace {

class RectTransformTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Made without a canvas and left at the origin, so world corners read the same as
        // positions in the parent's own space.
        parent = engine.CreateObject("parent")->AddComponent<RectTransform>();
        parent->SetSizeDelta({400, 200});
    }
    // Gives a fresh child on each call, so no setting carries over from one case to the next.
    RectTransform* Child() { return engine.CreateObject("child", parent->transform())->AddComponent<RectTransform>(); }
    RectTransform* parent = nullptr;
};

void ExpectVec(Vector2 got, Vector2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST_F(RectTransformTest, AMoveOnTheOriginalsTransformIsCloned) {
    GameObject* tpl = engine.CreateTemplate("tpl");
    auto* rt = tpl->AddComponent<RectTransform>();
    rt->SetAnchoredPosition({10, 20});
    // Nothing reads the anchored position between this move and the cloning, so the copy is made
    // while the rectangle has not yet been asked about the move.
    tpl->transform()->SetLocalPosition({30, 50, 0});
    GameObject* copy = engine.Instantiate(tpl, parent->transform());
    // The clone is read before the original, so it cannot profit from the original having been
    // brought up to date by a read.
    ExpectVec(copy->GetComponent<RectTransform>()->anchoredPosition(), {30, 50}, "clone");
    ExpectVec(rt->anchoredPosition(), {30, 50}, "original");
}

}  // namespace

TEST_F(RectTransformTest, AnchoringRules) {
    // Parent: 400 x 200 with a centred pivot, so its local rectangle is (-200, -100) to (200, 100).
    struct Case {
        const char* name;
        // The settings, applied in the loop below; the next line holds the size and local position
        // they must give.
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vector2 size, localPosition;
    };
    // For the stretched top edge, the width is 400 - 40 = 360 and the height 30, as the anchors
    // have no height between them. The pivot hangs from the middle of the edge at (0, 100), and
    // the offset of -5 brings it to (0, 95).
    const Case cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {100, 50}, {0, 0}},
        {"centre moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -20}, {100, 50}, {100, 50}, {30, -20}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {400, 200}, {0, 0}},
        {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {380, 160}, {0, 0}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}, {50, 60}, {-190, -80}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {50, 60}, {50, 60}, {190, 80}},
        {"top edge stretched", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {-40, 30}, {360, 30}, {0, 95}},
        {"left edge stretched", {0, 0}, {0, 1}, {0, 0.5f}, {12, 0}, {80, 0}, {80, 200}, {-188, 0}},
        {"top-left pivot at centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {100, 50}, {0, 0}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Child();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);
        ExpectVec(rt->rect().size(), c.size, c.name);
        ExpectVec(Vector2(rt->transform()->localPosition()), c.localPosition, c.name);
        // The rectangle is measured from the pivot, so its lower corner is minus the pivot's share
        // of the size: a pivot of (0, 1) and a size of 100 x 50 give (0, -50).
        ExpectVec(rt->rect().min(), -c.pivot * c.size, std::string(c.name) + " rect origin");
    }
}

TEST_F(RectTransformTest, OffsetsMoveTheEdges) {
    RectTransform* rt = Child();
    rt->Stretch();
    // Offsets are distances of the corners from their anchors: the lower corner goes to (-200 +
    // 10, -100 + 20) and the upper one to (200 - 30, 100 - 40), which leaves 360 x 140.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectVec(rt->rect().size(), {360, 140}, "size");
    ExpectVec(rt->offsetMin(), {10, 20}, "offsetMin");
    ExpectVec(rt->offsetMax(), {-30, -40}, "offsetMax");
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    ExpectVec(Vector2(corners[0]), {-190, -80}, "bottom-left");
    ExpectVec(Vector2(corners[2]), {170, 60}, "top-right");

    // A progress fill: the right edge pulled in by the full width leaves nothing.
    RectTransform* fill = Child();
    fill->Stretch();
    fill->SetOffsetMax({-parent->rect().width, 0});
    EXPECT_NEAR(fill->rect().width, 0.0f, 1e-4f);
    EXPECT_NEAR(fill->offsetMax().x, -400.0f, 1e-4f);
    // 400 - 100 leaves 300. The height stays at the parent's 200 because only the right edge is
    // pulled in.
    fill->SetOffsetMax({-100, 0});
    EXPECT_NEAR(fill->rect().width, 300.0f, 1e-4f);
    EXPECT_NEAR(fill->rect().height, 200.0f, 1e-4f);
}

TEST_F(RectTransformTest, ChildrenFollowAParentResize) {
    RectTransform* stretched = Child();
    stretched->Stretch();
    RectTransform* corner = Child();
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    corner->SetSizeDelta({50, 50});
    corner->SetAnchoredPosition({-10, -10});

    // No layout pass follows: the children's sizes and positions must be right as soon as they are
    // read.
    parent->SetSizeDelta({800, 300});
    EXPECT_NEAR(stretched->width(), 800.0f, 1e-4f);
    EXPECT_NEAR(stretched->height(), 300.0f, 1e-4f);
    // The parent's corner is now at (400, 150), and with the pivot in the child's own corner the
    // offset of -10 leads to (390, 140).
    ExpectVec(Vector2(corner->transform()->localPosition()), {390, 140}, "corner stays 10 from the corner");
    EXPECT_NEAR(corner->width(), 50.0f, 1e-4f);
}

TEST_F(RectTransformTest, TransformMovesAreTakenOverAndSurviveLayout) {
    RectTransform* rt = Child();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetAnchoredPosition({10, 10});
    rt->transform()->SetLocalPosition({-100, -50, -300});  // moved directly, with a depth
    // The anchor is the parent's lower left corner at (-200, -100), so a local position of (-100,
    // -50) is (100, 50) away from it.
    ExpectVec(rt->anchoredPosition(), {100, 50}, "taken over");
    EXPECT_FLOAT_EQ(rt->anchoredPosition3D().z, -300.0f);
    // The width grows by 200 around a centred pivot, which takes the anchor to x -300. The offset
    // of 100 is kept, so the child lands at -200, and its depth is left alone.
    parent->SetSizeDelta({600, 200});  // the anchor moves 100 to the left
    ExpectVec(Vector2(rt->transform()->localPosition()), {-200, -50}, "re-anchored");
    EXPECT_FLOAT_EQ(rt->transform()->localPosition().z, -300.0f);

    rt->SetAnchoredPosition3D({1, 2, 3});
    EXPECT_EQ(rt->anchoredPosition3D(), Vector3(1, 2, 3));
}

TEST_F(RectTransformTest, ClonesKeepTheirPlacement) {
    // The template has no parent, so its stretched width only gets a real value once the copy is
    // under `parent`.
    GameObject* tpl = engine.CreateTemplate("tpl");
    auto* rt = tpl->AddComponent<RectTransform>();
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetSizeDelta({-20, 80});
    rt->SetAnchoredPosition({0, -40});
    GameObject* copy = engine.Instantiate(tpl, parent->transform());
    auto* crt = copy->GetComponent<RectTransform>();
    EXPECT_EQ(crt->anchorMin(), Vector2(0, 1));
    // 400 - 20 across, and 80 high because both anchors are on the top edge.
    ExpectVec(crt->rect().size(), {380, 80}, "clone size");
    // The anchors are at y 100 and the pivot is in the middle, so -40 puts it at 60.
    ExpectVec(Vector2(copy->transform()->localPosition()), {0, 60}, "clone position");
}

// The interface walk skips the placement of a rectangle whose version stands still under the
// same parent rectangle, and whose Transform kept the x/y it was given.
TEST_F(RectTransformTest, EveryChangeOfThePlacementMovesItsVersion) {
    RectTransform* rt = Child();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({-20, -20});
    rt->SetAnchoredPosition({5, 5});
    using Axis = RectTransform::Axis;
    using Edge = RectTransform::Edge;
    using V = Vector2;
    auto moveAndRead = [&] {
        // The move alone is not what the case expects to count: the read after it takes the move
        // over as the new position, and the version moves then.
        rt->transform()->SetLocalPosition({7, 8, 0});
        (void)rt->anchoredPosition();
    };
    // A parent rectangle given as x, y, width and height: 200 wider than the real parent and still
    // centred.
    const Rect resized{-300, -100, 600, 200};
    struct Case {
        const char* what;
        // Whether the version must differ after the change. A setter given the value it already
        // has must leave it alone, or the walk would place the rectangle again for nothing.
        bool moves;
        std::function<void()> change;
    };
    // One rectangle goes through all the cases, so the order matters: each "same" case repeats the
    // values set just before it.
    std::vector<Case> cases = {
        {"anchors", true, [&] { rt->SetAnchors(V(0, 0.5f), V(1, 1)); }},
        {"the same anchors", false, [&] { rt->SetAnchors(V(0, 0.5f), V(1, 1)); }},
        {"lower anchor", true, [&] { rt->SetAnchorMin(V(0.1f, 0.5f)); }},
        {"upper anchor", true, [&] { rt->SetAnchorMax(V(0.9f, 1)); }},
        {"pivot", true, [&] { rt->SetPivot(V(0, 0)); }},
        {"the same pivot", false, [&] { rt->SetPivot(V(0, 0)); }},
        {"position", true, [&] { rt->SetAnchoredPosition(V(6, 5)); }},
        {"the same position", false, [&] { rt->SetAnchoredPosition(V(6, 5)); }},
        {"size", true, [&] { rt->SetSizeDelta(V(-30, -20)); }},
        {"the same size", false, [&] { rt->SetSizeDelta(V(-30, -20)); }},
        {"lower offset", true, [&] { rt->SetOffsetMin(V(1, 2)); }},
        {"upper offset", true, [&] { rt->SetOffsetMax(V(-1, -2)); }},
        {"size along an axis", true, [&] { rt->SetSizeWithCurrentAnchors(Axis::Horizontal, 50); }},
        {"inset from an edge", true, [&] { rt->SetInsetAndSizeFromParentEdge(Edge::Top, 4, 30); }},
        {"the same inset", false, [&] { rt->SetInsetAndSizeFromParentEdge(Edge::Top, 4, 30); }},
        {"stretched", true, [&] { rt->Stretch(); }},
        {"a move on the Transform, once read", true, moveAndRead},
        {"synced where it is", false, [&] { rt->SyncTransform(); }},
        {"synced in a resized parent", true, [&] { rt->SyncTransform(resized); }},
        {"sized as a root", true, [&] { rt->SetRootRect(V(1080, 1920)); }},
    };
    for (auto& c : cases) {
        const uint64_t before = rt->placementVersion();
        c.change();
        // Only a difference is asked for, not by how much the version moves, so a change may count
        // more than once.
        EXPECT_EQ(rt->placementVersion() != before, c.moves) << c.what;
    }
}

// The flag tells whether the Transform still has the x/y that the rectangle last wrote to it.
TEST_F(RectTransformTest, ATransformMovedDirectlyIsNoLongerHeld) {
    RectTransform* rt = Child();
    rt->SetAnchoredPosition({10, 10});
    EXPECT_TRUE(rt->transformHeld());
    rt->transform()->SetLocalPosition({10, 10, -5});  // depth only: x/y as written
    EXPECT_TRUE(rt->transformHeld());
    rt->transform()->SetLocalPosition({11, 10, -5});
    EXPECT_FALSE(rt->transformHeld());
    // Takes the moved x of 11 over as the new position; it does not put the old 10 back.
    rt->SyncTransform();
    EXPECT_TRUE(rt->transformHeld()) << "taken over and written again";
    ExpectVec(rt->anchoredPosition(), {11, 10}, "the move became the position");
}

// A rect transform has no per-frame callbacks and learns its casts once, as a class declared
// with ENG_COMPONENT does: the frame's lists leave it out, and a cast answers as dynamic_cast.
TEST_F(RectTransformTest, TakesNoFrameCallbacksAndCastsAsDynamicCastDoes) {
    const std::type_info* owner = nullptr;
    EXPECT_EQ(parent->FrameCallbacks(owner), 0u);
    // Must stop the test here if it fails, because the next line dereferences the pointer.
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(*owner == typeid(RectTransform));
    // Two different objects of the same class, so an answer learned from one must also hold for
    // the other and still return each object's own pointer.
    Component* rects[] = {parent, Child()};
    Component* canvas = engine.CreateObject("canvas")->AddComponent<Canvas>();
    for (int pass = 0; pass < 2; ++pass) {  // the second pass is answered from the table
        for (Component* c : rects) {
            EXPECT_EQ(ComponentCast<RectTransform>(c), dynamic_cast<RectTransform*>(c));
            EXPECT_EQ(ComponentCast<Canvas>(c), nullptr);
            EXPECT_EQ(ComponentCast<Component>(c), c);
        }
        // The opposite direction: an answer kept for rect transforms must not be given for a
        // component of another class.
        EXPECT_EQ(ComponentCast<RectTransform>(canvas), nullptr);
    }
}
