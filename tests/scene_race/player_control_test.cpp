/*
 * Puts the boat into chosen poses in a running race and checks what the game makes of them: flips
 * and their pay, landing boosts, loop volumes, revival, coin streaks and steering by drag.
 * Airborne() and MidRoll() write the pose and the jump flags by hand, then physics steps let the
 * game's own code count the flip or the landing. Results are read back from the player's fields,
 * the Var totals, the coin pop-up and the camera effects. The pose and flags must be set before
 * stepping, because UntilLanded() returns at once when inAir is false.
 */
#include <algorithm>
#include <cmath>

#include "RaceFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/Text.h"
#include "game/core/Cheats.h"
#include "game/presentation/Audio.h"
#include "game/presentation/EffectParts.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameSound.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"
#include "support/CaseName.h"

namespace {

class PlayerControlTest : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load();
        Start();
    }
    // Up in the air over flat water, upright, after `flips` rolls of this jump.
    void Airborne(int flips, const eng::Quaternion& rotation = eng::IdentityQuat()) {
        // Two units up and already sinking at 3, so the boat comes down within the 200 steps
        // UntilLanded() allows.
        Place({0.0f, WaterAt(0.0f, 40.0f) + 2.0f, 40.0f}, {0.0f, -3.0f, 10.0f});
        rb->SetRotation(rotation);
        player->inAir = true;
        player->canFlip = true;
        player->flipCount = flips;
    }
    // Half-way through a roll (the nose has been up), now pitched nose-down by `pitch` degrees.
    void MidRoll(float pitch) {
        // Airborne() overwrites flipCount, so the count is read first and handed back. That lets a
        // test call MidRoll() twice in one jump and reach flip two.
        const int flips = player->flipCount;
        Airborne(flips, eng::Euler(pitch, 0.0f, 0.0f));
        // Raised from 2 to 6 above the water, so that the step which should count the flip does
        // not end in a landing.
        rb->SetPosition({0.0f, WaterAt(0.0f, 40.0f) + 6.0f, 40.0f});
        // Stands for the first half of the roll. Without it a nose-down boat has no roll to
        // complete, and a counted flip clears it again.
        player->completingFlip = true;
    }
    // What the coin pop-up over the boat says ("+N"); 0 when none is up.
    int PopUpValue() const {
        auto* screen = dynamic_cast<InGameScreen*>(The::gameUI->inGameScreen.get());
        CoinAddEffect* pop = screen ? screen->currentCoinAddEffect.get() : nullptr;
        eng::Text* t = pop ? pop->text.get() : nullptr;
        // Drops the leading sign: "+12" gives 12. The size check keeps an empty text or a lone
        // sign from std::stoi, which throws when it finds no digits.
        return t && t->text.size() > 1 ? std::stoi(t->text.substr(1)) : 0;
    }
    // Tests compare this pointer before and after a flip to tell a new pop-up from an old one
    // whose text has changed.
    const CoinAddEffect* CurrentPopUp() const {
        auto* screen = dynamic_cast<InGameScreen*>(The::gameUI->inGameScreen.get());
        return screen ? screen->currentCoinAddEffect.get() : nullptr;
    }
    // Gives up after 200 steps so that a boat which never lands fails instead of hanging. The
    // ASSERT leaves only this helper; the calling test carries on.
    void UntilLanded() {
        for (int i = 0; i < 200 && player->inAir; ++i) Steps(1);
        ASSERT_FALSE(player->inAir);
    }
};

TEST_F(PlayerControlTest, HoldingOverTheFirstWaveRollsTheBoatAndEveryFlipPays) {
    Var::coinsPerFlip = 12.5f;  // x earnings 1.0 = 12.5: every flip pays 12
    double before = Var::scoreInRun;
    input->PressKey(eng::KeyCode::UpArrow);
    // Stops on the very step of the first flip, so the checks below see one flip's pay with the
    // boat still in the air.
    for (int i = 0; i < 800 && player->totalFlipCount == 0; ++i) Steps(1);
    ASSERT_EQ(player->totalFlipCount, 1) << "the simple jump is high enough for a roll";
    EXPECT_TRUE(player->inAir);
    EXPECT_EQ(Var::jumps, 1);
    EXPECT_GT(player->transform()->position().z, 80.0f);
    EXPECT_DOUBLE_EQ(Var::scoreInRun, before + 12);
    EXPECT_EQ(Var::coinsFromFlips, 12);
    EXPECT_EQ(Var::totalFlips, 1);
}

