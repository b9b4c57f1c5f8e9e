#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/nubo/Clock.h"
#include "game/progression/MissionObjectUI.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/SaveFileFormat.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"
#include "support/GameSceneFixture.h"

// The real game on a day the test chooses, with the tutorial done. A relaunch starts from the
// files as a new launch of the game would.
class ProgressionFixture : public testsupport::GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        clock = std::make_shared<Nubo::FakeClock>(At(2026, 3, 10, 12));
        Nubo::Clock::Use(clock);
    }
    void TearDown() override {
        GameLogic::afterLoad = nullptr;
        Nubo::Clock::Use(nullptr);
        GameSceneFixture::TearDown();
    }
    static Nubo::DateTime At(int y, int m, int d, int h = 12, int mi = 0, int s = 0) {
        Nubo::DateTime t;
        EXPECT_TRUE(Nubo::DateTime::FromLocalDate(y, m, d, h, mi, s, t));
        return t;
    }
    void Launch() {
        // A later launch of the session: the main menu comes first, the missions after a race.
        GameLogic::afterLoad = [] {
            Var::tutorialCompleted = true;
            Var::firstRunInSession = false;
        };
        LoadScene();
        GameLogic::afterLoad = nullptr;
        Frames(2);
        logic = The::gameLogic.get();
        ui = The::gameUI.get();
        screen = The::missionScreen.get();
        ASSERT_TRUE(logic && ui && screen);
        ASSERT_EQ(screen->missions.size(), 3u);
    }
    void Relaunch() {
        engine.reset();
        Var::ResetToInitialValues();
        Launch();
    }
    MissionObjectUI* Card(int i) const { return screen->missions[static_cast<size_t>(i)].get(); }
    std::optional<CurrentMissions> MissionsFile() const {
        std::ifstream in(data->file("MissionData.dat"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return SaveFileFormat::ReadCurrentMissions(bytes);
    }
    std::optional<SaveData> SaveFile() const {
        std::ifstream in(data->file("saveData.bin"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return SaveFileFormat::ReadSaveData(bytes);
    }
    // The race ends in a crash after the counters moved; the missions screen follows it.
    void EndRaceAndShowMissions() {
        logic->gameState = GameState::Gameplay;
        Var::scoreInRun = 0;
        logic->GameOver(GameOverType::Crash, 0.3f);
        Seconds(0.35f);
    }

    std::shared_ptr<Nubo::FakeClock> clock;
    GameLogic* logic = nullptr;
    GuiControl* ui = nullptr;
    MissionScreen* screen = nullptr;
};
