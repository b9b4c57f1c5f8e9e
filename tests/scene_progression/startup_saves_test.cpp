#include <filesystem>

#include "ProgressionFixture.h"
#include "game/progression/Ledger.h"

namespace {

using StartupSaves = ProgressionFixture;

// Every start-up change (the migration, the day, the missions handed out, the first run) is on
// disk once the first frame has run, as a relaunch would read it.
TEST_F(StartupSaves, AFreshStartLeavesEveryStartUpChangeInTheFiles) {
    clock->Set(At(2026, 3, 14));
    GameLogic::afterLoad = [] { Var::tutorialCompleted = true; };  // as --tutorial-done
    LoadScene();
    Frames(1);
    std::optional<SaveData> saved = SaveFile();
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->firstRunEver);
    EXPECT_EQ(saved->lastDay, 73);
    EXPECT_EQ(saved->missionsSeen, 1);
    EXPECT_TRUE(saved->recievedUpdate2);
    EXPECT_DOUBLE_EQ(saved->totalScore, 10);
    std::optional<CurrentMissions> missions = MissionsFile();
    ASSERT_TRUE(missions.has_value());
    EXPECT_EQ(missions->missions.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(data->file("ShopData.dat")));
}

// While the scene starts, bookkeeping waits for the last Start; coins never wait.
TEST_F(StartupSaves, HeldBookkeepingIsWrittenAfterTheStartsButCoinsAtOnce) {
    struct Case {
        const char* what;
        void (*act)();
        bool atOnce;
    } cases[] = {
        {"a new day", [] { Var::SaveData(); }, false},
        {"coins credited", [] { Ledger::Credit(25); }, true},
        {"coins spent", [] { Ledger::Spend(5); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launch();
        Var::totalScore = 100;
        Var::SaveData();
        ASSERT_NE(SaveFile()->lastDay, 200);
        Var::HoldSavesUntilStartsRun();
        Var::lastDay = 200;
        c.act();
        const double balance = Var::totalScore;
        EXPECT_EQ(SaveFile()->lastDay == 200, c.atOnce);
        EXPECT_DOUBLE_EQ(SaveFile()->totalScore, balance) << "the balance never waits";
        Frames(1);
        EXPECT_EQ(SaveFile()->lastDay, 200);
        EXPECT_DOUBLE_EQ(SaveFile()->totalScore, balance);
        engine.reset();
        Var::ResetToInitialValues();
    }
}

// An engine that ends before its Starts have run leaves no save behind, nor a hold that never ends.
TEST_F(StartupSaves, AHoldLeftByAnEndedEngineIsWrittenBeforeTheFileIsReadAgain) {
    Launch();
    Var::HoldSavesUntilStartsRun();
    Var::lastDay = 200;
    Var::SaveData();
    engine.reset();
    Var::LoadData();
    EXPECT_EQ(Var::lastDay, 200);
    EXPECT_EQ(SaveFile()->lastDay, 200);
    Var::lastDay = 201;
    Var::SaveData();
    EXPECT_EQ(SaveFile()->lastDay, 201) << "no hold is left";
}

}  // namespace