// What a flip pays at each earnings level, and what the display shows: the pay so far in
// this jump (pay x flips).
TEST_F(PlayerControlTest, EachFlipPaysTheFlipCoinsTimesTheEarningsMultiplier) {
    // The fraction is dropped for each flip, not for the jump: at level 1 two flips pay 12 + 12 =
    // 24, although 2 x 12.5 is 25. At level 11 the multiplier is 2, so 12.5 becomes exactly 25.
    struct Case {
        int earningLevel;
        int pay;  // 12.5 flip coins x the level's multiplier, whole coins
    } cases[] = {{1, 12}, {5, 17}, {11, 25}};
    Var::coinsPerFlip = 12.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earningLevel);
        Var::earningLevel = c.earningLevel;
        // The run's totals carry over from case to case, so each case checks what was added to
        // them. Only flipCount is set back to zero.
        const double score = Var::scoreInRun;
        const int fromFlips = Var::coinsFromFlips;
        player->flipCount = 0;
        const CoinAddEffect* before = CurrentPopUp();
        MidRoll(40.0f);
        Steps(1);
        ASSERT_EQ(player->flipCount, 1);
        const CoinAddEffect* first = CurrentPopUp();
        ASSERT_TRUE(first && first != before) << "each flip pops up its pay";
        EXPECT_EQ(PopUpValue(), c.pay) << "first flip of the jump";
        MidRoll(40.0f);
        Steps(1);
        ASSERT_EQ(player->flipCount, 2);
        ASSERT_NE(CurrentPopUp(), first);
        EXPECT_EQ(PopUpValue(), 2 * c.pay) << "second flip: what the jump has paid so far";
        EXPECT_DOUBLE_EQ(Var::scoreInRun, score + 2 * c.pay);
        EXPECT_EQ(Var::coinsFromFlips, fromFlips + 2 * c.pay);
    }
}

