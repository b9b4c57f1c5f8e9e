/*
 * Puts damaged, odd or out-of-range data where the game keeps its saves and preferences, then
 * checks that loading still ends with usable values. The tests write into the fixture's folder,
 * call the Var or PlayerPrefs loaders, and look at the Var fields, the files left behind and the
 * captured log. Var and the preferences are shared state, so tests that load repeatedly reset or
 * reload them between rounds. Loads that might block run in a child process with a time limit.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "ProgressionTestUtil.h"
#include "engine/core/Prefs.h"
#include "game/nubo/Prefs.h"
#include "game/progression/SaveFileFormat.h"
#include "game/progression/Var.h"

using progtest::Bytes;
using progtest::readFile;
using progtest::writeFile;
namespace fs = std::filesystem;

namespace {

class HostileFiles : public progtest::FreshGame {
protected:
    void Launch() {
        Prefs::LoadGameSettings();
        Var::LoadData();
        Var::LoadOrMigrateShopData();
        Var::LoadMissionData();
    }
};

// Runs `body` in a child process that is stopped after a few seconds; true when it finished by
// itself. Whatever it did to the files stays for the parent to look at.
bool FinishesInTime(const std::function<void()>& body) {
    // The child works on a copy of memory, so only its files and exit status reach the parent;
    // changes to Var and failed checks inside it do not.
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        // If this takes too long, the alarm signal ends the child. On a normal return _exit leaves
        // at once, without running the exit handlers copied from the parent.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An end by signal is not a normal exit, so a timeout gives false, just as a non-zero exit
    // code does.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(HostileFiles, APipeOrAFolderUnderAFileNameNeitherHangsNorStopsTheGame) {
    // Opening a pipe for reading normally waits until somebody opens it for writing, so a plain
    // read of such a file would never return.
    for (const char* name : {"saveData.bin", "ShopData.dat", "MissionData.dat", "prefs.json"}) {
        for (bool folder : {false, true}) {
            SCOPED_TRACE(std::string(name) + (folder ? " as a folder" : " as a pipe"));
            // Each of the eight rounds starts from initial values and an empty folder, so one odd
            // entry cannot affect the next round.
            Var::ResetToInitialValues();
            eng::PlayerPrefs::Reload();
            for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
            std::string path = dir.file(name);
            ASSERT_EQ(folder ? ::mkdir(path.c_str(), 0755) : ::mkfifo(path.c_str(), 0644), 0);
            ASSERT_TRUE(FinishesInTime([&] {
                eng::Log::SetEcho(false);
                Launch();
                // These are the values of a new game. A mismatch has to leave through the exit
                // code, as an EXPECT in the child would go unseen by the parent.
                if (Var::totalScore != 10 || Var::boughtShips != std::vector<std::string>{"SnowMobile2"}) ::_exit(3);
            }));
            // The odd file is out of the way or left alone, and the game's own files are whole.
            EXPECT_TRUE(SaveFileFormat::ReadSaveData(readFile(dir.file("saveData.bin"))));
        }
    }
}

TEST_F(HostileFiles, ADamagedSaveNeverOverwritesAKeptOneAndOnlyTheNewestTenStay) {
    for (int n = 1; n <= 1000; ++n) writeFile(dir.file("saveData.bin.corrupt-" + std::to_string(n)), {1});
    const Bytes bad = {0, 1, 2, 3};
    writeFile(dir.file("saveData.bin"), bad);
    Var::LoadData();
    // The new copy takes the number after the highest one, 1001, and leaves existing copies as
    // they are.
    EXPECT_EQ(readFile(dir.file("saveData.bin.corrupt-1001")), bad);
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with("saveData.bin.corrupt-")) ++kept;
    EXPECT_EQ(kept, 10);
    // The ten newest are 992 to 1001. They have to be ordered as numbers: as text, 1001 sorts
    // before 992 and would be taken for an old one.
    EXPECT_TRUE(fs::exists(dir.file("saveData.bin.corrupt-992")));
    EXPECT_FALSE(fs::exists(dir.file("saveData.bin.corrupt-991")));
    EXPECT_TRUE(eng::Log::Contains("older kept copies")) << "removing kept copies is said";
}

TEST_F(HostileFiles, EveryUnreadablePreferencesFileIsKept) {
    const std::string texts[] = {"{ not json", "[1, 2", "\xFF\xFE"};
    for (const auto& t : texts) {
        writeFile(dir.file("prefs.json"), Bytes(t.begin(), t.end()));
        eng::PlayerPrefs::Reload();
        // The unreadable file holds no usable value, so the caller's default of 7 comes back.
        EXPECT_EQ(eng::PlayerPrefs::GetInt("AudioEnabled", 7), 7);
    }
    for (int i = 0; i < 3; ++i) {
        // Copies are numbered from 1 in the order the files were met, and each must hold its own
        // text unchanged.
        Bytes kept = readFile(dir.file("prefs.json.bad-" + std::to_string(i + 1)));
        EXPECT_EQ(std::string(kept.begin(), kept.end()), texts[i]);
    }
    // A value that is not UTF-8 is stored mended instead of failing the whole file.
    eng::PlayerPrefs::SetString("selectedShipName",
                                "Rac\xFF"
                                "er");
    eng::PlayerPrefs::Reload();
    EXPECT_EQ(eng::PlayerPrefs::GetString("selectedShipName"),
              "Rac\xEF\xBF\xBD"
              "er");
}

TEST_F(HostileFiles, ALinkAtTheOldTemporaryNameIsNeverWrittenThrough) {
    const std::string outside = dir.file("outside.txt");
    writeFile(outside, {'k', 'e', 'e', 'p'});
    // Opening one of these names for writing would follow the link and overwrite the file it
    // points to.
    for (const char* name : {"saveData.bin.tmp", "ShopData.dat.tmp", "prefs.json.tmp"})
        fs::create_symlink(outside, dir.file(name));
    ASSERT_TRUE(Var::SaveData());
    Var::ClearShips();
    ASSERT_TRUE(Var::SaveShopData());
    eng::PlayerPrefs::SetInt("AudioEnabled", 0);
    EXPECT_EQ(readFile(outside), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(SaveFileFormat::ReadSaveData(readFile(dir.file("saveData.bin"))));
    EXPECT_TRUE(SaveFileFormat::ReadShopData(readFile(dir.file("ShopData.dat"))));
}

// --------------------------------------------------------------- values out of range

TEST_F(HostileFiles, SavedValuesComeBackInsideTheirRangesWithALineNamingTheField) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A field name to look for in the log, a function that spoils that field in a record, and a
    // check of what was loaded.
    struct Case {
        const char* field;
        std::function<void(SaveData&)> store;
        std::function<bool()> loaded;
    };
    // Numbers beyond a limit move to that limit, which differs by field: a negative startingLevel
    // becomes 0 but a negative speedLevel 1. NaN lies on neither side of a range, so it gets a
    // fixed value, 0 for the score and 3300 for the sensitivity, while infinity goes to the upper
    // limit.
    const Case cases[] = {
        {"startingLevel", [](SaveData& r) { r.startingLevel = INT_MAX; },
         [] { return Var::startingLevel == Var::maxStartingLevel; }},
        {"startingLevel", [](SaveData& r) { r.startingLevel = -4; }, [] { return Var::startingLevel == 0; }},
        {"speedLevel", [](SaveData& r) { r.speedLevel = -3; }, [] { return Var::speedLevel == 1; }},
        {"boostLevel", [](SaveData& r) { r.boostLevel = 0; }, [] { return Var::boostLevel == 1; }},
        {"earningLevel", [](SaveData& r) { r.earningLevel = INT_MAX; },
         [] { return Var::earningLevel == Var::maxUpgradeLevel; }},
        {"timesUpgradedInLevel", [](SaveData& r) { r.timesUpgradedInLevel = 99; },
         [] { return Var::timesUpgradedInLevel == 5; }},
        {"missionsSeen", [](SaveData& r) { r.missionsSeen = -1; }, [] { return Var::missionsSeen == 0; }},
        {"missionDate", [](SaveData& r) { r.missionDate = 420; }, [] { return Var::missionDate == 500; }},
        {"lastDay", [](SaveData& r) { r.lastDay = 9999; }, [] { return Var::lastDay == 366; }},
        {"timesWonTotal", [](SaveData& r) { r.timesWonTotal = INT_MIN; }, [] { return Var::timesWonTotal == 0; }},
        {"totalScore", [nan](SaveData& r) { r.totalScore = nan; }, [] { return Var::totalScore == 0; }},
        {"totalScore", [inf](SaveData& r) { r.totalScore = inf; }, [] { return Var::totalScore == 1e15; }},
        {"bestDistance", [](SaveData& r) { r.bestDistance = -5; }, [] { return Var::bestDistance == 0; }},
        {"controlSensitivity", [](SaveData& r) { r.controlSensitivity = std::numeric_limits<float>::quiet_NaN(); },
         [] { return Var::controlSensitivity == 3300.0f; }},
    };
    for (const auto& c : cases) {
        SaveData rec;
        // Set before the case spoils the record, so the score cases can replace it and the others
        // can show that it survives.
        rec.totalScore = 250;
        c.store(rec);
        writeFile(dir.file("saveData.bin"), SaveFileFormat::Write(rec));
        Var::ResetToInitialValues();
        eng::Log::StartCapture();
        Var::LoadData();
        EXPECT_TRUE(c.loaded()) << c.field;
        // Exactly one line means that the untouched fields of a default record are accepted
        // without a message.
        ASSERT_EQ(eng::Log::Captured().size(), 1u) << c.field;
        // The blanks around the name keep it from matching inside a longer word.
        EXPECT_NE(eng::Log::Captured()[0].text.find(std::string(" ") + c.field + " "), std::string::npos)
            << eng::Log::Captured()[0].text;
        if (std::string(c.field) != "totalScore") {
            EXPECT_EQ(Var::totalScore, 250) << "the rest is kept";
        }
    }
    // Values at the top of their range are fine as they are.
    SaveData rec;
    rec.totalFlips = INT_MAX;
    rec.startingLevel = Var::maxStartingLevel;
    writeFile(dir.file("saveData.bin"), SaveFileFormat::Write(rec));
    eng::Log::StartCapture();
    Var::LoadData();
    EXPECT_EQ(Var::totalFlips, INT_MAX);
    EXPECT_TRUE(eng::Log::Captured().empty());
}

TEST_F(HostileFiles, OldPreferencesOutOfRangeAreBroughtInToo) {
    // No save file is written here, so LoadData has to take the values from the preferences.
    eng::PlayerPrefs::SetInt("speedLevel", -7);
    eng::PlayerPrefs::SetInt("startingLevel", INT_MAX);
    Var::LoadData();
    EXPECT_EQ(Var::speedLevel, 1);
    EXPECT_EQ(Var::startingLevel, Var::maxStartingLevel);
    // The new save must hold the corrected level too, not just the variable in memory.
    EXPECT_EQ(SaveFileFormat::ReadSaveData(readFile(dir.file("saveData.bin")))->speedLevel, 1);
}

TEST(Counters, RaiseStopsAtTheIntLimits) {
    struct Case {
        int from;
        double by;
        int want;
    };
    // INT_MAX - 1 plus 5 does not fit an int, and signed overflow is undefined, so the limit has
    // to apply before the result becomes an int. NaN leaves the counter as it was.
    const Case cases[] = {
        {5, 1, 6},
        {INT_MAX - 1, 5, INT_MAX},
        {INT_MAX, 1, INT_MAX},
        {0, 1e12, INT_MAX},
        {3, 2.9, 5},  // whole coins only, as an int conversion takes them
        {INT_MIN, -1, INT_MIN},
        {7, std::numeric_limits<double>::quiet_NaN(), 7},
        {7, std::numeric_limits<double>::infinity(), INT_MAX},
    };
    for (const auto& c : cases) {
        int counter = c.from;
        Var::Raise(counter, c.by);
        EXPECT_EQ(counter, c.want) << c.from << " + " << c.by;
    }
}

TEST_F(HostileFiles, MissionValuesOutOfRangeGiveNewMissionsOrAreBroughtIn) {
    // The card under test goes in the middle, between two valid ones, which is why the last check
    // reads index 1.
    auto load = [&](MissionSaveData bad) {
        std::vector<MissionSaveData> cards = {
            {ChallengeType::Jumps, 5, false, 50}, bad, {ChallengeType::TotalFlips, 3, true, 10}};
        ASSERT_TRUE(Var::WriteMissionData(CurrentMissions(cards)));
    };
    load({static_cast<ChallengeType>(999), 5, false, 50});
    // An unknown type or a NaN goal makes the whole set unusable, not just the one card.
    EXPECT_FALSE(Var::LoadMissionData());
    load({ChallengeType::Wins, std::numeric_limits<double>::quiet_NaN(), false, 50});
    EXPECT_FALSE(Var::LoadMissionData());
    load({ChallengeType::Wins, 2, false, -100});
    auto m = Var::LoadMissionData();
    ASSERT_TRUE(m);
    // A negative reward can be mended, so the set is kept and the reward becomes 0.
    EXPECT_EQ(m->missions[1].reward, 0);
}

}  // namespace
