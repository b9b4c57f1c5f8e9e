/*
 * Loads, repairs and writes the game's lasting state, which lives in Var's static fields, and
 * holds the price and strength formulas of the upgrades. Three record files are kept apart: the
 * save, the shop and the missions; SaveFileFormat does the encoding, and the helpers here do the
 * file access and logging. LoadData must run before LoadOrMigrateShopData, because it settles
 * recievedUpdate2, which decides whether the boats are loaded or reset. During a hold, SaveData
 * postpones writes that change neither coins nor boats until ReleaseSaves.
 */
#include "game/progression/Var.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <span>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Prefs.h"
#include "engine/log/Log.h"
#include "game/nubo/Prefs.h"
#include "game/progression/SaveFileFormat.h"

namespace {

// Save files are a few hundred bytes; anything this big is not one of ours.
constexpr std::size_t kMaxSaveFileBytes = 1u << 20;

// Plain joining without a separator: the name brings its own leading slash, as "/saveData.bin"
// does.
std::string dataFile(const std::string& name) { return eng::Application::persistentDataPath() + name; }

// The error_code overload does not throw; a lookup that fails counts as no file.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The common signature of the SaveFileFormat readers, so that one function can serve more than one
// record type.
template <class R>
using Decoder = std::optional<R> (*)(std::span<const uint8_t>, std::string*, std::vector<std::string>*);

// Reads and decodes a record file that exists. On failure the file is moved aside and one line
// logged, so the caller can go on as if there had been no file. What was mended while reading
// is logged too, a line each.
template <class R>
std::optional<R> readRecordFile(const std::string& path, Decoder<R> decode, const char* what) {
    // Filled by the file read or by the decoder, whichever fails, and used in the one error line
    // below.
    std::string why;
    std::optional<R> rec;
    std::vector<std::string> notes;
    if (auto bytes = eng::ReadWholeFile(path, kMaxSaveFileBytes, &why)) {
        rec = decode(*bytes, &why, &notes);
        // Noted only once the bytes have decoded, so a damaged file never counts as read.
        if (rec) eng::NoteFileRead(path, bytes->data(), bytes->size());
    } else {
        // Completes the sentence in the log: "is damaged (it ...)".
        why = "it " + why;
    }
    if (rec) {
        for (const auto& n : notes) eng::Log::Info(std::string(what) + " " + path + ": " + n);
        return rec;
    }
    // Moving the file away keeps its bytes: LoadData goes on to write a new save to this same
    // path. An empty result means the move failed.
    std::string aside = eng::KeepAside(path, ".corrupt");
    eng::Log::Error(std::string(what) + " " + path + " is damaged (" + why + "); " +
                    (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                    ", going on without it");
    return std::nullopt;
}

// Logs a failure itself, so callers need only pass the result on. The values in Var are untouched
// either way and can be saved again later.
bool writeRecordFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* what) {
    std::string error;
    if (eng::WriteFileAtomicallyIfChanged(path, bytes.data(), bytes.size(), &error)) return true;
    eng::Log::Error(std::string(what) + " not written: " + error);
    return false;
}

}  // namespace

// ------------------------------------------------------------------ formulas

float Var::GetSpeedMultiplier(int lvl) { return 0.5f * std::pow(static_cast<float>(lvl), 0.45f) + 0.5f; }

// Two curves that meet at level 50: the flatter one takes over there, and the 0.38 lifts it to
// where the first ends. Level 49 gives about 21.779 and level 50 about 21.782; without the offset
// the boost would drop to about 18.
float Var::GetBoostVal(int lvl) {
    auto l = static_cast<float>(lvl);
    if (lvl < 50) return 10.0f * std::pow(l, 0.2f);
    return 10.0f * (std::pow(l, 0.15f) + 0.38f);
}

// Level 1 is the neutral 1.0 and each level adds a tenth, so level 11 doubles the earnings.
float Var::GetEarningsMultiplier(int lvl) { return 0.1f * static_cast<float>(lvl) + 0.9f; }

