/*
 * Plays races to their end in the real game scene and checks what the result makes of them: when
 * an interstitial is due, which labels show, whether the level advances, and how the coins reach
 * the balance and the save file. A test sets its Var fields, calls EndAt, then presses buttons or
 * lets time pass before reading labels, recorded ads calls and totals. The race end can add a
 * bonus to the coins, so the ledger tests read Var::scoreInRun after EndAt. A collect reloads the
 * scene and leaves the fixture's raw pointers stale until Bind runs again, which UntilReloaded
 * sees to.
 */
#include <filesystem>
#include <string>

#include "ScreenFixture.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/shop/ShipSkin.h"
#include "support/CaseName.h"

namespace {

// Settings that decide the result have to be in place before EndAt, because EndAt plays 0.35 s of
// frames, past the 0.3 s delay, and returns with the result or an ad already up.
class ResultScreen : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // A level of 1000 that starts at 0 turns a fraction straight into a position: EndAt(0.3f,
        // ...) holds the boat at z 300.
        Var::levelCompleteDistance = 1000.0;
        Var::levelDistanceStart = 0.0f;
        Var::bestDistance = 500.0;  // earlier races went far: the first-race shelter is over
    }
    // The race ends at `fraction` of the level's length.
    void EndAt(float fraction, GameOverType type, int place = 2, double coins = 30) {
        // The position goes first, since the race end judges how far the boat came.
        SetZ(fraction * 1000.0f);
        EndRace(type, place, coins);
    }
    // Plays the result out until the scene has reloaded; the objects are the new scene's.
    void UntilReloaded() {
        // The reference turns false once the old scene's GameLogic is destroyed, which a raw
        // pointer could not tell. The 600 frames are a cap, so a collect that does not reload
        // fails the test instead of hanging it.
        eng::Ref<GameLogic> old(logic);
        for (int i = 0; i < 600 && old; ++i) Frames(1);
        ASSERT_FALSE(old) << "the scene reloads after the collect";
        Frames(1);
        Bind();
    }
    // What the save file on disk says, whatever the game holds in memory.
    static double SavedBalance() {
        const double inMemory = Var::totalScore;
        // A marker no test books: if the load left the field alone, -12345 would come back instead
        // of a believable balance. Just totalScore is put back afterwards; whatever else LoadData
        // reads stays as loaded.
        Var::totalScore = -12345;
        Var::LoadData();
        const double saved = Var::totalScore;
        Var::totalScore = inMemory;
        return saved;
    }
};

// One race end and what it should do to the ad counter. The count before, the distance gain, the
// way the race ended and the switches together decide whether the ad is due.
struct InterstitialCase {
    const char* name;
    int countBefore;
    float fraction;
    GameOverType type;
    bool usedDouble, noAds, adsEnabled;
    double bestDistance;
    bool due;
    int countAfter;  // once the screen is up
};
TESTSUPPORT_PRINT_CASE_NAME(InterstitialCase)

class InterstitialRule : public ResultScreen, public ::testing::WithParamInterface<InterstitialCase> {};

// A due ad comes first and the screen opens after it, so the checks run twice: right after the
// race end, and again 1.6 s later when the screen has to be open in both cases.
TEST_P(InterstitialRule, ScoresTheRaceAndShowsAnAdOnlyWhenDue) {
    const InterstitialCase& c = GetParam();
    Var::interstitialCount = c.countBefore;
    Var::adsEnabled = c.adsEnabled;
    Var::bestDistance = c.bestDistance;
    Cheats::noAds = c.noAds;
    logic->usedDoubleScore = c.usedDouble;
    EndAt(c.fraction, c.type);
    EXPECT_EQ(Interstitial(), c.due);
    EXPECT_EQ(logic->interstitialShown, c.due);
    EXPECT_EQ(result->open, !c.due) << "an ad first holds the screen back";
    // Emptied so that the second Interstitial() check sees just the calls made from here on;
    // otherwise the first ad would still be found.
    ads->calls.clear();
    Seconds(1.6f);
    EXPECT_TRUE(result->open);
    EXPECT_FALSE(Interstitial()) << "one interstitial per race";
    EXPECT_EQ(Var::interstitialCount, c.countAfter);
}

