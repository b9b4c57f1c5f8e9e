/*
 * Checks how a world point becomes an anchored position on a canvas, how a follower component
 * repeats that after each frame, and how the canvas above or below an object is found. The main
 * camera turns the point into a viewport position from 0 to 1, which is scaled to the canvas and
 * measured from its centre. With a canvas of 1080 x 1920, the edges lie at 540 and 960 from the
 * centre.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "game/nubo/UI.h"
#include "game/nubo/WorldToCanvasRect.h"
#include "tests/engine_ui/UiTestFixture.h"

using namespace eng;
using Nubo::UI::UI;

namespace {

// A 1080 x 1920 canvas and a main camera at the origin looking along +z.
class WorldToCanvasTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* camObj = engine.CreateObject("Main Camera");
        // WorldToCanvas is given no camera, so the scene needs one marked as the main camera.
        camObj->tag = "MainCamera";
        cam = camObj->AddComponent<Camera>();
        canvas = UIBuilder::CreateCanvas("Canvas");
        // Half of this size, 50 and 30, is the margin that clamping keeps from the canvas edges.
        label = UIBuilder::CreateRect("Label", canvas->transform(), {100, 60});
    }
    Camera* cam = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* label = nullptr;
};

}  // namespace

TEST_F(WorldToCanvasTest, PlacesOverTheViewportPosition) {
    RectTransform* c = canvas->rectTransform();
    EXPECT_EQ(UI::WorldToCanvas(label, Vector3(0, 0, 10), c), Vector2(0, 0)) << "centre of the view";

    // Viewport x 1 gives (1 - 0.5) * 1080 = 540, and y 0.5 gives 0.
    Vector3 rightEdge = cam->ViewportToWorldPoint({1.0f, 0.5f, 10.0f});
    Vector2 p = UI::WorldToCanvas(label, rightEdge, c);
    EXPECT_NEAR(p.x, 540.0f, 1e-2f);
    EXPECT_NEAR(p.y, 0.0f, 1e-2f);
    Vector2 clamped = UI::WorldToCanvas(label, rightEdge, c, true);
    EXPECT_NEAR(clamped.x, 540.0f - 50.0f, 1e-2f) << "a 100-wide element stays inside";

    // Outside on both axes: unclamped this would be (-0.5 - 0.5) * 1080 = -1080 and (-0.25 - 0.5)
    // * 1920 = -1440, so both lower bounds apply.
    Vector3 lowerLeft = cam->ViewportToWorldPoint({-0.5f, -0.25f, 10.0f});
    Vector2 q = UI::WorldToCanvas(label, lowerLeft, c, true);
    EXPECT_NEAR(q.x, -540.0f + 50.0f, 1e-2f);
    EXPECT_NEAR(q.y, -960.0f + 30.0f, 1e-2f);

    // The transform form uses the object's world position.
    GameObject* boat = engine.CreateObject("Boat");
    // Gives (0.75 - 0.5) * 1080 = 270 and (0.25 - 0.5) * 1920 = -480; the depth of 20 does not
    // change them.
    boat->transform()->SetPosition(cam->ViewportToWorldPoint({0.75f, 0.25f, 20.0f}));
    Vector2 b = UI::WorldToCanvas(label, boat->transform(), c);
    EXPECT_NEAR(b.x, 270.0f, 1e-2f);
    EXPECT_NEAR(b.y, -480.0f, 1e-2f);
}

TEST_F(WorldToCanvasTest, ClampOfAnElementWiderThanTheCanvasDoesNotFail) {
    // Half the width is 1000, so the lower bound, -540 + 1000 = 460, lies above the upper one, 540
    // - 1000 = -460. The bounds cross, and the lower one must win.
    label->SetSizeDelta({2000, 60});
    Vector2 p = UI::WorldToCanvas(label, Vector3(0, 0, 10), canvas->rectTransform(), true);
    EXPECT_NEAR(p.x, 1000.0f - 540.0f, 1e-2f) << "ends at the lower bound";
}

TEST_F(WorldToCanvasTest, FollowerRefreshesAfterTheFrame) {
    auto* follow = label->gameObject()->AddComponent<WorldToCanvasRect>();
    GameObject* boat = engine.CreateObject("Boat");
    boat->transform()->SetPosition(cam->ViewportToWorldPoint({0.75f, 0.5f, 10.0f}));
    follow->transformTarget = boat->transform();
    follow->Refresh();
    EXPECT_EQ(follow->canvasRect.get(), canvas->rectTransform()) << "found on the first refresh";
    EXPECT_EQ(follow->rect.get(), label);
    EXPECT_NEAR(label->anchoredPosition().x, 270.0f, 1e-2f);
    EXPECT_EQ(follow->vectorTarget, boat->transform()->position());

    // Now x is central and y gives (0.75 - 0.5) * 1920 = 480, this time without a call to Refresh.
    boat->transform()->SetPosition(cam->ViewportToWorldPoint({0.5f, 0.75f, 10.0f}));
    Frame();  // every frame after the updates
    EXPECT_NEAR(label->anchoredPosition().x, 0.0f, 1e-2f);
    EXPECT_NEAR(label->anchoredPosition().y, 480.0f, 1e-2f);

    // Following a point: whatever was written last counts, the object is ignored.
    follow->followType = WorldToCanvasRect::FollowType::Vector3;
    follow->vectorTarget = cam->ViewportToWorldPoint({0.25f, 0.5f, 10.0f});
    Frame();
    EXPECT_NEAR(label->anchoredPosition().x, -270.0f, 1e-2f);
    follow->vectorTarget = cam->ViewportToWorldPoint({0.5f, 0.5f, 10.0f});
    Frame();
    EXPECT_NEAR(label->anchoredPosition().x, 0.0f, 1e-2f);
    // The object has not moved from its earlier place, so a different vectorTarget shows that the
    // frames did not overwrite it with the object's position.
    EXPECT_NE(follow->vectorTarget, boat->transform()->position());
}

TEST_F(WorldToCanvasTest, ParentCanvasIsFoundFromTheRootDown) {
    EXPECT_EQ(UI::GetParentCanvas(label->transform()), canvas);
    EXPECT_EQ(UI::GetParentCanvas(canvas->transform()), canvas);
    EXPECT_EQ(UI::GetParentCanvas(nullptr), nullptr);
    GameObject* loose = engine.CreateObject("Loose");
    // No canvas anywhere in the hierarchy gives null, as a null transform does.
    EXPECT_EQ(UI::GetParentCanvas(loose->transform()), nullptr);
    // A canvas further down the same hierarchy is found from any member.
    GameObject* holder = engine.CreateObject("Holder");
    GameObject* child = engine.CreateObject("Child", holder->transform());
    Canvas* inner = UIBuilder::CreateCanvas("Inner", 0, child->transform());
    // The canvas sits two levels below holder, so looking only at its parents would miss it.
    EXPECT_EQ(UI::GetParentCanvas(holder->transform()), inner);
    inner->SetEnabled(false);
    EXPECT_EQ(UI::GetParentCanvas(holder->transform()), nullptr) << "active components only";
}

// Without an active camera the label's current position comes back, so a caller that assigns the
// result moves nothing.
TEST_F(WorldToCanvasTest, NoCameraLeavesTheElementWhereItIs) {
    cam->gameObject()->SetActive(false);
    label->SetAnchoredPosition({12, 34});
    Log::StartCapture();
    EXPECT_EQ(UI::WorldToCanvas(label, Vector3(0, 0, 10), canvas->rectTransform()), Vector2(12, 34));
    Log::StopCapture();
}
