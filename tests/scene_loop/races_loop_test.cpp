#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/HeadlessLaunch.h"
#include "app/Cli.h"
#include "app/Runner.h"
#include "game/boats/BotBoat.h"
#include "game/progression/Var.h"
#include "support/GameSceneFixture.h"
#include "support/TempDataDir.h"

namespace {

double Spent(const nlohmann::json& race) {
    double sum = 0;
    for (const auto& b : race["bought"]) sum += b["price"].get<double>();
    return sum;
}

class RacesLoop : public testsupport::GameSceneFixture {
protected:
    // `races` races in one process through the menus, as `fliptide --races` plays them.
    std::vector<nlohmann::json> Play(const std::string& folder, int races, bool tutorialDone, int& code) {
        return HeadlessLaunch(folder, 4, races, tutorialDone, code);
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
        int doubled = 0;
        double missionRewards = 0;
        for (const auto& r : races) {
            const double coins = r["coins_in_run"].get<double>(), credited = r["coins_credited"].get<double>();
            EXPECT_EQ(r["balance_before"].get<double>(), balance) << r.dump();
            EXPECT_GT(coins, 0.0) << r.dump();
            // The autopilot takes the double's video on every second result: that race is
            // credited more than it earned on the water, and only then.
            if (r["doubled"].get<bool>()) {
                ++doubled;
                EXPECT_GT(credited, coins) << r.dump();
            } else {
                EXPECT_EQ(credited, coins) << r.dump();
            }
            // Missions done in the race are paid on the missions screen, which comes first while
            // the day's set is not complete.
            const double rewards = r["missions"]["rewards"].get<double>();
            EXPECT_GE(rewards, 0.0) << r.dump();
            missionRewards += rewards;
            EXPECT_NEAR(r["balance_after"].get<double>(), balance + credited + rewards - Spent(r), 1e-6) << r.dump();
            // After the result, every boat bought is one visit to the shop and back.
            nlohmann::json screens = r["screens"];
            size_t boats = 0;
            for (const auto& b : r["bought"]) boats += b["item"].get<std::string>().rfind("boat:", 0) == 0;
            const nlohmann::json visit = nlohmann::json::array({"Shop", "MainScreen"});
            for (size_t k = 0; k < boats && screens.size() >= 2; ++k) {
                EXPECT_EQ(nlohmann::json(screens.end() - 2, screens.end()), visit) << r.dump();
                screens.erase(screens.end() - 2, screens.end());
            }
            if (screens.size() == 4u)
                EXPECT_EQ(screens, nlohmann::json::array({"InGame", "MissionScreen", "GameOver", "MainScreen"}))
                    << r.dump();
            else EXPECT_EQ(screens, nlohmann::json::array({"InGame", "GameOver", "MainScreen"})) << r.dump();
            EXPECT_TRUE(rewards == 0.0 || screens.size() == 4u) << "paid only on the missions screen: " << r.dump();
            balance = r["balance_after"].get<double>();
        }
        EXPECT_GE(doubled, 1) << tutorialDone;
        EXPECT_GT(missionRewards, 0.0) << tutorialDone << ": the first day's easy card is done within three races";
        Var::ResetToInitialValues();
        Var::LoadData();
        EXPECT_NEAR(Var::totalScore, balance, 0.005) << "the save file after the process (the line shows hundredths)";
        EXPECT_TRUE(Var::tutorialCompleted);
    }
}

}  // namespace
