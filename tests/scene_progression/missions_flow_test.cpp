#include <algorithm>

#include "ProgressionFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/progression/MissionData.h"
#include "game/ui/GameOverScreen.h"

namespace {

using Missions = ProgressionFixture;

bool Same(const MissionObjectUI* card, const MissionData& m) {
    return card->challenge == m.misionType && card->challangeCompleteValue == m.challangeCompleteValue &&
           card->reward == m.reward;
}

TEST_F(Missions, EachDayTakesTheNextOfEveryPoolThenDrawsAndTheSameDayKeepsItsSet) {
    Launch();
    ASSERT_GE(logic->easyMissions.size(), 2u);
    // the pools of the scene now loaded
    auto pools = [this] {
        return std::vector<const std::vector<std::shared_ptr<MissionData>>*>{
            &logic->easyMissions, &logic->mediumMissions, &logic->hardMissions};
    };
    int i = 0;
    for (const auto* pool : pools()) EXPECT_TRUE(Same(Card(i++), *(*pool)[0]));
    EXPECT_EQ(Var::missionsSeen, 1);
    auto file = MissionsFile();
    ASSERT_TRUE(file);
    ASSERT_EQ(file->missions.size(), 3u);
    EXPECT_EQ(file->missions[2].challenge, logic->hardMissions[0]->misionType);
    EXPECT_FALSE(file->missions[0].complete);

    // later the same day: the same set, and the day's progress stays
    Var::flipCount = 4;
    Var::jumps = 2;
    Var::SaveData();
    clock->Set(At(2026, 3, 10, 21));
    Relaunch();
    EXPECT_EQ(Var::missionsSeen, 1);
    EXPECT_TRUE(Same(Card(0), *logic->easyMissions[0]));
    EXPECT_EQ(Var::flipCount, 4);

    // the next day: the next entries, the counters start again, the totals stay
    Var::totalFlips = 50;
    Var::SaveData();
    clock->Set(At(2026, 3, 11, 8));
    Relaunch();
    EXPECT_EQ(Var::missionsSeen, 2);
    i = 0;
    for (const auto* pool : pools()) EXPECT_TRUE(Same(Card(i++), *(*pool)[1]));
    EXPECT_EQ(Var::flipCount, 0);
    EXPECT_EQ(Var::totalFlips, 50);

    // once a pool is used up, a day draws any of its entries
    Var::missionsSeen = static_cast<int>(
        std::max({logic->easyMissions.size(), logic->mediumMissions.size(), logic->hardMissions.size()}));
    Var::SaveData();
    for (int day = 12; day < 18; ++day) {
        clock->Set(At(2026, 3, day, 9));
        Relaunch();
        i = 0;
        for (const auto* pool : pools()) {
            MissionObjectUI* card = Card(i++);
            EXPECT_TRUE(std::any_of(pool->begin(), pool->end(), [&](const auto& m) { return Same(card, *m); })) << day;
        }
    }
}

TEST_F(Missions, AYearLaterOnTheSameDateGivesANewSet) {
    Launch();
    Var::flipCount = 6;
    Var::SaveData();
    clock->Set(At(2027, 3, 10, 12));
    Relaunch();
    EXPECT_EQ(Var::missionsSeen, 2);
    EXPECT_EQ(Var::flipCount, 0);
    EXPECT_EQ(Var::currentYear, 2027);
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(SaveFile()->currentYear, 2027);
}

TEST_F(Missions, CoinTargetsGrowWithTheEarningsUpgrade) {
    Launch();
    struct Case {
        ChallengeType type;
        float target;
        int earningLevel;
        double want;
    };
    const Case cases[] = {
        {ChallengeType::CoinsTotal, 50, 1, 50},     {ChallengeType::CoinsTotal, 50, 2, 55},
        {ChallengeType::CoinsOnTrack, 250, 3, 300}, {ChallengeType::CoinsFromFlips, 25, 2, 28},
        {ChallengeType::Jumps, 50, 2, 50},          {ChallengeType::Wins, 3, 11, 3},
    };
    for (const Case& c : cases) {
        Var::earningLevel = c.earningLevel;
        Card(0)->SetNewMission(MissionData{c.type, c.target, 10});
        EXPECT_EQ(Card(0)->challangeCompleteValue, c.want) << static_cast<int>(c.type) << " level " << c.earningLevel;
    }
}

TEST_F(Missions, AMissionDoneInTheRacePaysOnceAndTheRewardIsSavedAtOnce) {
    Launch();
    MissionObjectUI* easy = Card(0);
    const int reward = easy->reward;
    ASSERT_EQ(easy->challenge, ChallengeType::TotalFlips);
    Var::totalScore = 100;
    Var::flipCount = static_cast<int>(easy->challangeCompleteValue) + 3;  // this race's flips
    EndRaceAndShowMissions();
    ASSERT_TRUE(screen->open) << "missions left to do: the missions screen follows the race";
    EXPECT_FALSE(screen->closeButton->gameObject()->activeSelf());
    Seconds(3.0f);
    EXPECT_DOUBLE_EQ(Var::totalScore, 100 + reward);
    EXPECT_TRUE(easy->complete);
    EXPECT_TRUE(easy->completedObjects->activeSelf());
    EXPECT_FLOAT_EQ(easy->maximumSlider->fillAmount, 1.0f);
    EXPECT_TRUE(screen->closeButton->gameObject()->activeSelf());
    // written when paid: quitting now loses nothing
    ASSERT_TRUE(SaveFile());
    EXPECT_DOUBLE_EQ(SaveFile()->totalScore, 100 + reward);
    ASSERT_TRUE(MissionsFile());
    EXPECT_TRUE(MissionsFile()->missions[0].complete);
    EXPECT_FALSE(MissionsFile()->missions[1].complete);

    // the next scene and the screen opened from the main menu pay nothing again
    Relaunch();
    EXPECT_DOUBLE_EQ(Var::totalScore, 100 + reward);
    MenuScreen::Open(screen, true);
    Seconds(3.0f);
    EXPECT_DOUBLE_EQ(Var::totalScore, 100 + reward);
    EXPECT_TRUE(Card(0)->complete);
}

TEST_F(Missions, ARewardReachedButNotPaidBeforeTheGameStoppedIsPaidOnceAtTheNextStart) {
    Launch();
    const int reward = Card(1)->reward;
    Var::totalScore = 40;
    Var::timesWon = 5;  // the medium card's kind and more (the race end saved these counters)
    Var::flipCount = 100;
    Var::SaveData();
    ASSERT_FALSE(MissionsFile()->missions[1].complete);
    Relaunch();  // the game stopped before the missions screen paid
    double paid = Var::totalScore - 40;
    EXPECT_GE(paid, reward);
    EXPECT_TRUE(Card(1)->complete);
    EXPECT_TRUE(MissionsFile()->missions[1].complete);
    Relaunch();
    EXPECT_DOUBLE_EQ(Var::totalScore, 40 + paid);
}

// Today's set as an older build left it: handed out today with the year not kept, every card
// written unpaid, the counters saved after a race that reached the two flip cards, whose rewards
// that build paid into the saved balance.
TEST_F(Missions, ACardReachedUnderAnOlderBuildIsNotPaidAgain) {
    Launch();
    ASSERT_EQ(Card(0)->challenge, ChallengeType::TotalFlips);
    ASSERT_EQ(Card(1)->challenge, ChallengeType::TotalFlips);
    ASSERT_EQ(Card(2)->challenge, ChallengeType::Wins);
    const double paidThen = Card(0)->reward + Card(1)->reward;
    Var::currentYear = 2018;  // the field's old default: nothing kept the year
    Var::totalScore = 40 + paidThen;
    Var::flipCount = static_cast<int>(Card(1)->challangeCompleteValue);
    Var::SaveData();
    Relaunch();
    EXPECT_DOUBLE_EQ(Var::totalScore, 40 + paidThen);
    EXPECT_TRUE(Card(0)->complete && Card(1)->complete) << "shown as done, as that build showed them";
    EXPECT_FALSE(Card(2)->complete);
    ASSERT_TRUE(MissionsFile());
    EXPECT_TRUE(MissionsFile()->missions[1].complete);
    EXPECT_FALSE(MissionsFile()->missions[2].complete);
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(SaveFile()->currentYear, 2026) << "the set is this build's from now on";

    // From now on a card reached and not paid (the game stopped first) is paid at the next start, once.
    const int hardReward = Card(2)->reward;
    Var::timesWon = static_cast<int>(Card(2)->challangeCompleteValue);
    Var::SaveData();
    Relaunch();
    EXPECT_DOUBLE_EQ(Var::totalScore, 40 + paidThen + hardReward);
    Relaunch();
    EXPECT_DOUBLE_EQ(Var::totalScore, 40 + paidThen + hardReward);
}

TEST_F(Missions, TheCountdownShowsTheTimeLeftTodayAndRollsOverAtMidnight) {
    clock->Set(At(2026, 3, 10, 23, 0, 0));
    Launch();
    MenuScreen::Open(screen, true);
    EXPECT_EQ(screen->timerText->text, "00:59:59");
    clock->Set(At(2026, 3, 10, 23, 59, 58));
    Seconds(1.05f);
    EXPECT_EQ(screen->timerText->text, "00:00:01");
    clock->Set(At(2026, 3, 11, 0, 0, 1));
    Seconds(1.05f);
    EXPECT_FALSE(screen->missionTimerHolder->gameObject()->activeSelf());
    EXPECT_FALSE(screen->closeButton->interactable);
    Seconds(1.1f);
    EXPECT_TRUE(screen->missionTimerHolder->gameObject()->activeSelf());
    EXPECT_EQ(screen->timerText->text, "23:59:58");
    EXPECT_TRUE(screen->closeButton->interactable);
}

TEST_F(Missions, NoMissionsBeforeTheTutorialIsDone) {
    GameLogic::afterLoad = nullptr;
    LoadScene();
    Frames(2);
    EXPECT_EQ(Var::missionsSeen, 0);
    EXPECT_FALSE(MissionsFile());
}

}  // namespace

