/*
 * Launches the program headless on the test's own data folder and judges it by exit code, printed
 * output, files and the Var values it leaves behind. Tests start from Options(), change what the
 * case is about and go through Run(). A save or a folder lock has to be in place before Run(),
 * which returns only when the launch is over.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/FileUtil.h"
#include "game/progression/SaveFileFormat.h"
#include "game/progression/Var.h"
#include "support/GameSceneFixture.h"
#include "support/HeadlessLaunch.h"

namespace {

class Launch : public testsupport::GameSceneFixture {
protected:
    LaunchOptions Options() {
        LaunchOptions o = testsupport::FreshHeadlessLaunch(data->path(), 4);
        o.tutorialDone = true;
        return o;
    }
    // The code starts at -1, so a launch that sets none is not taken for a success.
    int Run(const LaunchOptions& o, std::string* out = nullptr) {
        int code = -1;
        std::string printed = testsupport::RunCapturingOutput(o, code);
        if (out) *out = printed;
        return code;
    }
};

TEST_F(Launch, ASecondInstanceOnTheSameDataFolderIsRefusedAndTouchesNothing) {
    eng::FolderLock other;
    // The test itself plays the first instance: it holds the lock through the first Run() and
    // gives it up before the second.
    ASSERT_EQ(other.Acquire(data->path()), eng::FolderLock::Result::Locked);
    std::string printed;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(Options(), &printed), kExitDataFolderInUse);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed.empty()) << "no race was run";
    EXPECT_NE(said.find("another instance"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(data->file("saveData.bin")));
    other.Release();
    EXPECT_EQ(Run(Options(), &printed), 0) << "the folder is free again";
}

// A save at the edges of every range: the race is still played to its end, and counters stay
// at their limit instead of wrapping.
TEST_F(Launch, ARaceOnASaveAtTheLimitsEnds) {
    SaveData rec;
    rec.speedLevel = -5;  // once a boat without speed: the race never ended
    rec.startingLevel = INT_MAX;
    rec.tutorialCompleted = true;
    rec.jumps = rec.jumpsTotal = rec.totalFlips = rec.flipCount = rec.coinsFromFlipsTotal = INT_MAX;
    rec.timesFinishedTotal = rec.coinsEarnedTotal = rec.overtakesTotal = INT_MAX;
    rec.bestFlipsInRun = INT_MAX;
    rec.earningLevel = rec.boostLevel = INT_MAX;
    rec.totalScore = 1e300;
    auto bytes = SaveFileFormat::Write(rec);
    ASSERT_TRUE(eng::WriteFileAtomically(data->file("saveData.bin"), bytes.data(), bytes.size()));
    LaunchOptions o = Options();
    o.tutorialDone = false;
    std::string printed;
    ASSERT_EQ(Run(o, &printed), 0);
    // parse() throws on stray text around the JSON, so the run must print nothing but its report.
    auto j = nlohmann::json::parse(printed);
    EXPECT_EQ(j["level"], Var::maxStartingLevel);
    EXPECT_GT(j["distance"].get<double>(), 100.0);
    // Levels are brought into range from both ends: the saved -5 comes up to 1, while INT_MAX
    // comes down to the upper limit.
    EXPECT_EQ(Var::speedLevel, 1);
    EXPECT_EQ(Var::totalFlips, INT_MAX);
    EXPECT_EQ(Var::coinsEarnedTotal, INT_MAX);
    EXPECT_EQ(Var::earningLevel, Var::maxUpgradeLevel);
    EXPECT_GE(Var::totalScore, 1e15) << "the balance at its cap, plus the race's coins";
}

TEST_F(Launch, AScreenshotThatIsNotWrittenFailsTheRun) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);  // no window system needed; keeps an explicit choice
    LaunchOptions o = Options();
    o.autopilot = false;
    o.report.clear();
    o.frames = 3;
    // The parent folders do not exist, so the file cannot be opened, and the exit code has to say
    // so.
    o.screenshot = data->file("no/such/folder/shot.png");
    EXPECT_NE(Run(o), 0);
    EXPECT_FALSE(std::filesystem::exists(o.screenshot));
}

TEST_F(Launch, AFrameTimeThatMovesNoClockStillStopsTheRun) {
    LaunchOptions o = Options();
    // Adding NaN to a clock makes it NaN, and every ordered comparison with NaN is false, so a
    // check for elapsed time would never come true. The run must end another way, with code 1.
    o.frameSeconds = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Run(o), 1);
}

}  // namespace