// A roll is counted once the nose points at least 30 degrees below the horizon (forward.y -0.5).
TEST_F(PlayerControlTest, AFlipCountsOnlyOnceTheNoseIsWellDown) {
    // With the nose down by p degrees, forward.y is -sin(p): 27 gives -0.45 and is not counted, 33
    // gives -0.54 and is. A pitch of -20 is nose-up; at 150 the boat has gone past straight down
    // and is on its back.
    struct Case {
        float pitch;  // degrees nose-down
        bool counted;
    } cases[] = {{-20.0f, false}, {10.0f, false}, {27.0f, false}, {33.0f, true}, {90.0f, true}, {150.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        player->flipCount = 0;
        MidRoll(c.pitch);
        Steps(1);
        EXPECT_EQ(player->flipCount, c.counted ? 1 : 0);
        EXPECT_EQ(player->completingFlip, !c.counted) << "a counted flip waits for the nose to come up again";
    }
}

struct BoostCase {
    const char* name;
    int flips;
    std::vector<float> values;
    float expected;  // x boostMultiplier x 10
};
TESTSUPPORT_PRINT_CASE_NAME(BoostCase)
class LandingBoost : public PlayerControlTest, public ::testing::WithParamInterface<BoostCase> {};

// The boost is checked 1.4 s and 1.6 s after the landing, which brackets its end at 1.5 s. Landing
// also clears flipCount, so the next jump counts from zero. doubleFlips goes up for exactly two
// flips: five leave it at 0.
TEST_P(LandingBoost, UprightLandingAfterFlipsBoostsForTheBoostTime) {
    const BoostCase& c = GetParam();
    logic->perfectBoostValues = c.values;
    Var::boostTime = 1.5f;  // over before the boat reaches the first wave
    Airborne(c.flips);
    UntilLanded();
    EXPECT_FLOAT_EQ(player->perfectBoost, c.expected * PlayerControl::boostMultiplier * 10.0f);
    EXPECT_EQ(player->perfectCount, 1);
    EXPECT_EQ(player->flipCount, 0);
    EXPECT_EQ(Var::doubleFlips, c.flips == 2 ? 1 : 0);
    StepSeconds(Var::boostTime - 0.1f);
    EXPECT_GT(player->perfectBoost, 0.0f);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(player->perfectBoost, 0.0f);
}
// The number of flips is the index into the values: one takes 0.2, two take 0.3. Five is beyond
// the last index, 3, and gets the last entry, 0.4.
INSTANTIATE_TEST_SUITE_P(Flips, LandingBoost,
                         ::testing::Values(BoostCase{"One", 1, {0, 0.2f, 0.3f, 0.4f}, 0.2f},
                                           BoostCase{"Two", 2, {0, 0.2f, 0.3f, 0.4f}, 0.3f},
                                           BoostCase{"FiveTakesTheLastEntry", 5, {0, 0.2f, 0.3f, 0.4f}, 0.4f}),
                         testsupport::CaseName());

TEST_F(PlayerControlTest, TheBoatsLoopsPlayAtTheirOwnVolumesAndTheSwitchMutesThem) {
    Audio::enabled = true;
    input->PressKey(eng::KeyCode::UpArrow);
    StepSeconds(1.0f);
    eng::AudioSource* water = player->waterSource->source();
    eng::AudioSource* hum = player->engineGameSound->source();
    ASSERT_TRUE(water && hum);
    EXPECT_FLOAT_EQ(water->volume, 0.4f) << "the water loop keeps its content volume";
    EXPECT_GT(hum->volume, 0.0f) << "the engine is heard on the throttle";
    // The engine's own volume is capped at 1 before the 0.6 is applied: 1.5 would still give 0.6,
    // and 0.5 gives 0.3.
    EXPECT_FLOAT_EQ(hum->volume, std::min(player->engineVolume, 1.0f) * 0.6f);
    Audio::enabled = false;
    Steps(1);
    EXPECT_FLOAT_EQ(water->volume, 0.0f);
    EXPECT_FLOAT_EQ(hum->volume, 0.0f);
}

TEST_F(PlayerControlTest, ThreeFlipsReachTheTopBoostLevelAndTwoDoNot) {
    GameCamera* camera = The::gameCamera.get();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->boostEffect3 && camera->boostEffect2);
    // The order matters: the landing after three flips must also switch off the effect left on by
    // the landing after two.
    for (int flips : {2, 3}) {
        Airborne(flips);
        UntilLanded();
        EXPECT_EQ(camera->boostEffect3->gameObject()->activeSelf(), flips == 3) << flips;
        EXPECT_EQ(camera->boostEffect2->gameObject()->activeSelf(), flips == 2) << flips;
    }
}

// Turned 180 degrees about the vertical the boat is still upright, so the boost is paid, but
// perfectCount stays at 0. With alwaysPerfect on, the same landing counts. The switch is static,
// so it is turned off again straight after the landing.
TEST_F(PlayerControlTest, NoBoostWithoutFlipsAndABackwardsLandingIsNotPerfect) {
    Airborne(0);
    UntilLanded();
    EXPECT_FLOAT_EQ(player->perfectBoost, 0.0f);

    // facing back along the course: boosted, but not perfect
    Airborne(1, eng::Euler(0.0f, 180.0f, 0.0f));
    UntilLanded();
    EXPECT_GT(player->perfectBoost, 0.0f);
    EXPECT_EQ(player->perfectCount, 0);
    Cheats::alwaysPerfect = true;
    Airborne(1, eng::Euler(0.0f, 180.0f, 0.0f));
    UntilLanded();
    Cheats::alwaysPerfect = false;
    EXPECT_EQ(player->perfectCount, 1);
}

// Two flips done; what counts is which way up the boat meets the water. On its back the ceiling
// check sinks it before it touches; on its side or nose-first it lands, unboosted.
struct AttitudeCase {
    const char* name;
    float pitch, roll;  // degrees
    // Never both: a case with neither lands without a boost.
    bool boosted, sinks;
};
TESTSUPPORT_PRINT_CASE_NAME(AttitudeCase)
class LandingAttitude : public PlayerControlTest, public ::testing::WithParamInterface<AttitudeCase> {};

