/*
 * Plays whole races through the headless launch and judges them by the exit code and the JSON text
 * they print. The launch options carry the seed, level and tutorial choice, and the captured
 * output is parsed back into fields. The fixture's data folder holds the save, so a test can write
 * one there first and see which source the race obeys.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/progression/Var.h"
#include "support/GameSceneFixture.h"
#include "support/HeadlessLaunch.h"

namespace {

class AutopilotRace : public testsupport::GameSceneFixture {
protected:
    // One headless autopilot race as `scripts/play` runs it; returns what it printed.
    std::string Race(uint32_t raceSeed, int& code) {
        LaunchOptions o = testsupport::FreshHeadlessLaunch(data->path(), raceSeed);
        o.tutorialDone = true;
        return testsupport::RunCapturingOutput(o, code);
    }
};

TEST_F(AutopilotRace, PlaysOneRaceToItsEndAndReplaysItExactly) {
    int code1 = -1, code2 = -1;
    std::string first = Race(11, code1);
    std::string second = Race(11, code2);
    EXPECT_EQ(code1, 0);
    EXPECT_EQ(code2, 0);
    EXPECT_EQ(first, second) << "same seed, same race";

    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.back(), '\n');
    // The first newline is also the last character, so exactly one line was printed and the whole
    // text can go to the parser.
    ASSERT_EQ(first.find('\n'), first.size() - 1) << "one line";
    auto j = nlohmann::json::parse(first);
    EXPECT_EQ(j["event"], "race_end");
    EXPECT_EQ(j["seed"], 11);
    EXPECT_EQ(j["level"], 0);
    EXPECT_EQ(j["type"], "WinRace") << "seed 11 on the first course: the autopilot wins";
    EXPECT_EQ(j["place"], 1);
    for (const char* key :
         {"place", "racers", "bots_spawned", "game_time", "flips", "jumps", "ramp_jumps", "coins_in_run", "distance"})
        EXPECT_TRUE(j.contains(key) && j[key].is_number()) << key;
    EXPECT_GT(j["game_time"].get<double>(), 5.0);
    EXPECT_GT(j["distance"].get<double>(), 100.0);
    EXPECT_GE(j["jumps"].get<int>(), 1) << "the simple jump comes early on every course";
}

TEST_F(AutopilotRace, LevelAndTutorialFlagsWinOverTheSave) {
    // The save says level 6 and the option says 2, so the level printed at the end shows which of
    // them was used.
    Var::startingLevel = 6;
    Var::tutorialCompleted = false;
    ASSERT_TRUE(Var::SaveData());
    LaunchOptions o = testsupport::FreshHeadlessLaunch(data->path(), 2);
    o.level = 2;
    int code = -1;
    auto j = nlohmann::json::parse(testsupport::RunCapturingOutput(o, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["racers"], 1) << "the tutorial (not done in the save) has no racers";
}

}  // namespace