// Rounds in steps of 5: level 3 gives 600 / 5 = 120, times 5 = 600. The level becomes a double
// before the multiplication, so a large one cannot overflow an int.
double Var::GetUpgradePrice(int lvl) { return std::nearbyint(static_cast<double>(lvl) * 200.0 / 5.0) * 5.0; }

// Adds in double and then limits the sum to the int range, so a counter at INT_MAX stays there
// instead of overflowing. Fractions are cut off towards zero: 2.9 adds 2.
void Var::Raise(int& counter, double by) {
    double sum = static_cast<double>(counter) + std::trunc(by);
    // Must come before the conversion: turning a NaN into an int is undefined behaviour.
    if (std::isnan(sum)) return;
    counter = static_cast<int>(std::clamp(sum, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Changes memory only. The caller decides whether the shop file is written too: ResetData does so,
// LoadShopData does not.
void Var::ClearShips() {
    boughtShips = std::vector<std::string>{defaultAndroidShip};
    selectedShipName = defaultAndroidShip;
}

// ------------------------------------------------------------------ files

void Var::EnsureSavePath() {
    // Worked out once and then kept; ResetToInitialValues clears it to have it worked out again.
    if (savePath.empty()) savePath = dataFile("/saveData.bin");
}

// Takes the save file if it can be read, otherwise the old preferences, and in the second case
// writes a save file at once. A damaged file ends up on the preferences path too.
void Var::LoadData() {
    ReleaseSaves();  // a held save goes to disk before the file is read back
    EnsureSavePath();
    bool hadFile = fileExists(savePath);
    if (hadFile) {
        // The leading :: is needed: inside Var the bare name SaveData means the method, not the
        // record class.
        if (auto rec = readRecordFile<::SaveData>(savePath, &SaveFileFormat::ReadSaveData, "Save file")) {
            rec->ApplyData();
            // Works on Var's fields, so it has to follow ApplyData.
            ClampSavedValues();
            return;
        }
    }

    // No save file: take over the progress an older version kept in the preferences.
    using eng::PlayerPrefs;
    // The keys must stay as they are, or stored progress is not found; some differ from the field
    // they fill, such as "totalFlips" for flipCount. Fields without a key here keep their present
    // value.
    selectedShipName = PlayerPrefs::GetString("selectedShipName", defaultAndroidShip);
    // Without the key this is false, which makes LoadOrMigrateShopData start the boat list afresh.
    recievedUpdate2 = Prefs::GetBool("recievedUpdate2", false);
    bestEndOfRunScore = Prefs::GetDouble("bestEndOfRunScore", 0);
    bestFlipsInRun = PlayerPrefs::GetInt("bestFlipsInRun", 0);
    perfectLandingStreak = PlayerPrefs::GetInt("perfectLandingStreak", 0);
    gameCount = PlayerPrefs::GetInt("gameCount", 0);
    missionsSeen = PlayerPrefs::GetInt("missionsSeen", 0);
    flipCount = PlayerPrefs::GetInt("totalFlips", 0);
    startingLevel = PlayerPrefs::GetInt("startingLevel", 0);
    // With no stored balance the player starts with 10 coins.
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
    ClampSavedValues();

    // From now on the file is found and the preferences are no longer asked. ReleaseSaves above
    // ended any hold, so this writes immediately.
    SaveData();
}

namespace {

// A hold is active from HoldSavesUntilStartsRun to ReleaseSaves; pending says that at least one
// save was postponed and is still owed.
struct HeldSaves {
    bool active = false;
    bool pending = false;
    // What a save must not wait for: the balance and the boats as last written.
    double totalScore = 0;
    std::optional<std::vector<std::string>> boughtShips;
};
// One hold for the whole program, however often it is asked for.
HeldSaves held;

}  // namespace

// Without a running engine nothing would ever end the hold, so none is begun and saves go straight
// to disk.
void Var::HoldSavesUntilStartsRun() {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) return;
    // A second call during a hold must not start over: that would forget a pending save and take
    // unsaved coins or boats as already written.
    if (!held.active) held = HeldSaves{true, false, totalScore, boughtShips};
    // Every hold asks for its own release: one left by an engine that ended before its Starts
    // ran is ended by the next engine's.
    engine->AfterPendingStarts([] { ReleaseSaves(); });
}

// Returns true when nothing was owed, otherwise the result of the write.
bool Var::ReleaseSaves() {
    const bool write = held.active && held.pending;
    // The flags are read before this and cleared before SaveData runs; with the hold still active,
    // SaveData would only postpone the write again.
    held = HeldSaves{};
    return write ? SaveData() : true;
}

// During a hold, true may mean "postponed" and not "on disk".
bool Var::SaveData() {
    if (held.active) {
        // With 500 coins at the start of the hold, a save after a counter changed waits; once 200
        // are spent, 300 differs from 500 and the save is written now.
        if (totalScore == held.totalScore && boughtShips == held.boughtShips) {
            held.pending = true;
            return true;
        }
        // The hold goes on with these as the new reference, so the next save with the same coins
        // and boats waits again.
        held.totalScore = totalScore;
        held.boughtShips = boughtShips;
        held.pending = false;  // this write holds everything held so far
    }
    EnsureSavePath();
    ::SaveData rec;
    rec.CreateSaveData();
    return writeRecordFile(savePath, SaveFileFormat::Write(rec), "Save file");
}

// Ends with a boat list in every case: a file that is absent, damaged or without a list gives the
// default boat. It writes no new shop file itself.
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
    // The file was readable here, so it stays in place. Only a null list is turned down; an empty
    // one is taken as it is.
    if (!rec->boughtShips) {
        eng::Log::Error("Shop file " + path + " holds no boat list, starting with the default boat");
        ClearShips();
        return;
    }
    boughtShips = std::move(rec->boughtShips);
}

// Does not look at the hold: boats are written at once, to their own file.
bool Var::SaveShopData() {
    ShopData rec;
    rec.boughtShips = boughtShips;
    return writeRecordFile(dataFile(shopSaveString), SaveFileFormat::Write(rec), "Shop file");
}

// Does not use readRecordFile, because the content is checked as well and an unusable file is left
// where it is until new missions overwrite it.
std::optional<CurrentMissions> Var::LoadMissionData() {
    std::string path = dataFile(missionSaveString);
    if (!fileExists(path)) return std::nullopt;
    std::string why;
    std::optional<CurrentMissions> rec;
    std::vector<std::string> notes;
    if (auto bytes = eng::ReadWholeFile(path, kMaxSaveFileBytes, &why)) {
        rec = SaveFileFormat::ReadCurrentMissions(*bytes, &why, &notes);
        // Checked only on a decoded record, so a decoder's own reason in `why` is not overwritten.
        if (rec && rec->missions.size() != 3) {
            why = "it holds " + std::to_string(rec->missions.size()) + " missions, not 3";
            rec.reset();
        }
        // Testing rec first ends the loop after a reset, before the empty optional is accessed.
        for (std::size_t i = 0; rec && i < rec->missions.size(); ++i) {
            MissionSaveData& m = rec->missions[i];
            const auto kind = static_cast<int32_t>(m.challenge);
            const std::string which = "mission " + std::to_string(i + 1);
            // The stored number may be outside the enum, so it is compared as an integer;
            // CrashOutXTimes is the highest value accepted.
            if (kind < 0 || kind > static_cast<int32_t>(ChallengeType::CrashOutXTimes)) {
                why = which + " has the unknown challenge " + std::to_string(kind);
                rec.reset();
            } else if (!std::isfinite(m.challangeCompleteValue) || m.challangeCompleteValue < 0) {
                // A target that is NaN, infinite or negative refuses the whole file, since all
                // three missions are needed. Zero is accepted.
                why = which + " has the target " + std::to_string(m.challangeCompleteValue);
                rec.reset();
            } else if (m.reward < 0) {
                // A bad reward does not spoil the mission: -50 becomes 0, and the note is logged
                // if the rest of the file holds up.
                notes.push_back(which + " reward " + std::to_string(m.reward) + " is out of range; using 0");
                m.reward = 0;
            }
        }
    } else {
        why = "it " + why;
    }
    if (rec)
        for (const auto& n : notes) eng::Log::Info("Missions file " + path + ": " + n);
    if (!rec) eng::Log::Error("Missions file " + path + " is unusable (" + why + "); new missions will be handed out");
    return rec;
}

// Asks missionCards for the missions as they are now. With none set it fails before touching the
// file, so the missions stored earlier remain.
bool Var::SaveMissionData() {
    if (!missionCards) {
        eng::Log::Error("Missions not saved: no mission cards to save");
        return false;
    }
    return WriteMissionData(CurrentMissions(missionCards()));
}

// The number of missions is not checked here, but LoadMissionData refuses a file that does not
// hold exactly 3.
bool Var::WriteMissionData(const CurrentMissions& missions) {
    return writeRecordFile(dataFile(missionSaveString), SaveFileFormat::Write(missions), "Missions file");
}

// The flag must already be loaded. The reset touches boats, flips and run records; coins and
// upgrade levels stay.
void Var::LoadOrMigrateShopData() {
    if (recievedUpdate2) {
        LoadShopData();
        return;
    }
    boughtShips = std::vector<std::string>{defaultAndroidShip};
    selectedShipName = defaultAndroidShip;
    // Set so that a second call loads the shop file instead of resetting again.
    recievedUpdate2 = true;
    flipCount = 0;
    perfectLandingStreak = 0;
    bestFlipsInRun = 0;
    bestEndOfRunScore = 0;
    SaveShopData();
}

// Preferences are deleted along with the files' contents, because LoadData would otherwise bring
// the old progress back if the save file were ever absent.
void Var::ResetData() {
    EnsureSavePath();
    ClearShips();
    SaveShopData();
    eng::PlayerPrefs::DeleteAll();
    // Writes a fresh record directly, not Var's present values, and does so even during a hold.
    writeRecordFile(savePath, SaveFileFormat::Write(::SaveData()), "Save file");
    scoreInRun = 0;
    eng::SceneManager::LoadScene("GameScene");
}

// The macro turns the VAR_FIELDS list into one assignment per field, so a field added to that list
// is reset too. A postponed save is dropped, not written.
void Var::ResetToInitialValues() {
#define VAR_RESET(type, name, initial) name = initial;
    VAR_FIELDS(VAR_RESET)
#undef VAR_RESET
    held = HeldSaves{};
    // Emptied first, since EnsureSavePath leaves a path that is already set alone.
    savePath.clear();
    EnsureSavePath();
}

// ------------------------------------------------------------------ sane ranges

namespace {

// Moves a value to the nearer limit and logs the change; a speedLevel of 0 becomes 1. The fallback
// is used for NaN only, which has no nearer limit, so it has no effect on integer fields.
template <class T>
void clampField(const char* name, T& value, T lo, T hi, T fallback) {
    T before = value;
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value)) value = fallback;
    }
    value = std::clamp(value, lo, hi);
    // A NaN is unequal to everything, so its replacement is always logged.
    if (value == before) return;
    std::ostringstream line;
    line << "Saved value " << name << " " << before << " is out of range; using " << value;
    eng::Log::Error(line.str());
}

}  // namespace

