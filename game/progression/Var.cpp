#include "game/progression/Var.h"

#include <cmath>
#include <filesystem>
#include <span>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/log/Log.h"
#include "engine/core/Prefs.h"
#include "game/nubo/Prefs.h"
#include "game/progression/SaveFileFormat.h"

namespace {

// Save files are a few hundred bytes; anything this big is not one of ours.
constexpr std::size_t kMaxSaveFileBytes = 1u << 20;

std::string dataFile(const std::string& name) { return eng::Application::persistentDataPath() + name; }

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Moves a file that cannot be read out of the way, keeping it for a look later.
std::string moveAside(const std::string& path) {
    for (int n = 1; n <= 1000; ++n) {
        std::string aside = path + ".corrupt-" + std::to_string(n);
        if (fileExists(aside)) continue;
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

template <class R>
using Decoder = std::optional<R> (*)(std::span<const uint8_t>, std::string*);

// Reads and decodes a record file that exists. On failure the file is moved aside and one line
// logged, so the caller can go on as if there had been no file.
template <class R>
std::optional<R> readRecordFile(const std::string& path, Decoder<R> decode, const char* what) {
    std::string why;
    std::optional<R> rec;
    if (auto bytes = eng::ReadWholeFile(path, kMaxSaveFileBytes)) {
        rec = decode(*bytes, &why);
    } else {
        why = "cannot be read or is too large";
    }
    if (rec) return rec;
    std::string aside = moveAside(path);
    eng::Log::Error(std::string(what) + " " + path + " is damaged (" + why + "); " +
                    (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                    ", going on without it");
    return std::nullopt;
}

bool writeRecordFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* what) {
    std::string error;
    if (eng::WriteFileAtomically(path, bytes.data(), bytes.size(), &error)) return true;
    eng::Log::Error(std::string(what) + " not written: " + error);
    return false;
}

}  // namespace

// ------------------------------------------------------------------ formulas

float Var::GetSpeedMultiplier(int lvl) { return 0.5f * std::pow(static_cast<float>(lvl), 0.45f) + 0.5f; }

float Var::GetBoostVal(int lvl) {
    auto l = static_cast<float>(lvl);
    if (lvl < 50) return 10.0f * std::pow(l, 0.2f);
    return 10.0f * (std::pow(l, 0.15f) + 0.38f);
}

float Var::GetEarningsMultiplier(int lvl) { return 0.1f * static_cast<float>(lvl) + 0.9f; }

double Var::GetUpgradePrice(int lvl) { return std::nearbyint(static_cast<double>(lvl) * 200.0 / 5.0) * 5.0; }

void Var::ClearShips() {
    boughtShips = std::vector<std::string>{defaultAndroidShip};
    selectedShipName = defaultAndroidShip;
}

// ------------------------------------------------------------------ files

void Var::EnsureSavePath() {
    if (savePath.empty()) savePath = dataFile("/saveData.bin");
}

void Var::LoadData() {
    EnsureSavePath();
    bool hadFile = fileExists(savePath);
    if (hadFile) {
        if (auto rec = readRecordFile<::SaveData>(savePath, &SaveFileFormat::ReadSaveData, "Save file")) {
            rec->ApplyData();
            return;
        }
    }

    // No save file: take over the progress an older version kept in the preferences.
    using eng::PlayerPrefs;
    selectedShipName = PlayerPrefs::GetString("selectedShipName", defaultAndroidShip);
    recievedUpdate2 = Prefs::GetBool("recievedUpdate2", false);
    bestEndOfRunScore = Prefs::GetDouble("bestEndOfRunScore", 0);
    bestFlipsInRun = PlayerPrefs::GetInt("bestFlipsInRun", 0);
    perfectLandingStreak = PlayerPrefs::GetInt("perfectLandingStreak", 0);
    gameCount = PlayerPrefs::GetInt("gameCount", 0);
    missionsSeen = PlayerPrefs::GetInt("missionsSeen", 0);
    flipCount = PlayerPrefs::GetInt("totalFlips", 0);
    startingLevel = PlayerPrefs::GetInt("startingLevel", 0);
    totalScore = Prefs::GetDouble("totalScore", 10);
    totalDistance = Prefs::GetDouble("totalDistance", 0);
    speedLevel = PlayerPrefs::GetInt("speedLevel", 1);
    boostLevel = PlayerPrefs::GetInt("fuelTankLevel", 1);
    earningLevel = PlayerPrefs::GetInt("flipPointLevel", 1);
    bestDistance = Prefs::GetDouble("bestDistance", 0);
    bestTravelDistance = Prefs::GetDouble("bestTravelDistance", 0);
    tutorialCompleted = Prefs::GetBool("tutorialCompleted", false);
    // A save file only exists once this version has run, and with it the boat-list reset of the
    // second version: a damaged one must not reset the boats again and lose the shop file.
    if (hadFile) recievedUpdate2 = true;

    SaveData();
}

bool Var::SaveData() {
    EnsureSavePath();
    ::SaveData rec;
    rec.CreateSaveData();
    return writeRecordFile(savePath, SaveFileFormat::Write(rec), "Save file");
}

void Var::LoadShopData() {
    std::string path = dataFile(shopSaveString);
    if (!fileExists(path)) {
        ClearShips();
        return;
    }
    auto rec = readRecordFile<ShopData>(path, &SaveFileFormat::ReadShopData, "Shop file");
    if (!rec) {
        ClearShips();
        return;
    }
    if (!rec->boughtShips) {
        eng::Log::Error("Shop file " + path + " holds no boat list, starting with the default boat");
        ClearShips();
        return;
    }
    boughtShips = std::move(rec->boughtShips);
}

bool Var::SaveShopData() {
    ShopData rec;
    rec.boughtShips = boughtShips;
    return writeRecordFile(dataFile(shopSaveString), SaveFileFormat::Write(rec), "Shop file");
}

std::optional<CurrentMissions> Var::LoadMissionData() {
    std::string path = dataFile(missionSaveString);
    if (!fileExists(path)) return std::nullopt;
    std::string why;
    std::optional<CurrentMissions> rec;
    if (auto bytes = eng::ReadWholeFile(path, kMaxSaveFileBytes)) {
        rec = SaveFileFormat::ReadCurrentMissions(*bytes, &why);
        if (rec && rec->missions.size() != 3) {
            why = "it holds " + std::to_string(rec->missions.size()) + " missions, not 3";
            rec.reset();
        }
    } else {
        why = "cannot be read or is too large";
    }
    if (!rec) eng::Log::Error("Missions file " + path + " is unusable (" + why + "); new missions will be handed out");
    return rec;
}

bool Var::SaveMissionData() {
    if (!missionCards) {
        eng::Log::Error("Missions not saved: no mission cards to save");
        return false;
    }
    return WriteMissionData(CurrentMissions(missionCards()));
}

bool Var::WriteMissionData(const CurrentMissions& missions) {
    return writeRecordFile(dataFile(missionSaveString), SaveFileFormat::Write(missions), "Missions file");
}

void Var::LoadOrMigrateShopData() {
    if (recievedUpdate2) {
        LoadShopData();
        return;
    }
    boughtShips = std::vector<std::string>{defaultAndroidShip};
    selectedShipName = defaultAndroidShip;
    recievedUpdate2 = true;
    flipCount = 0;
    perfectLandingStreak = 0;
    bestFlipsInRun = 0;
    bestEndOfRunScore = 0;
    SaveShopData();
}

void Var::ResetData() {
    EnsureSavePath();
    ClearShips();
    SaveShopData();
    eng::PlayerPrefs::DeleteAll();
    writeRecordFile(savePath, SaveFileFormat::Write(::SaveData()), "Save file");
    scoreInRun = 0;
    eng::SceneManager::LoadScene("GameScene");
}

void Var::ResetToInitialValues() {
#define VAR_RESET(type, name, initial) name = initial;
    VAR_FIELDS(VAR_RESET)
#undef VAR_RESET
    savePath.clear();
    EnsureSavePath();
}