// SecondEarlyCrash reaches 3 + 3 = 6, so the ad is due; the counter starts again and the screen
// that follows adds 3, which leaves 3. CrashPastForty gets 0 + 7 and likewise ends at 7. A count
// that is held back is kept: NoAdsSwitch goes from 5 to 12. A win needs no count: 5 is below 6 and
// the ad still comes, unless the score was doubled.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialRule,
    ::testing::Values(
        // gains 3 / 3 / 7 / 7 / 7 below 20 / 40 / 60 / 80 / 100 %, 5 at the finish, frequency 6
        InterstitialCase{"EarlyCrash", 0, 0.1f, GameOverType::Crash, false, false, true, 500, false, 3},
        InterstitialCase{"SecondEarlyCrash", 3, 0.3f, GameOverType::Crash, false, false, true, 500, true, 3},
        InterstitialCase{"CrashPastForty", 0, 0.5f, GameOverType::Crash, false, false, true, 500, true, 7},
        InterstitialCase{"LostAtTheLine", 0, 1.0f, GameOverType::LoseRace, false, false, true, 500, false, 5},
        InterstitialCase{"CrashPastTheLine", 0, 1.2f, GameOverType::Crash, false, false, true, 500, false, 3},
        InterstitialCase{"WonWhateverTheCount", 0, 1.0f, GameOverType::WinRace, false, false, true, 500, true, 5},
        InterstitialCase{"WonButDoubled", 0, 1.0f, GameOverType::WinRace, true, false, true, 500, false, 5},
        InterstitialCase{"NoAdsSwitch", 5, 0.5f, GameOverType::Crash, false, true, true, 500, false, 12},
        InterstitialCase{"AdsBought", 5, 0.5f, GameOverType::Crash, false, false, false, 500, false, 12},
        InterstitialCase{"FirstRacesShort", 5, 0.5f, GameOverType::Crash, false, false, true, 20, false, 12}),
    testsupport::CaseName());

TEST_F(ResultScreen, InterstitialsKeepTheirTimeSpacing) {
    Var::interstitialTimeFrequency = 100.0f;
    Var::interstitialCount = 20;
    // 60 s have passed of the 100 s asked for, so the ad is held back although 20 + 7 is far over
    // the frequency. The count stays at 27 rather than starting again.
    GameOverScreen::lastInterstitialTime = eng::Time::time() - 60.0f;
    EndAt(0.5f, GameOverType::Crash);
    EXPECT_FALSE(Interstitial()) << "the last one was 60 s ago";
    EXPECT_TRUE(result->open);
    EXPECT_EQ(Var::interstitialCount, 27);
}

TEST_F(ResultScreen, TheTutorialRaceScoresNothingAndShowsTheTutorialResult) {
    // Set after SetUp, whose load hook marks the tutorial as done. The race itself has to set it
    // back to true, which the last check confirms.
    Var::tutorialCompleted = false;
    Var::bestDistance = 0;  // a fresh install
    Var::interstitialCount = 0;
    EndAt(1.0f, GameOverType::WinRace, 1, 40);
    EXPECT_FALSE(Interstitial());
    EXPECT_EQ(Var::interstitialCount, 0);
    EXPECT_TRUE(Shown(result->tutorialHolder));
    EXPECT_FALSE(Shown(result->firstPlaceHolder));
    EXPECT_FALSE(Shown(result->placeHolder));
    EXPECT_EQ(result->contents->anchoredPosition(), eng::Vector2(0.0f, -270.0f));
    EXPECT_TRUE(Var::tutorialCompleted);
}

TEST_F(ResultScreen, LostRacesAlternateTheirAdvice) {
    // The race end counts the loss first: the first loss of a launch says win-to-advance.
    EndAt(1.0f, GameOverType::LoseRace, 3);
    ASSERT_EQ(Var::lostRaceCount, 1);
    EXPECT_TRUE(Shown(result->placeHolder));
    EXPECT_TRUE(Shown(result->simplePlaceDescWinToAdvance));
    EXPECT_FALSE(Shown(result->simplePlaceDescMoreFlips));
    EXPECT_EQ(result->distanceText->text, "3rd");
    // Set by hand because ShowGameOver is called directly here, without a race end to count the
    // loss. A count of 1 gave the win-to-advance label, 2 gives the one about flips.
    Var::lostRaceCount = 2;
    result->ShowGameOver(GameOverType::LoseRace, false);
    EXPECT_FALSE(Shown(result->simplePlaceDescWinToAdvance));
    EXPECT_TRUE(Shown(result->simplePlaceDescMoreFlips));
}