// Both ways through LoadData end here. It corrects the fields in memory; the file changes with the
// next save.
void Var::ClampSavedValues() {
    // A huge level or counter must not overflow the arithmetic done on it; a level below 1 gives
    // a boat without speed (a race that never ends); days are days of the year.
    constexpr int kAny = INT_MAX;
    constexpr double kMostCoins = 1e15;  // whole numbers are still exact in a double up to here
    struct IntField {
        const char* name;
        int* value;
        int lo, hi, fallback;
    };
    // Pointers let one loop handle all the fields. Where the upper limit is kAny, only negative
    // values are changed.
    const IntField ints[] = {
        {"startingLevel", &startingLevel, 0, maxStartingLevel, 0},
        {"speedLevel", &speedLevel, 1, maxUpgradeLevel, 1},
        {"boostLevel", &boostLevel, 1, maxUpgradeLevel, 1},
        {"earningLevel", &earningLevel, 1, maxUpgradeLevel, 1},
        {"timesUpgradedInLevel", &timesUpgradedInLevel, 0, 5, 0},
        {"missionDate", &missionDate, 0, 500, 500},
        {"lastDay", &lastDay, 0, 366, 0},
        {"daysInARow", &daysInARow, 0, kAny, 0},
        {"currentTokens", &currentTokens, 0, kAny, 0},
        {"bestFlipsInRun", &bestFlipsInRun, 0, kAny, 0},
        {"perfectLandingStreak", &perfectLandingStreak, 0, kAny, 0},
        {"sinkInARow", &sinkInARow, 0, kAny, 0},
        {"gameCount", &gameCount, 0, kAny, 0},
        {"missionsSeen", &missionsSeen, 0, kAny, 0},
        {"interstitialCount", &interstitialCount, 0, kAny, 0},
#define VAR_COUNTER(name) {#name, &name, 0, kAny, 0},
        VAR_COUNTER(timesWon) VAR_COUNTER(timesWonTotal) VAR_COUNTER(timesFinished) VAR_COUNTER(timesFinishedTotal)
            VAR_COUNTER(timesCrashed) VAR_COUNTER(timesCrashedTotal) VAR_COUNTER(flipCount) VAR_COUNTER(totalFlips)
                VAR_COUNTER(doubleFlips) VAR_COUNTER(doubleFlipsTotal) VAR_COUNTER(tripleFlips)
                    VAR_COUNTER(tripleFlipsTotal) VAR_COUNTER(jumps) VAR_COUNTER(jumpsTotal) VAR_COUNTER(rampJumps)
                        VAR_COUNTER(rampJumpsTotal) VAR_COUNTER(waveJumps) VAR_COUNTER(waveJumpsTotal)
                            VAR_COUNTER(overtakes) VAR_COUNTER(overtakesTotal) VAR_COUNTER(timesBumpedOppenent)
                                VAR_COUNTER(timesBumpedOppenentTotal) VAR_COUNTER(coinsEarned)
                                    VAR_COUNTER(coinsEarnedTotal) VAR_COUNTER(coinsCollectedOnTrack)
                                        VAR_COUNTER(coinsCollectedOnTrackTotal) VAR_COUNTER(coinsFromFlips)
                                            VAR_COUNTER(coinsFromFlipsTotal) VAR_COUNTER(crownRecievedTimes)
                                                VAR_COUNTER(crownRecievedTotal) VAR_COUNTER(luckyFindCount)
                                                    VAR_COUNTER(luckyFindCountTotal)
#undef VAR_COUNTER
    };
    // Runs before the missionDate check below, which relies on the date being within 0 to 500.
    for (const auto& f : ints) clampField(f.name, *f.value, f.lo, f.hi, f.fallback);
    // A mission date between the last day of the year and "never" is neither.
    if (missionDate > 366 && missionDate != 500) {
        // A stored 400 passes the table's range and is caught here, while 800 was already brought
        // down to 500 by the loop.
        eng::Log::Error("Saved value missionDate " + std::to_string(missionDate) + " is out of range; using 500");
        missionDate = 500;
    }

    struct DoubleField {
        const char* name;
        double* value;
    };
    const DoubleField doubles[] = {{"totalScore", &totalScore},
                                   {"bestEndOfRunScore", &bestEndOfRunScore},
                                   {"bestDistance", &bestDistance},
                                   {"bestTravelDistance", &bestTravelDistance},
                                   {"totalDistance", &totalDistance}};
    // An infinite value becomes 1e15, a negative one or a NaN becomes 0.
    for (const auto& f : doubles) clampField(f.name, *f.value, 0.0, kMostCoins, 0.0);
    // Zero is within this range; for a save file ApplyData has already turned it into 3300.
    clampField("controlSensitivity", controlSensitivity, 0.0f, 100000.0f, 3300.0f);
}