TEST_P(LandingAttitude, OnlyAnUprightLandingBoosts) {
    const AttitudeCase& c = GetParam();
    logic->perfectBoostValues = {0, 0.2f, 0.3f, 0.4f};
    Airborne(2, eng::Euler(c.pitch, 0.0f, c.roll));
    // UntilLanded() would not do here, as it demands a landing, while the boat on its back ends
    // its flight in a crash.
    for (int i = 0; i < 200 && player->inAir && !player->crashed; ++i) Steps(1);
    EXPECT_EQ(player->crashed, c.sinks);
    if (c.sinks) EXPECT_EQ(player->crashType, Pawn::CrashType::Sinking);
    else EXPECT_FALSE(player->inAir);
    EXPECT_EQ(player->perfectBoost > 0.0f, c.boosted) << player->perfectBoost;
    // Two flips were done in every case, yet they count as a double flip only when the landing is
    // boosted.
    EXPECT_EQ(Var::doubleFlips, c.boosted ? 1 : 0);
}
// For a pure roll up.y is the cosine of the angle, so the pair at 80 and 85 degrees holds the
// limit between 0.17 and 0.09. At 95 up.y is already slightly negative, but the boat still lands
// rather than sinks.
INSTANTIATE_TEST_SUITE_P(Attitudes, LandingAttitude,
                         ::testing::Values(AttitudeCase{"Upright", 0.0f, 0.0f, true, false},
                                           AttitudeCase{"Leaning", 0.0f, 80.0f, true, false},           // up.y 0.17
                                           AttitudeCase{"NearlyOnItsSide", 0.0f, 85.0f, false, false},  // up.y 0.09
                                           AttitudeCase{"PastItsSide", 0.0f, 95.0f, false, false},
                                           AttitudeCase{"NoseFirst", 90.0f, 0.0f, false, false},
                                           AttitudeCase{"OnItsBack", 0.0f, 180.0f, false, true}),
                         testsupport::CaseName());

// Times from the start of the throttle: not reviving at 2.4 s, reviving at 2.6 s, moved back from
// z 40 to 25 by 2.85 s, and under control again by 3.4 s.
TEST_F(PlayerControlTest, ABoatHeldStillOnThrottleIsRevivedFifteenBehindAfterTwoAndAHalfSeconds) {
    float z = 40.0f;
    Place({0.0f, WaterAt(0.0f, z) + player->capsuleRadius(), z});
    rb->constraints |= eng::RigidbodyConstraints::FreezePositionZ;  // stuck on something
    input->PressKey(eng::KeyCode::UpArrow);
    StepSeconds(2.4f);
    EXPECT_FALSE(player->reviving);
    StepSeconds(0.2f);
    EXPECT_TRUE(player->reviving);
    EXPECT_FALSE(player->canMove);
    StepSeconds(0.25f);
    eng::Vector3 p = player->transform()->position();
    EXPECT_NEAR(p.z, z - 15.0f, 0.01f);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_LE(p.y, 5.0f);
    // The frozen Z set above must be gone: reviving puts the constraints back to the two rotation
    // axes, or the boat would stay stuck in its new place.
    EXPECT_EQ(rb->constraints, eng::RigidbodyConstraints::FreezeRotationY | eng::RigidbodyConstraints::FreezeRotationZ);
    StepSeconds(0.55f);
    EXPECT_TRUE(player->canMove);
    EXPECT_FALSE(player->reviving);
}

// At 60 frames a second, each pick-up starts the 0.3 s wait anew. After 12 + 15 frames the first
// coin is 0.45 s old, but the second only 0.25 s, so nothing is booked. Four more frames make it
// about 0.32 s, and 5 + 2.6 is booked as 7. The streak then returns to zero, so the lost 0.6 is
// not carried into the next one.
TEST_F(PlayerControlTest, CoinsPickedUpCloseTogetherAreBookedAsOneStreak) {
    player->CollectCurrency(5, CurrencyType::Primary);
    Frames(12);  // 0.2 s
    player->CollectCurrency(2.6, CurrencyType::Primary);
    Frames(15);
    EXPECT_EQ(Var::coinsCollectedOnTrack, 0) << "still within 0.3 s of the last pick-up";
    Frames(4);
    EXPECT_EQ(Var::coinsCollectedOnTrack, 7);  // 7.6 truncated
    EXPECT_DOUBLE_EQ(player->currencyStreak, 0.0);
}

}  // namespace