TEST_F(ResultScreen, CrashAdviceFollowsHowTheBoatCrashed) {
    using C = Pawn::SpecificCrashType;
    const struct {
        C crash;
        bool drag, release;
    } cases[] = {{C::SolidCrash, true, false},
                 {C::ObstacleCrash, false, true},
                 {C::Sinking, false, true},
                 {C::None, false, true}};  // None leaves the labels as they were (the sinking's)
    // The passes share one result screen, so labels carry over from one to the next. The order of
    // the table matters: None expects the release label that the sinking before it switched on.
    for (const auto& c : cases) {
        logic->initialCrashType = c.crash;
        result->ShowGameOver(GameOverType::Crash, false);
        EXPECT_TRUE(Shown(result->crashedHolder));
        EXPECT_EQ(Shown(result->dragCrashDesc), c.drag) << static_cast<int>(c.crash);
        EXPECT_EQ(Shown(result->releaseCrashDesc), c.release) << static_cast<int>(c.crash);
        EXPECT_FALSE(Shown(result->avoidCrashDesc));
    }
}

// An end of race from level 1 and the level expected afterwards.
struct AdvanceCase {
    const char* name;
    GameOverType type;
    int place, levelAfter;
};
TESTSUPPORT_PRINT_CASE_NAME(AdvanceCase)
class LevelAdvance : public ResultScreen, public ::testing::WithParamInterface<AdvanceCase> {};

// A win shows the result twice, once before the ad and once after it, so an advance made on each
// showing would end at level 3 instead of 2.
TEST_P(LevelAdvance, OnlyAWonRaceAdvancesTheLevelAndOnlyOnce) {
    const AdvanceCase& c = GetParam();
    Var::startingLevel = 1;
    Var::bestTravelDistance = 640;
    Var::interstitialCount = 5;  // a win makes the interstitial due: the screen shows twice
    EndAt(1.0f, c.type, c.place);
    Seconds(1.6f);
    EXPECT_TRUE(result->open);
    EXPECT_EQ(Var::startingLevel, c.levelAfter);
    // Compares two truths: the best travel distance is cleared exactly when the race was won, and
    // the 640 set above survives a loss or a crash.
    EXPECT_EQ(Var::bestTravelDistance == 0.0, c.type == GameOverType::WinRace) << "the marker restarts";
    EXPECT_EQ(Shown(result->firstPlaceHolder), c.type == GameOverType::WinRace);
}
INSTANTIATE_TEST_SUITE_P(Ends, LevelAdvance,
                         ::testing::Values(AdvanceCase{"Won", GameOverType::WinRace, 1, 2},
                                           AdvanceCase{"LostSecond", GameOverType::LoseRace, 2, 1},
                                           AdvanceCase{"CrashedLeading", GameOverType::Crash, 1, 1}),
                         testsupport::CaseName());

TEST_F(ResultScreen, TheCupCountsTheCoinsUp) {
    EndAt(1.0f, GameOverType::LoseRace, 2, 200);
    // Read after the race end, so a place bonus is part of the total the label must reach.
    const double coins = Var::scoreInRun;
    Seconds(0.5f);
    EXPECT_TRUE(result->cupAnimator->IsInState("Pour") || result->cupAnimator->IsInState("Pouring"));
    // Taken in the middle of the count. Without it a label that jumped straight to the final
    // number would pass.
    std::string during = result->totalScoreText->text;
    Seconds(0.8f);
    EXPECT_TRUE(result->cupAnimator->IsInState("StopPouring"));
    EXPECT_NE(during, result->totalScoreText->text);
    EXPECT_EQ(result->totalScoreText->text, std::to_string(static_cast<int>(coins)));
}

// The larger of twice the rounded coins and a floor that grows with the earning level. At level
// 11, 20 coins double to 40, below the floor, so 100 is offered; 70 coins give 140.
struct DoubleCase {
    int earningLevel;
    double coins;
    float amount;
};

TEST_F(ResultScreen, TheDoubleOfferIsTwiceTheRoundedCoinsButNeverBelowFiftyEarnings) {
    const DoubleCase cases[] = {
        {1, 20, 50},   {1, 30, 60},   {1, 0, 50},    {11, 20, 100},
        {11, 70, 140}, {1, 26.5, 52}, {1, 27.5, 56},  // halves round to even before doubling
        {1, 25.4, 50},
    };
    // The amount is worked out from these two fields alone in each pass, so no race has to be
    // played.
    for (const DoubleCase& c : cases) {
        Var::earningLevel = c.earningLevel;
        Var::scoreInRun = c.coins;
        EXPECT_FLOAT_EQ(result->GetDoubleScoreAmount(), c.amount) << c.earningLevel << " " << c.coins;
    }
}

