// The race camera: framings by game state, the ratchet that keeps it from backing up far, the
// sinking hold, lock points, the boost zoom and the culling matrix.
#include <gtest/gtest.h>

#include "MiniWorld.h"
#include "engine/input/Screen.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include <glm/gtc/matrix_transform.hpp>

using eng::Vector3;
using worldtest::MiniWorld;

namespace {

class CameraTest : public MiniWorld {
protected:
    // The lens and the three effect objects are added while the scene is still inactive, so the
    // camera finds them when Begin starts it.
    void SetUp() override {
        MiniWorld::SetUp();
        lens = camera->gameObject()->AddComponent<eng::Camera>();
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* fx = engine->CreateObject("Boost" + std::to_string(i + 1), camera->transform());
            (i == 0 ? camera->boostEffect1 : i == 1 ? camera->boostEffect2 : camera->boostEffect3) = fx->transform();
        }
    }
    void TearDown() override {
        // The screen size is global and one test changes it, so the portrait shape is put back for
        // the tests that follow.
        eng::Screen::SetSize(1080, 1920);
        MiniWorld::TearDown();
    }
    // Levels count from 1, so level must be 1, 2 or 3; level 1 reads boostEffect1.
    bool On(int level) const {
        const eng::Ref<eng::Transform>* fx[] = {&camera->boostEffect1, &camera->boostEffect2, &camera->boostEffect3};
        return (*fx[level - 1])->gameObject()->activeSelf();
    }
    // Where the camera settles for a look point and framing.
    static Vector3 Settled(const Vector3& look, float dist) {
        // Turns a step straight back by the fixed view angles, so the camera ends exactly dist
        // away from the look point, whatever the angles are.
        return look + eng::Euler(22.0f, -6.0f, -2.0f) * Vector3(0.0f, 0.0f, -dist);
    }
    eng::Camera* lens = nullptr;
};

// Compares axis by axis, so the tolerance bounds each component and not the distance between the
// points.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, StartsShiftedByTheScreenShape) {
    struct Case {
        int w, h;
        float down, forward;
    };
    // The shifts are 1.75 and 3.5 times the difference between width/height and 9/16. For 3:4 that
    // is 0.75 - 0.5625 = 0.1875, giving 0.328125 down and 0.65625 forward; a screen narrower than
    // 9:16 gets negative shifts, up and back.
    for (Case c : {Case{9, 16, 0.0f, 0.0f}, Case{3, 4, 0.328125f, 0.65625f}, Case{9, 21, -0.234375f, -0.46875f}}) {
        SCOPED_TRACE(std::to_string(c.w) + ":" + std::to_string(c.h));
        // Each row needs a fresh camera, as the shift is made at its start. TearDown also resets
        // the screen size, so the size is set after SetUp and before Begin.
        TearDown();
        SetUp();
        eng::Screen::SetSize(c.w * 100, c.h * 100);
        eng::Quaternion placed = eng::Euler(22.0f, -6.0f, -2.0f);
        camera->transform()->SetPositionAndRotation(Vector3(1.0f, 5.0f, -8.0f), placed);
        Begin();
        Vector3 expected = Vector3(1.0f, 5.0f, -8.0f) + placed * Vector3(0.0f, -c.down, c.forward);
        ExpectNear(camera->transform()->position(), expected, 1e-4f);
    }
}

TEST_F(CameraTest, FramingFollowsTheGameState) {
    struct Case {
        GameState state;
        GameOverType over;
        Vector3 offset;
        float distance, speed;
    };
    // The won race is the only row that moves in to distance 6, and the collected-coins row the
    // only one that slows to speed 4.
    for (Case c : {Case{GameState::MainMenu, GameOverType::None, {0.1f, 0.6f, 0}, 10, 18},
                   Case{GameState::Gameplay, GameOverType::None, {0.8f, 2, 0}, 10, 18},
                   Case{GameState::GameOver, GameOverType::WinRace, {0, 0, 0}, 6, 18},
                   Case{GameState::GameOver, GameOverType::LoseRace, {0.7f, 2, 0}, 10, 18},
                   Case{GameState::GameOverCoinsCollected, GameOverType::Crash, {0.7f, 2, 0}, 10, 4}}) {
        // Names the failing row by one number, the state times ten plus the outcome.
        SCOPED_TRACE(static_cast<int>(c.state) * 10 + static_cast<int>(c.over));
        TearDown();
        SetUp();
        logic->gameState = c.state;
        logic->gameOverType = c.over;
        PlayerAt(40.0f);
        Begin(true);
        Frames(1200);  // 20 s: every easing has settled
        EXPECT_FLOAT_EQ(camera->targetSpeed, c.speed);
        ExpectNear(camera->offsetTarget, c.offset);
        EXPECT_FLOAT_EQ(camera->targetDistance, c.distance);
        ExpectNear(camera->transform()->position(), Settled(player->transform()->position() + c.offset, c.distance));
        EXPECT_LT(eng::Angle(camera->transform()->rotation(), eng::Euler(22.0f, -6.0f, -2.0f)), 0.01f);
    }
}

