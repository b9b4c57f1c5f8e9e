/*
 * Checks how the player's boat floats, drives, steers, takes off and wears its crown, on a loaded
 * scene with the boat placed by hand. Some tests call FixedUpdate directly, which shows the boat's
 * own corrections before the physics moves anything; others run Steps, so that forces and input
 * act over steps of 0.02 s. A direct call skips the engine's step, so a test that probes a freshly
 * placed collider syncs the physics first.
 */
#include <cmath>

#include "RaceFixture.h"
#include "engine/core/Time.h"
#include "engine/math/LayerMask.h"
#include "game/boats/RewardObject.h"
#include "game/ui/Tutorial.h"
#include "support/CaseName.h"

namespace {

class BoatMovement : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load();
    }
};

TEST_F(BoatMovement, FloatsAtWaterPlusRadiusAndASinkingBoatIsNotLifted) {
    const float r = player->capsuleRadius();
    const float water = WaterAt(0.0f, 20.0f);
    // The boat starts 0.3 below its floating height, and one call must set it back exactly, with
    // no physics step in between.
    Place({0.0f, water + r - 0.3f, 20.0f});
    player->FixedUpdate();
    EXPECT_FLOAT_EQ(player->transform()->position().y, water + r);

    // falling fast: lifted, and the fall is stopped
    Place({0.0f, water + r - 0.1f, 20.0f}, {0.0f, -12.0f, 0.0f});
    player->FixedUpdate();
    EXPECT_FLOAT_EQ(rb->velocity().y, 0.0f);

    player->crashed = true;
    player->crashType = Pawn::CrashType::Sinking;
    Place({0.0f, water + r - 0.3f, 20.0f});
    player->FixedUpdate();
    EXPECT_FLOAT_EQ(player->transform()->position().y, water + r - 0.3f);
}

TEST_F(BoatMovement, ForwardForceGrowsFromCruiseOverOneLevelLength) {
    ASSERT_GT(Var::levelCompleteDistance, 0.0);
    player->speed = 6.0f;
    player->perfectBoost = 0.0f;
    // With boostCancelDistance at the boat's own z the distance bonus is zero, leaving 36; one
    // levelCompleteDistance further on the force is 51, so the bonus has grown by 15.
    player->boostCancelDistance = player->transform()->position().z;
    EXPECT_FLOAT_EQ(player->GetForceSpeed(), 36.0f);
    Place({0.0f, 0.5f, player->boostCancelDistance + static_cast<float>(Var::levelCompleteDistance)});
    EXPECT_FLOAT_EQ(player->GetForceSpeed(), 51.0f);

    // the force is added once per step, scaled by the step: a resting boat gains 36 x step / mass x step
    Place({0.0f, WaterAt(0.0f, 20.0f) + player->capsuleRadius(), 20.0f});
    // The boat sits at z 20, so this keeps the bonus at zero and the force at 36: the expected
    // gain is 36 x 0.02 x 0.02 = 0.0144, divided by the mass.
    player->boostCancelDistance = 20.0f;
    player->normalSpeed = 6.0f;  // the cruising target, so the speed stays where it is
    Steps(1);
    ASSERT_TRUE(player->backGrounded);
    EXPECT_NEAR(rb->velocity().z, 36.0f * kStep * kStep / rb->mass, 1e-3f);
}

struct ProbeCase {
    const char* name;
    bool upsideDown;
    bool expected;  // both ends grounded
};
TESTSUPPORT_PRINT_CASE_NAME(ProbeCase)
class Probes : public BoatMovement, public ::testing::WithParamInterface<ProbeCase> {};