// The ledger: the race's coins are in the balance from the race end on, once.
TEST_F(ResultScreen, CollectingAddsNothingToWhatTheRaceEndBooked) {
    Var::totalScore = 1000;
    EndAt(1.0f, GameOverType::LoseRace, 2, 73);
    // The coins with the place bonus. From here the balance must stay at 1000 plus this, through
    // the collect and the reload.
    const double coins = Var::scoreInRun;
    ASSERT_GT(coins, 73.0) << "the place bonus is in";
    EXPECT_DOUBLE_EQ(Var::totalScore, 1000 + coins);
    EXPECT_DOUBLE_EQ(SavedBalance(), 1000 + coins) << "saved at the race end";
    Seconds(1.5f);
    result->pointsButton->onClick.Invoke();
    result->pointsButton->onClick.Invoke();  // a second press is ignored
    UntilReloaded();
    EXPECT_DOUBLE_EQ(Var::totalScore, 1000 + coins);
    EXPECT_DOUBLE_EQ(SavedBalance(), 1000 + coins);
    EXPECT_EQ(Var::gameCount, 1);
    EXPECT_DOUBLE_EQ(Var::scoreInRun, 0.0) << "the next race starts from nothing";
}

TEST_F(ResultScreen, QuittingMidCollectLosesNothingAndGainsNothing) {
    Var::totalScore = 500;
    EndAt(1.0f, GameOverType::WinRace, 1, 40);
    const double coins = Var::scoreInRun;
    Seconds(1.5f);
    result->CollectScoreButton();
    // Proves that the scene has not reloaded yet when the game quits; after a reload the test
    // would no longer cover a collect cut short.
    eng::Ref<GameLogic> alive(logic);
    Seconds(0.5f);  // coins in the air
    ASSERT_TRUE(alive);
    // No frame runs after this and the fixture's scene pointers are dead. SavedBalance needs just
    // the Var fields and the file.
    engine.reset();  // the process ends here
    EXPECT_DOUBLE_EQ(SavedBalance(), 500 + coins);
}

TEST_F(ResultScreen, TheDoubleAddsOnlyItsExtraOnceAndSaves) {
    Cheats::noAds = true;  // the developer switch pays without a video
    Var::totalScore = 1000;
    EndAt(1.0f, GameOverType::LoseRace, 2, 80);
    const double coins = Var::scoreInRun;
    // Taken before the button is pressed, while the coins of this race still stand in
    // Var::scoreInRun.
    const double doubled = result->GetDoubleScoreAmount();
    ASSERT_GT(doubled, coins);
    Seconds(1.5f);
    ASSERT_TRUE(result->doubleButton->gameObject()->activeSelf()) << "offered once the count is over";
    result->doubleButton->onClick.Invoke();
    // The race end has already booked 1000 + coins, so the double may add just doubled - coins.
    // Paying the full amount on top would give 1000 + coins + doubled.
    EXPECT_DOUBLE_EQ(Var::totalScore, 1000 + doubled);
    EXPECT_DOUBLE_EQ(SavedBalance(), 1000 + doubled);
    EXPECT_TRUE(logic->usedDoubleScore);
    result->CollectDoubleScore();  // again: already collected
    result->CollectScoreButton();
    EXPECT_DOUBLE_EQ(Var::totalScore, 1000 + doubled);
    UntilReloaded();
    EXPECT_DOUBLE_EQ(SavedBalance(), 1000 + doubled);
}

