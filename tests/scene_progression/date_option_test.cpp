/*
 * Follows the date option from the command line, through ParseCommandLine, to a clock that moves
 * with the engine's time.
 */
#include <string>
#include <vector>

#include "ProgressionFixture.h"
#include "app/Cli.h"
#include "engine/log/Log.h"

namespace {

int Parse(std::vector<std::string> args, LaunchOptions& options) {
    // Must come before the pointers are gathered, since inserting moves the strings they point
    // into.
    args.insert(args.begin(), "fliptide");
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(DateOption, ADayStartsAtNoonATimeIsTakenAsGivenNonsenseIsRefused) {
    LaunchOptions noon;
    // -1 lets the launch go on, 2 refuses it. Day 69 is 31 + 28 + 10.
    ASSERT_EQ(Parse({"--headless", "--date", "2026-03-10"}, noon), -1);
    ASSERT_TRUE(noon.date);
    EXPECT_EQ(noon.date->DayOfYear(), 69);
    EXPECT_EQ(noon.date->Hour(), 12);
    LaunchOptions late;
    ASSERT_EQ(Parse({"--date", "2026-03-10T23:59:30"}, late), -1);
    EXPECT_EQ(late.date->Minute(), 59);
    EXPECT_EQ(late.date->Second(), 30);
    LaunchOptions none;
    ASSERT_EQ(Parse({"--headless"}, none), -1);
    EXPECT_FALSE(none.date);
    // A day that does not exist, another layout, and an hour past 23.
    for (const char* bad : {"2026-02-30", "10/03/2026", "2026-03-10T25:00:00"}) {
        LaunchOptions o;
        EXPECT_EQ(Parse({"--date", bad}, o), 2) << bad;
    }
}

using StartedClockRun = ProgressionFixture;

// The clock of a launch on a given day runs on with the game, so a run can cross midnight.
TEST_F(StartedClockRun, RunsOnWithTheEnginesTimeAcrossMidnight) {
    Launch();
    // Two seconds before midnight plus three seconds of play gives 00:00:01 on the 11th.
    Nubo::Clock::Use(std::make_shared<Nubo::StartedClock>(At(2026, 3, 10, 23, 59, 58)));
    EXPECT_EQ(Nubo::Clock::Current().Now().Day(), 10);
    Seconds(3.0f);
    Nubo::DateTime now = Nubo::Clock::Current().Now();
    EXPECT_EQ(now.Day(), 11);
    EXPECT_EQ(now.Hour(), 0);
    EXPECT_EQ(now.Second(), 1);
}

}  // namespace
