/*
 * Runs the game headless twice on one data folder, once for each of two seeds. The first launch
 * must play the tutorial through to a win, and the second must find in that folder's save that the
 * tutorial is over and start level 0 against other racers.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/HeadlessLaunch.h"
#include "app/Cli.h"
#include "app/Runner.h"
#include "game/boats/BotBoat.h"
#include "game/progression/Var.h"
#include "support/GameSceneFixture.h"
#include "support/TempDataDir.h"

namespace {

class TutorialRun : public testsupport::GameSceneFixture {
protected:
    // One autopilot launch on `folder`, as `fliptide --headless --autopilot --report json` runs.
    nlohmann::json Launch(const std::string& folder, uint32_t seed, int& code) {
        std::vector<nlohmann::json> lines = HeadlessLaunch(folder, seed, 0, false, code);
        // No output gives a null JSON value, on which the caller's value() throws, so the test
        // still fails.
        return lines.empty() ? nlohmann::json() : lines.back();
    }
};

TEST_F(TutorialRun, AFreshInstallPlaysTheTutorialToItsEndThenRacesTheFirstLevel) {
    for (uint32_t seed : {1u, 7u}) {
        testsupport::TempDataDir install;
        int code = -1;
        nlohmann::json first = Launch(install.path(), seed, code);
        EXPECT_EQ(code, 0) << seed;
        EXPECT_EQ(first.value("tutorial", false), true) << first.dump();
        EXPECT_EQ(first["racers"], 1) << first.dump();
        // The course's end, not a crash that stopped it.
        EXPECT_EQ(first["type"], "WinRace") << first.dump();
        EXPECT_GT(first["distance"].get<double>(), 800.0) << first.dump();
        EXPECT_GT(first["flips"].get<int>(), 0) << first.dump();

        // Without this reset, values the launch left in memory could satisfy the checks even if
        // the file lacked them.
        Var::ResetToInitialValues();
        Var::LoadData();
        EXPECT_TRUE(Var::tutorialCompleted) << "the save file after the tutorial";
        EXPECT_EQ(Var::startingLevel, 0);

        // tutorialDone is false here too, so the skipped tutorial can come only from the saved
        // data.
        nlohmann::json next = Launch(install.path(), seed, code);
        EXPECT_EQ(code, 0) << seed;
        EXPECT_FALSE(next.contains("tutorial")) << next.dump();
        EXPECT_EQ(next["level"], 0) << next.dump();
        EXPECT_GT(next["racers"].get<int>(), 1) << next.dump();
    }
}

}  // namespace