namespace {

TEST_F(Missions, TheCelebrationShowsOnceEveryCardIsCompleteAfterARace) {
    Launch();
    Var::totalScore = 0;
    Var::flipCount = 1000;  // every flips card, whatever the pools hold
    Var::timesWon = 1000;
    Var::tripleFlips = 1000;
    Var::jumps = 1000;
    Var::timesFinished = 1000;
    EndRaceAndShowMissions();
    Seconds(8.0f);
    int paid = 0;
    for (int i = 0; i < 3; ++i) paid += Card(i)->complete ? Card(i)->reward : 0;
    EXPECT_DOUBLE_EQ(Var::totalScore, paid);
    const bool allDone = Card(0)->complete && Card(1)->complete && Card(2)->complete;
    EXPECT_EQ(screen->allCompleteEffect->activeSelf(), allDone);
    EXPECT_TRUE(allDone) << "the first day's set: flips, flips and wins";
}

}  // namespace

namespace {

TEST_F(Missions, ClosingLeadsOnByTheGameState) {
    Launch();
    // from the main menu: OK, back to the main screen
    screen->needsBack = true;
    MenuScreen::Open(screen, true);
    EXPECT_TRUE(screen->backButton->gameObject()->activeSelf());
    EXPECT_TRUE(screen->okCloseButtonText->gameObject()->activeSelf());
    EXPECT_FALSE(screen->nextCloseButtonText->gameObject()->activeSelf());
    screen->CloseButton();
    EXPECT_FALSE(screen->open);
    EXPECT_TRUE(ui->mainScreen->open);

    // after a race: NEXT, then the race's result
    EndRaceAndShowMissions();
    ASSERT_TRUE(screen->open);
    EXPECT_FALSE(screen->backButton->gameObject()->activeSelf());
    EXPECT_TRUE(screen->nextCloseButtonText->gameObject()->activeSelf());
    Seconds(1.0f);
    ASSERT_TRUE(screen->closeButton->gameObject()->activeSelf());
    screen->CloseButton();
    EXPECT_FALSE(screen->open);
    EXPECT_TRUE(ui->gameOverScreen->open);
}

}  // namespace