// Ground a hand's breadth above the deck is where an upside-down boat's probes point.
TEST_P(Probes, OnlyAnUprightBoatHasItsEndsOnTheGround) {
    const ProbeCase& c = GetParam();
    const float y = WaterAt(0.0f, 20.0f) + player->capsuleRadius();
    Place({0.0f, y, 20.0f});
    if (c.upsideDown) rb->SetRotation(eng::Euler(0.0f, 0.0f, 180.0f));
    Box("trackTop", eng::LayerMask::NameToLayer("Ground"), {0.0f, y + 0.6f, 20.0f}, {3.0f, 0.2f, 6.0f});
    // The box and the pose were set by hand and no step has run since, so without this the probes
    // could look at the old positions. The slab spans y + 0.5 to y + 0.7.
    eng::Physics::SyncTransforms();
    // Naming Pawn runs the base class's step alone, without what PlayerControl adds to it.
    player->Pawn::FixedUpdate();
    EXPECT_EQ(player->backGrounded, c.expected);
    EXPECT_EQ(player->frontGrounded, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Poses, Probes,
                         ::testing::Values(ProbeCase{"Upright", false, true}, ProbeCase{"UpsideDown", true, false}),
                         testsupport::CaseName());

TEST_F(BoatMovement, SteeringNeverTurnsBeyondSixtyDegrees) {
    Start();
    Place({0.0f, WaterAt(0.0f, 20.0f) + player->capsuleRadius(), 20.0f});
    input->PressKey(eng::KeyCode::UpArrow);
    input->SetAxis("Horizontal", 1.0f);
    Steps(3);
    float before = player->direction;
    Steps(1);
    EXPECT_NEAR(player->direction - before, 256.0f * kStep, 1e-3f) << "a full axis turns 5.12 degrees a step";
    // At 5.12 degrees a step, 60 is reached in about 12 steps, so the boat presses against the
    // limit for most of these 40.
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        ASSERT_LE(player->yaw, 60.0f);
    }
    EXPECT_NEAR(player->yaw, 60.0f, 0.01f);
    // the boat's own step holds the heading in bounds before it drives
    player->direction = -500.0f;
    player->Pawn::FixedUpdate();
    EXPECT_FLOAT_EQ(player->direction, -60.0f);
}

struct TakeOffCase {
    const char* name;
    float vy;
    bool canFlip;
};
TESTSUPPORT_PRINT_CASE_NAME(TakeOffCase)
class TakeOff : public BoatMovement, public ::testing::WithParamInterface<TakeOffCase> {};

TEST_P(TakeOff, OnlyAFastRiseLetsTheBoatRoll) {
    Start();
    float water = WaterAt(0.0f, 30.0f);
    Place({0.0f, water + player->capsuleHeight() + 0.5f, 30.0f}, {0.0f, GetParam().vy, 15.0f});
    rb->SetAngularVelocity({-2.0f, 0.0f, 0.0f});
    player->FixedUpdate();
    ASSERT_TRUE(player->inAir);
    EXPECT_EQ(player->canFlip, GetParam().canFlip);
    // At a rise of 3 the spin given above is wiped, while at 3.5 the boat may roll; the jump is
    // counted in both cases.
    if (!GetParam().canFlip) {
        EXPECT_EQ(rb->angularVelocity(), eng::Vector3(0.0f));
    }
    EXPECT_EQ(Var::jumps, 1);
}
INSTANTIATE_TEST_SUITE_P(Speeds, TakeOff,
                         ::testing::Values(TakeOffCase{"RisingAt3", 3.0f, false},
                                           TakeOffCase{"RisingAt3_5", 3.5f, true}),
                         testsupport::CaseName());

TEST_F(BoatMovement, CrownComesWithFirstPlaceAndGoesOnlyDuringTheRace) {
    ASSERT_TRUE(player->rewardObject) << "a normal level gives every boat a crown";
    RewardObject* crown = player->rewardObject.get();
    EXPECT_FALSE(crown->gameObject()->activeSelf());

    player->SetPosition(1);  // in the menu: nothing shows
    player->SetPosition(3);
    EXPECT_TRUE(crown->firedTriggers.empty());

    logic->gameState = GameState::Gameplay;
    player->SetPosition(1);
    EXPECT_TRUE(crown->gameObject()->activeSelf());
    EXPECT_EQ(Var::crownRecievedTimes, 1);
    // Losing first place fires the trigger at once but leaves the object on: it is still active
    // after 12 frames (0.2 s) and gone after 18 (0.3 s).
    player->SetPosition(2);
    EXPECT_EQ(crown->firedTriggers.back(), "Disable");
    logic->gameState = GameState::MainMenu;  // no ranking over the positions set here
    Frames(12);                              // 0.2 s
    EXPECT_TRUE(crown->gameObject()->activeSelf());
    Frames(6);
    EXPECT_FALSE(crown->gameObject()->activeSelf());
}

}  // namespace
