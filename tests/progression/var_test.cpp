/*
 * Tests the game's global progress state in Var: its level formulas, and how it is loaded, saved,
 * migrated from old preferences and reset. Most tests put files or preferences in place, run the
 * start-up calls, then compare Var with what a separate parse of the files shows. Since Var is
 * global, a restart is imitated by resetting its values and loading again. Loading the save must
 * come before the shop step, because the save decides whether the old boat list is reset. The last
 * tests feed in damaged files, which must be set aside and treated as missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ProgressionTestUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "game/nubo/Prefs.h"
#include "game/progression/SaveFileFormat.h"
#include "game/progression/Var.h"

using eng::PlayerPrefs;
using progtest::Bytes;
using progtest::readFile;
using progtest::writeFile;

namespace {

using Ships = std::vector<std::string>;

TEST(Formulas, LevelsToMultipliersAndPrices) {
    const std::pair<int, float> speed[] = {{0, 0.5f}, {1, 1.0f}, {2, 1.183f}, {5, 1.532f}, {10, 1.909f}};
    for (auto [lvl, want] : speed) EXPECT_NEAR(Var::GetSpeedMultiplier(lvl), want, 0.0005) << lvl;

    // From level 1 to 49 the expected values fit 10 * level^0.2, so level 10 gives 15.849. At 50
    // that power would give 21.867, but 21.782 is expected, so another branch has taken over by
    // then.
    const std::pair<int, float> boost[] = {{0, 0.0f},     {1, 10.0f},    {2, 11.487f},  {10, 15.849f},
                                           {49, 21.779f}, {50, 21.782f}, {100, 23.753f}};
    for (auto [lvl, want] : boost) EXPECT_NEAR(Var::GetBoostVal(lvl), want, 0.0005) << lvl;
    EXPECT_LT(Var::GetBoostVal(50) - Var::GetBoostVal(49), 0.01f) << "the second branch joins the first";

    // The values follow 0.9 + 0.1 * level. Level 1 is also compared exactly below, because even a
    // tiny rounding error there would change a payout that should equal the flip coins.
    const std::pair<int, float> earnings[] = {{0, 0.9f}, {1, 1.0f}, {2, 1.1f}, {10, 1.9f}};
    for (auto [lvl, want] : earnings) EXPECT_FLOAT_EQ(Var::GetEarningsMultiplier(lvl), want) << lvl;
    EXPECT_EQ(Var::GetEarningsMultiplier(1), 1.0f) << "a level-1 flip pays exactly the flip coins";

    // 200 coins per level, so level 7 costs 1400, with no step or cap up to 250.
    const std::pair<int, double> price[] = {{0, 0}, {1, 200}, {5, 1000}, {7, 1400}, {250, 50000}};
    for (auto [lvl, want] : price) EXPECT_EQ(Var::GetUpgradePrice(lvl), want) << lvl;
    EXPECT_EQ(Var::GetOfflineCoinAmount(), 0.0f);
}

class VarFiles : public progtest::FreshGame {
protected:
    // What the game does at start-up: the game logic, then the UI controller.
    void Launch() {
        // The order matters: LoadData sets recievedUpdate2, and LoadOrMigrateShopData uses it to
        // choose between resetting the boats and reading the shop file.
        Prefs::LoadGameSettings();
        Var::LoadData();
        Var::LoadOrMigrateShopData();
    }
    // Both helpers parse the file on disk without going through Var, so a test can tell what was
    // written from what is merely in memory.
    std::optional<SaveData> savedRecord() { return SaveFileFormat::ReadSaveData(readFile(dir.file("saveData.bin"))); }
    std::optional<ShopData> shopRecord() { return SaveFileFormat::ReadShopData(readFile(dir.file("ShopData.dat"))); }
};

TEST_F(VarFiles, LaunchValuesBeforeAnyFileIsRead) {
    // Not loaded yet is an empty optional, which differs from a list without boats.
    EXPECT_FALSE(Var::boughtShips);
    EXPECT_EQ(Var::scoreInRun, 5);
    EXPECT_EQ(Var::bestRacePosition, 1000);
    EXPECT_EQ(Var::missionDate, 500);
    EXPECT_EQ(Var::selectedShipName, "SnowMobile2");
    EXPECT_EQ(Var::controlSensitivity, 3300);
    EXPECT_EQ(Var::savePath, dir.file("saveData.bin"));
    Var::ClearShips();
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("ShopData.dat"))) << "ClearShips writes nothing";
}

TEST_F(VarFiles, FirstLaunchStartsWithTenCoinsAndTheDefaultBoat) {
    Launch();
    // These values come from the path without a save file. A fresh SaveData record, as written by
    // a reset, loads as 0 coins and boost level 5 instead.
    EXPECT_EQ(Var::totalScore, 10);
    EXPECT_EQ(Var::speedLevel, 1);
    EXPECT_EQ(Var::boostLevel, 1);
    EXPECT_EQ(Var::earningLevel, 1);
    EXPECT_FALSE(Var::tutorialCompleted);
    EXPECT_TRUE(Audio::enabled) << "sound is on when the key is missing";
    EXPECT_TRUE(Var::recievedUpdate2);
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});

    auto save = savedRecord();
    // Nothing here saved explicitly, so the start-up calls themselves must have written both
    // files.
    ASSERT_TRUE(save);
    EXPECT_EQ(save->totalScore, 10);
    EXPECT_TRUE(save->recievedUpdate2) << "the record always says the boat-list reset has run";
    auto shop = shopRecord();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->boughtShips, Ships{"SnowMobile2"});
    EXPECT_TRUE(eng::Log::Captured().empty());

    // The second launch reads the files.
    Var::ResetToInitialValues();
    Launch();
    EXPECT_EQ(Var::totalScore, 10);
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});
}

TEST_F(VarFiles, OldPreferencesAreTakenOver) {
    // Some old keys have other names than the fields they fill: fuelTankLevel feeds boostLevel,
    // totalFlips feeds flipCount and flipPointLevel feeds earningLevel. The score is a text
    // because doubles are kept as text in the preferences.
    PlayerPrefs::SetInt("fuelTankLevel", 4);
    PlayerPrefs::SetInt("totalFlips", 12);
    PlayerPrefs::SetInt("flipPointLevel", 3);
    PlayerPrefs::SetString("totalScore", "1500.5");
    PlayerPrefs::SetString("selectedShipName", "Speedy");
    PlayerPrefs::SetInt("tutorialCompleted", 1);
    Var::LoadData();
    EXPECT_EQ(Var::boostLevel, 4);
    EXPECT_EQ(Var::flipCount, 12);
    EXPECT_EQ(Var::earningLevel, 3);
    EXPECT_EQ(Var::totalScore, 1500.5);
    EXPECT_EQ(Var::selectedShipName, "Speedy");
    EXPECT_TRUE(Var::tutorialCompleted);
    // The old preferences hold no such flag, so it stays false, and that is what makes the next
    // call run the reset.
    EXPECT_FALSE(Var::recievedUpdate2);

    // The second version's reset: default boat, some records cleared, the shop file written.
    Var::LoadOrMigrateShopData();
    EXPECT_EQ(Var::flipCount, 0);
    EXPECT_EQ(Var::selectedShipName, "SnowMobile2");
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});
    // The reset is partial: levels carried over from the old keys survive it, and the saved record
    // checked below has them too.
    EXPECT_EQ(Var::boostLevel, 4);
    EXPECT_TRUE(PlayerPrefs::HasKey("fuelTankLevel")) << "old keys stay";
    ASSERT_TRUE(shopRecord());
    EXPECT_EQ(savedRecord()->boostLevel, 4);
}

TEST_F(VarFiles, OldPreferencesAfterTheSecondVersionKeepTheirCounters) {
    PlayerPrefs::SetInt("totalFlips", 12);
    // With the flag already set the reset is skipped, so the flips are kept. The default boat list
    // then lives in memory only, and no shop file is written.
    PlayerPrefs::SetInt("recievedUpdate2", 1);
    Launch();
    EXPECT_EQ(Var::flipCount, 12);
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"}) << "no shop file: the default list";
    EXPECT_FALSE(std::filesystem::exists(dir.file("ShopData.dat")));
}

TEST_F(VarFiles, SavedFieldsComeBackAndOthersStartOver) {
    // Each value differs from the one at launch, so a field lost on the way would show. The
    // fractions are exact in binary, which allows comparing with == instead of a tolerance.
    Var::totalScore = 12345.75;
    Var::startingLevel = 9;
    Var::boostLevel = 6;
    Var::tutorialCompleted = true;
    Var::firstRunEver = false;
    Var::selectedShipName = "Racer";
    Var::tempSelectedShip = "Trial";
    Var::controlSensitivity = 2500.5f;
    Var::timesBumpedOppenentTotal = 77;
    Var::luckyFindCount = 3;
    Var::bestTravelDistance = 431.25;
    Var::scoreInRun = 99;       // not saved
    Var::bestRacePosition = 2;  // not saved
    Var::recievedUpdate2 = true;
    ASSERT_TRUE(Var::SaveData());

    // Wipes the memory first; otherwise the old values would still be there and the checks would
    // pass without the file being read.
    Var::ResetToInitialValues();
    Var::LoadData();
    EXPECT_EQ(Var::totalScore, 12345.75);
    EXPECT_EQ(Var::startingLevel, 9);
    EXPECT_EQ(Var::boostLevel, 6);
    EXPECT_TRUE(Var::tutorialCompleted);
    EXPECT_FALSE(Var::firstRunEver);
    EXPECT_EQ(Var::selectedShipName, "Racer");
    EXPECT_EQ(Var::tempSelectedShip, "Trial");
    EXPECT_EQ(Var::controlSensitivity, 2500.5f);
    EXPECT_EQ(Var::timesBumpedOppenentTotal, 77);
    EXPECT_EQ(Var::luckyFindCount, 3);
    EXPECT_EQ(Var::bestTravelDistance, 431.25);
    // Fields outside the record return to their launch values, 5 and 1000, because of the reset
    // above and not because of the load.
    EXPECT_EQ(Var::scoreInRun, 5);
    EXPECT_EQ(Var::bestRacePosition, 1000);
    EXPECT_TRUE(Var::recievedUpdate2);

    // No boat being tried is a null text in the file.
    Var::tempSelectedShip.clear();
    ASSERT_TRUE(Var::SaveData());
    EXPECT_FALSE(savedRecord()->tempSelectedShip);
}

TEST_F(VarFiles, AnotherBuildsSaveFileLoads) {
    SaveData rec;
    rec.totalScore = 777;
    rec.startingLevel = 12;
    rec.selectedShipName = "Racer";
    // A null text in the file has to come back as an empty string, the form Var uses for no boat
    // being tried.
    rec.tempSelectedShip.reset();
    rec.tutorialCompleted = true;
    writeFile(dir.file("saveData.bin"), progtest::otherBuildSave(rec));
    Var::LoadData();
    EXPECT_EQ(Var::totalScore, 777);
    EXPECT_EQ(Var::startingLevel, 12);
    EXPECT_EQ(Var::selectedShipName, "Racer");
    EXPECT_EQ(Var::tempSelectedShip, "");
    EXPECT_TRUE(Var::tutorialCompleted);
    EXPECT_TRUE(eng::Log::Captured().empty());
}

TEST_F(VarFiles, StoredSensitivityZeroReadsAsDefaultAndUpdateFlagAsSet) {
    SaveData rec;
    rec.controlSensitivity = 0;
    rec.recievedUpdate2 = false;
    rec.bestFlipsInJump = 9;
    writeFile(dir.file("saveData.bin"), SaveFileFormat::Write(rec));
    Var::LoadData();
    // Zero is taken as not set and replaced by 3300, while a small value such as 1.5 below is kept
    // as it is.
    EXPECT_EQ(Var::controlSensitivity, 3300);
    // The stored false is overruled: a save file on disk is itself taken as proof that the
    // boat-list reset has run, so it is not run again on the player's boats.
    EXPECT_TRUE(Var::recievedUpdate2);

    rec.controlSensitivity = 1.5f;
    writeFile(dir.file("saveData.bin"), SaveFileFormat::Write(rec));
    Var::LoadData();
    EXPECT_EQ(Var::controlSensitivity, 1.5f);
}

TEST_F(VarFiles, ShopListRoundTripsAndANullListMeansTheDefaultBoat) {
    Var::boughtShips = Ships{"SnowMobile2", "Racer", "Yacht", "Canoe", "Jet"};
    ASSERT_TRUE(Var::SaveShopData());
    Var::boughtShips.reset();
    Var::LoadShopData();
    EXPECT_EQ(Var::boughtShips, (Ships{"SnowMobile2", "Racer", "Yacht", "Canoe", "Jet"}));

    // A record whose list was never set is a valid file, yet it loads as the default boat and
    // leaves a line in the log.
    writeFile(dir.file("ShopData.dat"), SaveFileFormat::Write(ShopData{}));
    Var::LoadShopData();
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});
    EXPECT_EQ(eng::Log::Captured().size(), 1u);
}

TEST_F(VarFiles, MissionsFileRoundTripsOrGivesNothing) {
    EXPECT_FALSE(Var::LoadMissionData());
    EXPECT_FALSE(Var::SaveMissionData()) << "no cards yet";

    std::vector<MissionSaveData> cards = {{ChallengeType::TotalFlips, 10, false, 50},
                                          {ChallengeType::CoinsTotal, 550, true, 100},
                                          {ChallengeType::CrashOutXTimes, 3, false, 250}};
    // SaveMissionData gets the cards by calling this hook. The lambda refers to a local vector, so
    // it is cleared again below, before the global could outlive what it points to.
    Var::missionCards = [&] { return cards; };
    ASSERT_TRUE(Var::SaveMissionData());
    Var::missionCards = nullptr;
    auto loaded = Var::LoadMissionData();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->missions, cards);

    eng::Log::StartCapture();
    Bytes bytes = readFile(dir.file("MissionData.dat"));
    // Half the file loses the end of the stream, so decoding fails; the result is nothing plus one
    // log line, not a shorter list of missions.
    bytes.resize(bytes.size() / 2);
    writeFile(dir.file("MissionData.dat"), bytes);
    EXPECT_FALSE(Var::LoadMissionData());
    EXPECT_EQ(eng::Log::Captured().size(), 1u);

    // Two missions decode but cannot fill the three cards.
    writeFile(dir.file("MissionData.dat"), SaveFileFormat::Write(CurrentMissions({cards[0], cards[1]})));
    EXPECT_FALSE(Var::LoadMissionData());
}

TEST_F(VarFiles, ResetWipesProgressAndReloadsTheScene) {
    // The engine must exist before ResetData so that there is something to take the reload
    // request. The scene builder only counts how often it runs.
    eng::Engine engine;
    int builds = 0;
    engine.RegisterScene("GameScene", [&](eng::Engine&) { ++builds; });

    Launch();
    Var::totalScore = 999;
    Var::boostLevel = 3;
    Var::tutorialCompleted = true;
    Var::boughtShips = Ships{"SnowMobile2", "Racer"};
    Var::selectedShipName = "Racer";
    Var::tempSelectedShip = "Yacht";
    Var::scoreInRun = 50;
    Var::lostRaceCount = 3;
    Audio::enabled = false;
    // Writes the sound key so that its removal by the reset can be checked; the later launch then
    // finds it missing and turns sound on.
    Prefs::SaveGameSettings();
    ASSERT_TRUE(Var::SaveData());
    ASSERT_TRUE(Var::SaveShopData());

    Var::ResetData();
    // The reset sets this to 0, not to the launch value of 5.
    EXPECT_EQ(Var::scoreInRun, 0);
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});
    EXPECT_EQ(Var::selectedShipName, "SnowMobile2");
    EXPECT_EQ(Var::tempSelectedShip, "Yacht") << "the boat being tried is not touched";
    EXPECT_FALSE(PlayerPrefs::HasKey("AudioEnabled"));
    EXPECT_EQ(shopRecord()->boughtShips, Ships{"SnowMobile2"});
    // The file holds a default record although the game had 999 coins and boost level 3 in memory.
    // Var takes these defaults over only when it loads again.
    EXPECT_EQ(savedRecord(), SaveData()) << "a fresh record, nothing taken from the game";
    // ResetData only asks for the reload. Building the scene at once would replace it while the
    // caller is still running in it.
    EXPECT_EQ(builds, 0);
    engine.Frame(0.01f);
    EXPECT_EQ(builds, 1) << "the scene reloads at the end of the frame";

    // What the reloaded scene reads.
    Launch();
    // A save file exists now, so the fresh record's 0 coins and boost level 5 apply, and not the
    // 10 coins and level 1 of a first launch.
    EXPECT_EQ(Var::totalScore, 0);
    EXPECT_EQ(Var::boostLevel, 5);
    EXPECT_FALSE(Var::tutorialCompleted);
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});
    EXPECT_TRUE(Audio::enabled);
    EXPECT_EQ(Var::lostRaceCount, 3) << "fields that are not saved live on";
}

// --------------------------------------------------------------- damaged files

Bytes damaged(const std::string& kind, const Bytes& good) {
    // Two thirds of the bytes: a 300-byte file is cut to 200, so it starts like a good file but
    // has no end.
    if (kind == "truncated") return Bytes(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    if (kind == "zeroed") return Bytes(good.size(), 0);
    if (kind == "empty") return {};
    // Any other kind gives noise of the same length. The seed is fixed and the standard defines
    // mt19937's output, so a failure can be repeated with the same bytes.
    std::mt19937 rng(1234);
    Bytes b(good.size());
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Combines the file fixture with a parameter naming the kind of damage. damaged() takes it as a
// std::string, so its comparisons look at the text and not at pointers.
class DamagedFile : public VarFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedFile, SaveLoadsAsMissingAndIsKeptAside) {
    SaveData rec;
    rec.totalScore = 5000;
    const Bytes bad = damaged(GetParam(), SaveFileFormat::Write(rec));
    writeFile(dir.file("saveData.bin"), bad);

    Var::LoadData();
    // 10 and not 5000, so nothing of the damaged record is used, even where its beginning is
    // intact.
    EXPECT_EQ(Var::totalScore, 10) << "started as with no save file";
    EXPECT_EQ(readFile(dir.file("saveData.bin.corrupt-1")), bad) << "the damaged file is kept";
    ASSERT_TRUE(savedRecord()) << "a good save file was written";
    ASSERT_EQ(eng::Log::Captured().size(), 1u);
    EXPECT_NE(eng::Log::Captured()[0].text.find("saveData.bin.corrupt-1"), std::string::npos);

    // A save file existed, so the boat-list reset has run before: the shop file is kept.
    Var::boughtShips.reset();
    writeFile(dir.file("ShopData.dat"), SaveFileFormat::Write(ShopData{Ships{"SnowMobile2", "Racer"}}));
    Var::LoadOrMigrateShopData();
    EXPECT_EQ(Var::boughtShips, (Ships{"SnowMobile2", "Racer"}));

    // A second damaged file takes the next free number, so the copy kept earlier is not
    // overwritten.
    writeFile(dir.file("saveData.bin"), bad);
    Var::LoadData();
    EXPECT_TRUE(std::filesystem::exists(dir.file("saveData.bin.corrupt-2")));
}

TEST_P(DamagedFile, ShopLoadsAsMissingAndIsKeptAside) {
    const Bytes bad = damaged(GetParam(), SaveFileFormat::Write(ShopData{Ships{"SnowMobile2", "Racer"}}));
    writeFile(dir.file("ShopData.dat"), bad);
    Var::LoadShopData();
    EXPECT_EQ(Var::boughtShips, Ships{"SnowMobile2"});
    EXPECT_EQ(readFile(dir.file("ShopData.dat.corrupt-1")), bad);
    // Unlike the save file, the shop file is not written anew by the load: the damaged one is
    // moved away and the default boat stays in memory only.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ShopData.dat")));
    EXPECT_EQ(eng::Log::Captured().size(), 1u);
}

// Each kind runs both tests, and the kind becomes the end of the test's name. GoogleTest accepts
// only letters, digits and underscores there, so a new kind must keep to those.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile, ::testing::Values("truncated", "zeroed", "random", "empty"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