// The video's answer decides: watched pays the extra once; skipped, or silent for 10 s, frees
// the input and leaves the normal collect.
TEST_F(ResultScreen, TheDoublesVideoPaysOnlyWhenWatchedAndNeverKeepsInputBlocked) {
    enum class Answer { Watched, Skipped, Silent };
    bool first = true;
    for (Answer answer : {Answer::Watched, Answer::Skipped, Answer::Silent}) {
        SCOPED_TRACE(static_cast<int>(answer));
        if (!first) {  // a fresh scene and ads manager for each answer
            // Called by hand because the test runner sets up once per test. SetUp also replaces
            // the bridge, so ads, logic, result and ui point at new objects from here on.
            TearDown();
            SetUp();
        }
        first = false;
        // Has to follow SetUp, which turns the video off.
        ads->videoReady = true;
        Var::totalScore = 500;
        EndAt(1.0f, GameOverType::LoseRace, 2, 40);
        const double coins = Var::scoreInRun;
        const double doubled = result->GetDoubleScoreAmount();
        Seconds(1.5f);
        result->CollectDoubleScoreButton();
        ASSERT_NE(std::find(ads->calls.begin(), ads->calls.end(), "ShowAdVideo"), ads->calls.end());
        EXPECT_TRUE(ui->interactivityBlocker->activeSelf()) << "held while the video plays";
        if (answer == Answer::Watched) AdsManager::Instance().RewardedVideoCallBackSucc();
        if (answer == Answer::Skipped) AdsManager::Instance().RewardedVideoCallBackFail();
        // Silence is waited out past the 10 s limit; an answer takes effect within 0.1 s.
        Seconds(answer == Answer::Silent ? 10.5f : 0.1f);
        if (answer == Answer::Watched) {
            EXPECT_TRUE(logic->coinsCollected);
            EXPECT_DOUBLE_EQ(Var::totalScore, 500 + doubled);
            EXPECT_DOUBLE_EQ(SavedBalance(), 500 + doubled);
        } else {
            EXPECT_FALSE(ui->interactivityBlocker->activeSelf());
            EXPECT_FALSE(logic->coinsCollected);
            EXPECT_DOUBLE_EQ(Var::totalScore, 500 + coins);
        }
    }
}

// SetUp leaves no video ready, so the press cannot start one and the input blocker must not stay
// up.
TEST_F(ResultScreen, WithoutAVideoTheDoubleLeavesInputFreeAndTheCollectOffered) {
    Var::totalScore = 100;
    EndAt(1.0f, GameOverType::LoseRace, 2, 30);
    const double coins = Var::scoreInRun;
    Seconds(1.5f);
    result->CollectDoubleScoreButton();
    EXPECT_FALSE(ui->interactivityBlocker->activeSelf());
    EXPECT_FALSE(logic->coinsCollected);
    result->CollectDoubleScoreButton();  // within a second: ignored
    // Outlasts the one second in which presses are ignored, so that the normal collect can be
    // taken.
    Seconds(1.1f);
    EXPECT_TRUE(logic->canCollectCoins);
    result->CollectScoreButton();
    EXPECT_TRUE(logic->coinsCollected);
    EXPECT_DOUBLE_EQ(Var::totalScore, 100 + coins);
}

TEST_F(ResultScreen, CollectingARaceWithoutCoinsReloadsAtOnce) {
    EndAt(0.1f, GameOverType::Crash, 2, 0);
    result->CollectScoreButton();
    EXPECT_EQ(logic->gameState, GameState::GameOverCoinsCollected);
    // Taken after the collect but before any frame runs, while the old scene still exists.
    eng::Ref<GameLogic> old(logic);
    Seconds(0.3f);
    EXPECT_FALSE(old) << "reloaded 0.2 s later";
}

TEST_F(ResultScreen, ABoatOnAButtonIsAnInterfaceCopyOfTheSkin) {
    ASSERT_FALSE(logic->shipSkins.empty());
    ShipSkin* skin = logic->shipSkins.front().get();
    skin->uiOffset = {0.0f, 0.5f, 0.0f};
    skin->uiScale = 2.0f;
    eng::GameObject* button = engine->CreateObject("BoatButton");
    // Stands for an earlier boat on the button, which the new one has to replace.
    engine->CreateObject("Old", button->transform());
    eng::Transform* copy = result->InstantiateBoatOnButton(skin, button->transform());
    ASSERT_NE(copy, nullptr);
    // The count is read a frame later, when the removal of the old child has gone through.
    Frames(1);
    ASSERT_EQ(button->transform()->childCount(), 1) << "what was on the button is gone";
    EXPECT_EQ(copy->localPosition(), skin->uiOffset);
    EXPECT_EQ(copy->localScale(), eng::Vector3(2.0f));
    auto renderers = copy->gameObject()->GetComponentsInChildren<eng::MeshRenderer>(true);
    // Without this an empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(renderers.empty());
    for (eng::MeshRenderer* r : renderers) {
        EXPECT_EQ(r->gameObject()->layer, 5);
        for (const auto& m : r->sharedMaterials()) EXPECT_FLOAT_EQ(m->GetFloat("_Curve"), 0.0f);
    }
}

}  // namespace
