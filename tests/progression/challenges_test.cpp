/*
 * Tests daily missions from their content file to the text and progress shown to the player.
 * Progress lives in static variables and the date comes from a replaceable clock, both shared by
 * the whole test program, so tests that change them have to put them back. The remaining tests
 * cover the reading of dates and the loading of mission pools, where a bad entry must be logged
 * and skipped without spoiling the rest.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/progression/MissionPools.h"
#include "engine/log/Log.h"
#include "game/nubo/Clock.h"
#include "game/nubo/DateTime.h"
#include "game/progression/Challenges.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"
#include "support/TempDataDir.h"

namespace {

using Nubo::DateTime;

DateTime At(int y, int m, int d, int h = 12, int mi = 0, int s = 0) {
    DateTime t;
    // A bad date is reported as a test failure, but the helper still returns, then with whatever t
    // holds.
    EXPECT_TRUE(DateTime::FromLocalDate(y, m, d, h, mi, s, t));
    return t;
}

TEST(Challenges, EveryKindReadsItsDescription) {
    struct Case {
        int type;
        double target;
        const char* text;
    };
    // The singular is used for a target of exactly 1, and it can change more than one word: "jump
    // on a wave" becomes "jumps on waves". Kinds without a text, and numbers outside the known
    // range such as -1, give an empty string.
    const Case cases[] = {
        {0, 1, "Win 1 race"},
        {0, 3, "Win 3 races"},
        {1, 10, "Do 10 flips"},
        {1, 1, "Do 1 flip"},
        {1, 2.5, "Do 2.5 flips"},  // not a whole number: counts as 0 for the plural
        {2, 500, "Earn 500 coins"},
        {3, 1, "Collect 1 coin on the track"},
        {3, 150, "Collect 150 coins on the track"},
        {4, 20, "Get 20 coins from flips"},
        {5, 1, "Do 1 double flip"},
        {6, 2, "Do 2 triple flips"},
        {7, 5, "Do 5 jumps"},
        {8, 1, "Do 1 jump on a wave"},
        {8, 4, "Do 4 jumps on waves"},
        {9, 1, "Do 1 jump on a ramp"},
        {9, 3, "Do 3 jumps on ramps"},
        {10, 1, "Pass 1 opponent"},
        {10, 11, "Pass 11 opponents"},
        {11, 5, ""},
        {12, 2, "Collect 2 Lucky Finds"},
        {13, 1, ""},
        {14, 1, ""},
        {15, 1, ""},
        {16, 1, ""},
        {17, 1, ""},
        {18, 1, "Get the crown 1 time"},
        {18, 4, "Get the crown 4 times"},
        {19, 3, "Reach finish line 3 times"},
        {20, 2, ""},
        {21, 1, ""},
        {-1, 1, ""},
    };
    Challenges challenges;
    for (const Case& c : cases)
        EXPECT_EQ(challenges.GetDescription(static_cast<ChallengeType>(c.type), c.target), c.text)
            << "kind " << c.type << ", target " << c.target;
}

TEST(Challenges, ProgressReadsThePeriodCounterAndANewSetResetsOnlyThose) {
    Var::ResetToInitialValues();
    struct Case {
        ChallengeType type;
        int* counter;
    };
    const Case cases[] = {
        {ChallengeType::Wins, &Var::timesWon},
        {ChallengeType::TotalFlips, &Var::flipCount},
        {ChallengeType::CoinsTotal, &Var::coinsEarned},
        {ChallengeType::CoinsOnTrack, &Var::coinsCollectedOnTrack},
        {ChallengeType::CoinsFromFlips, &Var::coinsFromFlips},
        {ChallengeType::DoubleFlips, &Var::doubleFlips},
        {ChallengeType::TripleFlips, &Var::tripleFlips},
        {ChallengeType::Jumps, &Var::jumps},
        {ChallengeType::WaveJumps, &Var::waveJumps},
        {ChallengeType::RampJumps, &Var::rampJumps},
        {ChallengeType::OvertakeOpponents, &Var::overtakes},
        {ChallengeType::BumpOpponents, &Var::timesBumpedOppenent},
        {ChallengeType::CollectXLuckyFinds, &Var::luckyFindCount},
        {ChallengeType::GetCrownsXTimes, &Var::crownRecievedTimes},
        {ChallengeType::ReachFinishXTimes, &Var::timesFinished},
        {ChallengeType::CrashOutXTimes, &Var::timesCrashed},
    };
    // Every counter gets its own value, from 3 to 18, before any is read. A kind that reads its
    // neighbour's counter therefore shows a wrong number, and none of the values can be confused
    // with the 0 of an unset counter.
    int value = 3;
    for (const Case& c : cases) *c.counter = value++;
    value = 3;
    for (const Case& c : cases) EXPECT_EQ(Challenges::GetProgress(c.type), value++) << static_cast<int>(c.type);
    // Kinds without a counter report 0 instead of failing.
    for (ChallengeType none : {ChallengeType::None1, ChallengeType::None2, ChallengeType::None3, ChallengeType::None,
                               ChallengeType::PlayDaysInARow})
        EXPECT_EQ(Challenges::GetProgress(none), 0);

    // These totals run on across mission sets, so a reset must leave them alone while it clears
    // the counters above.
    Var::totalFlips = 77;
    Var::timesWonTotal = 5;
    Var::coinsEarnedTotal = 900;
    Challenges::ResetChallenges();
    for (const Case& c : cases) EXPECT_EQ(*c.counter, 0) << static_cast<int>(c.type);
    EXPECT_EQ(Var::totalFlips, 77);
    EXPECT_EQ(Var::timesWonTotal, 5);
    EXPECT_EQ(Var::coinsEarnedTotal, 900);
}

// Whether the stored set is stale: the day of the year, and the year when one was stored.
TEST(MissionHandOut, ANewSetWhenTheDateDiffersInAnyWayTheSaveTells) {
    struct Case {
        const char* what;
        int missionDate, year, seen;
        DateTime today;
        bool stale;
    };
    // The stored date is a day of the year: 10 March 2026 is 31 + 28 + 10 = 69. The same date in
    // 2027 is day 69 as well, so only the year gives it away. A stored year of 2018 counts as no
    // year, and then the day alone decides. 500 can never match, since a year has at most 366
    // days.
    const Case cases[] = {
        {"same day", 69, 2026, 3, At(2026, 3, 10), false},
        {"same day, late", 69, 2026, 3, At(2026, 3, 10, 23, 59, 59), false},
        {"next day", 69, 2026, 3, At(2026, 3, 11, 0, 0, 0), true},
        {"clock moved back a day", 69, 2026, 3, At(2026, 3, 9), true},
        {"same date a year later", 69, 2026, 3, At(2027, 3, 10), true},
        {"clock moved back a year", 69, 2026, 3, At(2025, 3, 10), true},
        {"year never stored: the day decides", 69, 2018, 3, At(2031, 3, 10), false},
        {"none handed out yet", 69, 2026, 0, At(2026, 3, 10), true},
        {"never (500)", 500, 2026, 3, At(2026, 3, 10), true},
    };
    for (const Case& c : cases) {
        Var::missionDate = c.missionDate;
        Var::currentYear = c.year;
        // With no missions handed out, the set is stale even when day and year both match.
        Var::missionsSeen = c.seen;
        Nubo::Clock::Use(std::make_shared<Nubo::FakeClock>(c.today));
        EXPECT_EQ(MissionScreen::MissionsAreStale(), c.stale) << c.what;
    }
    // The fake clock would otherwise go on deciding what today is for the tests that follow.
    Nubo::Clock::Use(nullptr);
    Var::ResetToInitialValues();
}

TEST(DateText, LocalDatesParseAndNonsenseIsRefused) {
    struct Case {
        const char* text;
        bool ok;
        int y, m, d, h, mi, s, doy;
    };
    // The format is strict: two digits for month and day, and a time only with its seconds. The
    // calendar is checked too, so 29 February exists in 2024, as day 31 + 29 = 60, but not in
    // 2023.
    const Case cases[] = {
        {"2026-03-10", true, 2026, 3, 10, 0, 0, 0, 69},
        {"2024-12-31T23:59:59", true, 2024, 12, 31, 23, 59, 59, 366},
        {"2024-02-29", true, 2024, 2, 29, 0, 0, 0, 60},
        {"2023-02-29", false},
        {"2026-13-01", false},
        {"2026-00-10", false},
        {"2026-3-10", false},
        {"2026-03-10T24:00:00", false},
        {"2026-03-10T12:00", false},
        {"0000-01-01", false},
        {"", false},
        {"tomorrow", false},
    };
    for (const Case& c : cases) {
        DateTime t;
        ASSERT_EQ(DateTime::TryParseLocal(c.text, t), c.ok) << c.text;
        // Rows that must be refused give no expected fields, and t is not looked at after a failed
        // parse.
        if (!c.ok) continue;
        EXPECT_EQ(t.Year(), c.y) << c.text;
        EXPECT_EQ(t.Month(), c.m) << c.text;
        EXPECT_EQ(t.Day(), c.d) << c.text;
        EXPECT_EQ(t.Hour(), c.h) << c.text;
        EXPECT_EQ(t.Minute(), c.mi) << c.text;
        EXPECT_EQ(t.Second(), c.s) << c.text;
        EXPECT_EQ(t.DayOfYear(), c.doy) << c.text;
    }
}

TEST(MissionPools, TheShippedPoolsHoldEightPlayableMissionsEach) {
    eng::Log::StartCapture();
    content::MissionPools pools = content::LoadMissionPools();
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(eng::Log::Captured().empty()) << eng::Log::Captured().front().text;
    eng::Log::StopCapture();
    Challenges challenges;
    for (const auto* pool : {&pools.easy, &pools.medium, &pools.hard}) {
        EXPECT_GE(pool->size(), 8u);
        for (const MissionData& m : *pool) {
            // An empty description would leave the player with a mission that cannot be read, so
            // such kinds may not appear in a pool.
            EXPECT_NE(challenges.GetDescription(m.misionType, m.challangeCompleteValue), "");
            EXPECT_GT(m.reward, 0);
            EXPECT_GE(m.challangeCompleteValue, 1.0f);
        }
    }
    // harder pools pay more
    EXPECT_LT(pools.easy.front().reward, pools.medium.front().reward);
    // Only the first mission of each pool is compared; the order inside a pool is not checked.
    EXPECT_LT(pools.medium.front().reward, pools.hard.front().reward);
}

TEST(MissionPools, BadEntriesAreNamedAndLeftOutAndAnEmptyPoolKeepsItsBuiltInMission) {
    testsupport::TempDataDir dir;
    {
        std::ofstream out(dir.file("missions.json"));
        // Only the first entry is good. The others have, in turn, an unknown type, a type not
        // accepted as a mission, a target of 0, a fractional target, a negative reward and no type
        // at all. Of the other pools, one is empty and one is not a list.
        out << R"({"easy": [{"type": "Jumps", "target": 4, "reward": 30},
                            {"type": "Jumpz", "target": 4, "reward": 30},
                            {"type": "BumpOpponents", "target": 4, "reward": 30},
                            {"type": "Wins", "target": 0, "reward": 30},
                            {"type": "Wins", "target": 2.5, "reward": 30},
                            {"type": "Wins", "target": 2, "reward": -1},
                            {"target": 2, "reward": 5}],
                  "medium": [],
                  "hard": "none"})";
    }
    const char* before = std::getenv("FLIPTIDE_CONTENT_DIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    std::string saved = before ? before : "";
    setenv("FLIPTIDE_CONTENT_DIR", dir.path().c_str(), 1);
    eng::Log::StartCapture();
    content::MissionPools pools = content::LoadMissionPools();
    std::vector<std::string> lines;
    for (const auto& l : eng::Log::Captured()) lines.push_back(l.text);
    eng::Log::StopCapture();
    // The environment is restored before the first ASSERT, which would leave the test early and
    // let later tests read from the temporary folder. A variable that was not set before is
    // removed, not set to an empty text.
    if (before) setenv("FLIPTIDE_CONTENT_DIR", saved.c_str(), 1);
    else unsetenv("FLIPTIDE_CONTENT_DIR");

    ASSERT_EQ(pools.easy.size(), 1u);
    EXPECT_EQ(pools.easy[0].misionType, ChallengeType::Jumps);
    EXPECT_EQ(pools.easy[0].challangeCompleteValue, 4.0f);
    EXPECT_EQ(pools.easy[0].reward, 30);
    // An empty or unusable pool falls back to one built-in mission, so there is something to hand
    // out.
    EXPECT_EQ(pools.medium.size(), 1u);
    EXPECT_EQ(pools.hard.size(), 1u);
    const char* fields[] = {"easy[1].type",   "easy[2].type", "easy[3].target", "easy[4].target",
                            "easy[5].reward", "easy[6].type", "'medium'",       "'hard'"};
    for (const char* f : fields) {
        bool named = false;
        // File and field must be named in the same log line, so that whoever edits the content can
        // find the faulty entry by its index, counted from 0.
        for (const auto& l : lines)
            named = named || (l.find("missions.json") != std::string::npos && l.find(f) != std::string::npos);
        EXPECT_TRUE(named) << f;
    }
}

}  // namespace
