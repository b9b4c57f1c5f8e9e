#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Runner.h"
#include "game/boats/BotBoat.h"
#include "game/progression/Var.h"
#include "support/GameSceneFixture.h"
#include "support/TempDataDir.h"

namespace {

class RacesLoop : public testsupport::GameSceneFixture {
protected:
    // `races` races in one process through the menus, as `fliptide --races` plays them.
    std::vector<nlohmann::json> Play(const std::string& folder, int races, bool tutorialDone, int& code) {
        Var::ResetToInitialValues();
        BotBoat::started = false;
        Pawn::baseNormalSpeed = 6.0f;
        LaunchOptions o;
        o.headless = true;
        o.autopilot = true;
        o.races = races;
        o.seed = 4;
        o.seedGiven = true;
        o.tutorialDone = tutorialDone;
        o.report = "json";
        o.dataDir = folder;
        testing::internal::CaptureStdout();
        code = RunGame(o);
        std::istringstream out(testing::internal::GetCapturedStdout());
        std::vector<nlohmann::json> lines;
        for (std::string line; std::getline(out, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

TEST_F(RacesLoop, EveryRaceCreditsItsCoinsOnceAndTheSaveAgrees) {
    for (bool tutorialDone : {true, false}) {
        testsupport::TempDataDir install;  // a fresh install each time
        int code = -1;
        std::vector<nlohmann::json> races = Play(install.path(), 3, tutorialDone, code);
        EXPECT_EQ(code, 0) << tutorialDone;
        ASSERT_EQ(races.size(), 3u) << tutorialDone;
        double balance = races[0]["balance_before"].get<double>();
        for (const auto& r : races) {
            EXPECT_EQ(r["balance_before"].get<double>(), balance) << r.dump();
            EXPECT_GT(r["coins_in_run"].get<double>(), 0.0) << r.dump();
            EXPECT_EQ(r["coins_credited"].get<double>(), r["coins_in_run"].get<double>()) << r.dump();
            EXPECT_EQ(r["balance_after"].get<double>(), balance + r["coins_in_run"].get<double>()) << r.dump();
            EXPECT_EQ(r["screens"], nlohmann::json::array({"InGame", "GameOver", "MainScreen"})) << r.dump();
            EXPECT_FALSE(r["doubled"].get<bool>());
            balance = r["balance_after"].get<double>();
        }
        Var::ResetToInitialValues();
        Var::LoadData();
        EXPECT_EQ(Var::totalScore, balance) << "the save file after the process";
        EXPECT_TRUE(Var::tutorialCompleted);
    }
}

}  // namespace