TEST_F(CameraTest, ABoatSentBackIsFollowedOnlyTwelveBehindTheFurthestPoint) {
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "race");
        TearDown();
        SetUp();
        // Has to follow SetUp, which marks the tutorial as completed.
        Var::tutorialCompleted = !tutorial;
        logic->gameState = GameState::Gameplay;
        PlayerAt(100.0f);
        Begin(true);
        Frames(1200);
        // The limit is measured from the camera and not from the boat. With the boat at 100 the
        // camera settles near 90.8, so the limit is about 78.8 and a boat sent back to 70 lies
        // behind it. In the tutorial no such limit holds and the look point returns to 70.
        float furthest = camera->transform()->position().z;
        PlayerAt(70.0f);
        Frames(1200);
        if (tutorial) {
            EXPECT_FLOAT_EQ(camera->target.z, 70.0f);
        } else {
            EXPECT_NEAR(camera->maxBackPoint, furthest - 12.0f, 1e-3f);
            EXPECT_FLOAT_EQ(camera->target.z, camera->maxBackPoint);
        }
    }
}

TEST_F(CameraTest, HoldsOverASinkingBoatAndNeverGoesUnderWater) {
    logic->gameState = GameState::Gameplay;
    PlayerAt(20.0f);
    Begin(true);
    Frames(10);
    // Below the water but not yet marked as sinking: the look point's height is held at 0 while
    // its z still follows the boat to 25.
    player->transform()->SetPosition({0.0f, -3.0f, 25.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(camera->target.y, 0.0f);
    EXPECT_FLOAT_EQ(camera->target.z, 25.0f);
    // From here the look point must stay at 25 although the boat moves on to 28.
    player->crashType = Pawn::CrashType::Sinking;
    player->transform()->SetPosition({0.0f, -3.0f, 28.0f});
    Frames(10);
    EXPECT_FLOAT_EQ(camera->target.z, 25.0f);
}

TEST_F(CameraTest, LockPointsStopTheLookPoint) {
    logic->gameState = GameState::Gameplay;
    PlayerAt(100.0f);
    Begin(true);
    // The boat at 100 is past both points, and the look point stops at the nearer one, 60.
    // Removing that one must leave the other in force, so the look point moves on to 80 and not to
    // the boat.
    camera->AddLockPoint(80.0f);
    camera->AddLockPoint(60.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(camera->target.z, 60.0f);
    camera->RemoveLockPoint(60.0f);
    camera->RemoveLockPoint(33.0f);  // not there: nothing changes
    Frames(2);
    EXPECT_FLOAT_EQ(camera->target.z, 80.0f);
}

TEST_F(CameraTest, ASecondBoostReplacesTheZoomAndTheFirstTimerEndsTheEffect) {
    Begin(true);
    // Kept for the last check, which needs the value from before any zoom.
    const float fov = camera->defaultFov;
    EXPECT_FLOAT_EQ(fov, lens->fieldOfView);
    EXPECT_FALSE(On(1) || On(2) || On(3));
    camera->BoostParticles(2);
    EXPECT_TRUE(On(2));
    Frames(30);  // 0.5 s
    float widened = lens->fieldOfView;
    EXPECT_GT(widened, fov);
    camera->BoostParticles(1);
    EXPECT_TRUE(On(1));
    EXPECT_FALSE(On(2));
    Frames(1);
    EXPECT_GE(lens->fieldOfView, widened);  // the new zoom starts where the old one was
    // 30 + 1 + 31 frames make 62, just over 1 s after the first boost but only about 0.53 s after
    // the second. The effect is off all the same, because the first boost's timer ends whichever
    // effect is showing.
    Frames(31);                             // 1 s after the first boost
    EXPECT_FALSE(On(1) || On(2) || On(3));
    Frames(240);
    // Compared exactly, so the zoom has to finish on the stored default and leave no remainder
    // from its easing.
    EXPECT_EQ(lens->fieldOfView, fov);
}

TEST_F(CameraTest, CullsWithAHugeBoxUntilSwitchedOff) {
    Begin(true);
    // No frame runs after this, so the follow step cannot change the pose before OnPreCull is
    // called by hand.
    camera->transform()->SetPositionAndRotation(Vector3(3.0f, 4.0f, 50.0f), eng::Euler(20.0f, 10.0f, 0.0f));
    camera->OnPreCull();
    ASSERT_TRUE(lens->hasCustomCullingMatrix());
    // Applied from right to left: into camera space, then a shift by half the depth, then the
    // orthographic box. The shift puts the camera in the middle of the box, so it reaches nearly
    // 50000 units both ahead and behind.
    eng::Matrix4x4 expected = glm::ortho(-99999.0f, 99999.0f, -99999.0f, 99999.0f, 0.001f, 99999.0f) *
                              glm::translate(eng::Matrix4x4(1.0f), Vector3(0.0f, 0.0f, -99999.0f / 2.0f)) *
                              lens->worldToCameraMatrix();
    eng::Matrix4x4 got = lens->cullingMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], expected[c][r], 1e-6f);
    // A point 2000 behind the camera is still inside the culling box.
    eng::Vector4 p =
        got * eng::Vector4(camera->transform()->position() - camera->transform()->forward() * 2000.0f, 1.0f);
    EXPECT_LE(std::abs(p.z / p.w), 1.0f);
    // Switching the object off must take the matrix away from the lens, which would otherwise go
    // on culling with the last pose.
    camera->gameObject()->SetActive(false);
    EXPECT_FALSE(lens->hasCustomCullingMatrix());
}

}  // namespace