namespace {

// Steering by dragging: the same share of the screen's width turns the boat the same on every
// screen size; on the 1080-wide reference a 20-pixel step turns it 14.85 degrees as it always did.
struct DragScreen {
    int width, height;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DragScreen.
[[maybe_unused]] inline void PrintTo(const DragScreen& c, std::ostream* os) { *os << c.width << "x" << c.height; }
class DragSteering : public PlayerControlTest, public ::testing::WithParamInterface<DragScreen> {
protected:
    void TearDown() override {
        // The screen size is static and outlives the test, so the reference size is put back for
        // the tests that follow.
        eng::Screen::SetSize(1080, 1920);
        PlayerControlTest::TearDown();
    }
};

TEST_P(DragSteering, TheSameShareOfTheWidthTurnsTheBoatTheSame) {
    const DragScreen& c = GetParam();
    eng::Screen::SetSize(c.width, c.height);
    Place({0.0f, WaterAt(0.0f, 40.0f) + player->capsuleRadius(), 40.0f}, {0.0f, 0.0f, 12.0f});
    const float x = c.width * 0.5f, y = c.height * 0.6f;
    // The finger rests for two steps before the direction is read, so that its landing is not
    // measured as part of the drag.
    input->HoldPointer(x, y);
    Steps(2);
    const float before = player->direction;
    // The same share of the width is 20 pixels at 1080, 10 at 540 and 40 at 2160; each must turn
    // the boat 14.85 degrees.
    input->MovePointer(x + c.width * (20.0f / 1080.0f), y);
    Steps(1);
    EXPECT_NEAR(player->direction - before, 14.85f, 0.05f) << c.width << " x " << c.height;
}
INSTANTIATE_TEST_SUITE_P(Screens, DragSteering,
                         ::testing::Values(DragScreen{1080, 1920}, DragScreen{540, 960}, DragScreen{720, 1280},
                                           DragScreen{2160, 3840}),
                         [](const ::testing::TestParamInfo<DragScreen>& info) {
                             // Named by width alone, so widths must not repeat in the list:
                             // GoogleTest requires unique test names, made of letters, digits and
                             // underscores.
                             return "W" + std::to_string(info.param.width);
                         });

// A drag at the very start of a race, or right after steering by keys, turns the way it goes.
TEST_F(PlayerControlTest, AFirstSmallDragTurnsTheWayItGoes) {
    Place({0.0f, WaterAt(0.0f, 40.0f) + player->capsuleRadius(), 40.0f}, {0.0f, 0.0f, 12.0f});
    const float w = static_cast<float>(eng::Screen::width), h = static_cast<float>(eng::Screen::height);
    // throttle on the key first, the finger lands later somewhere else
    input->PressKey(eng::KeyCode::UpArrow);
    // Leaves an old pointer position far to the right. On a 1080-wide screen that is 972, and the
    // finger lands at 324; a drag measured from the old place would go 638 pixels left instead of
    // 10 right.
    input->MovePointer(w * 0.9f, h * 0.6f);
    Steps(3);
    input->ReleaseKey(eng::KeyCode::UpArrow);
    input->HoldPointer(w * 0.3f, h * 0.6f);
    Steps(1);
    const float before = player->direction;
    input->MovePointer(w * 0.3f + 10.0f, h * 0.6f);
    Steps(1);
    EXPECT_GT(player->direction, before) << "a drag to the right turns right";
    // Ten pixels at 1080 wide are worth about 7.4 degrees, half of the 20-pixel step, so a turn of
    // 15 would mean more than this drag was counted.
    EXPECT_LT(player->direction - before, 15.0f);
}

}  // namespace
