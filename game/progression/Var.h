#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/progression/SaveRecords.h"

// Every game variable, as (type, name, value at launch). Read by everything, on the main thread.
// The list is written once here so that declaring the fields and restoring their launch values
// (ResetToInitialValues) can never drift apart. Fields marked "saved" travel in the save file.
#define VAR_FIELDS(X)                                                                           \
    /* coins and earnings */                                                                    \
    X(double, totalScore, 0)   /* saved: the balance */                                         \
    X(double, scoreInRun, 5)   /* coins of the race being run */                                \
    X(float, coinsPerFlip, 10) /* before the earnings multiplier */                             \
    X(int, gemsInRun, 0)                                                                        \
    X(float, suffixSize, 50) /* text size of the magnitude letters in coin labels */            \
    /* upgrade levels (saved) */                                                                \
    X(int, speedLevel, 1)                                                                       \
    X(int, boostLevel, 1)                                                                       \
    X(int, earningLevel, 1)                                                                     \
    X(int, timesUpgradedInLevel, 0)                                                             \
    /* level and race progress */                                                               \
    X(int, startingLevel, 0) /* saved: the level the player is on */                            \
    X(double, levelCompleteDistance, 0)                                                         \
    X(float, levelDistanceStart, 0)                                                             \
    X(double, bestTravelDistance, 0) /* saved */                                                \
    X(int, bestRacePosition, 1000)   /* 1000: none yet */                                       \
    X(bool, lastRaceWasLost, false)                                                             \
    X(int, lostRaceCount, 0)                                                                    \
    /* records and history (saved, except firstRunInSession) */                                 \
    X(double, bestDistance, 0)                                                                  \
    X(double, totalDistance, 0)                                                                 \
    X(int, bestFlipsInRun, 0)                                                                   \
    X(double, bestEndOfRunScore, 0)                                                             \
    X(int, perfectLandingStreak, 0)                                                             \
    X(int, sinkInARow, 0)                                                                       \
    X(int, gameCount, 0)                                                                        \
    X(int, missionsSeen, 0)                                                                     \
    X(int, missionDate, 500) /* day of the year; 500: never */                                  \
    X(int, lastDay, 0)                                                                          \
    X(int, daysInARow, 0)                                                                       \
    X(int, currentYear, 2018)                                                                   \
    X(int, currentTokens, 0)                                                                    \
    X(bool, tutorialCompleted, false)                                                           \
    X(bool, firstRunEver, true)                                                                 \
    X(bool, firstRunInSession, true)                                                            \
    X(bool, recievedUpdate2, false) /* the second version's boat-list reset has run */          \
    /* mission counters (saved): the period ones are reset with each new mission set */         \
    X(int, timesWon, 0)                                                                         \
    X(int, timesWonTotal, 0)                                                                    \
    X(int, timesFinished, 0)                                                                    \
    X(int, timesFinishedTotal, 0)                                                               \
    X(int, timesCrashed, 0)                                                                     \
    X(int, timesCrashedTotal, 0)                                                                \
    X(int, flipCount, 0)                                                                        \
    X(int, totalFlips, 0)                                                                       \
    X(int, doubleFlips, 0)                                                                      \
    X(int, doubleFlipsTotal, 0)                                                                 \
    X(int, tripleFlips, 0)                                                                      \
    X(int, tripleFlipsTotal, 0)                                                                 \
    X(int, jumps, 0)                                                                            \
    X(int, jumpsTotal, 0)                                                                       \
    X(int, rampJumps, 0)                                                                        \
    X(int, rampJumpsTotal, 0)                                                                   \
    X(int, waveJumps, 0)                                                                        \
    X(int, waveJumpsTotal, 0)                                                                   \
    X(int, overtakes, 0)                                                                        \
    X(int, overtakesTotal, 0)                                                                   \
    X(int, timesBumpedOppenent, 0)                                                              \
    X(int, timesBumpedOppenentTotal, 0)                                                         \
    X(int, coinsEarned, 0)                                                                      \
    X(int, coinsEarnedTotal, 0)                                                                 \
    X(int, coinsCollectedOnTrack, 0)                                                            \
    X(int, coinsCollectedOnTrackTotal, 0)                                                       \
    X(int, coinsFromFlips, 0)                                                                   \
    X(int, coinsFromFlipsTotal, 0)                                                              \
    X(int, crownRecievedTimes, 0)                                                               \
    X(int, crownRecievedTotal, 0)                                                               \
    X(int, luckyFindCount, 0)                                                                   \
    X(int, luckyFindCountTotal, 0)                                                              \
    /* boat selection; an empty name means none */                                              \
    X(std::string, defaultAndroidShip, "SnowMobile2")                                           \
    X(std::string, selectedShipName, "SnowMobile2") /* saved */                                 \
    X(std::string, tempSelectedShip, "")            /* saved: a boat tried without owning it */ \
    /* owned boats, from the shop file; null until that is read or ClearShips runs */           \
    X(std::optional<std::vector<std::string>>, boughtShips, std::nullopt)                       \
    /* interstitial advertising */                                                              \
    X(bool, adsEnabled, true)    /* saved */                                                    \
    X(int, interstitialCount, 0) /* saved */                                                    \
    X(int, interstitialFrequency, 6)                                                            \
    X(int, interstitialGain0to20, 3)                                                            \
    X(int, intersitialGain20to40, 3)                                                            \
    X(int, interstitialGain40to60, 7)                                                           \
    X(int, interstitialGain60to80, 7)                                                           \
    X(int, interstitialGain80to100, 7)                                                          \
    X(int, interstitialGain100, 5)                                                              \
    X(float, interstitialTimeFrequency, 0)                                                      \
    /* tuning and settings */                                                                   \
    X(float, trackWidth, 14)                                                                    \
    X(float, tileLength, 28)                                                                    \
    X(int, rampSpawnGap, 7)                                                                     \
    X(float, boostTime, 4)                                                                      \
    X(float, controlSensitivity, 3300) /* saved; a stored 0 reads as 3300 */                    \
    X(float, airControlSensitivity, 1000)                                                       \
    X(bool, unsinkableActive, false)                                                            \
    /* file names, appended to the data folder */                                               \
    X(std::string, shopSaveString, "/ShopData.dat")                                             \
    X(std::string, missionSaveString, "/MissionData.dat")

// The game's variables, counters, tuning values and progression formulas, and the operations
// that load and save them. Never instantiated.
class Var {
public:
    Var() = delete;

#define VAR_DECLARE(type, name, initial) static inline type name = initial;
    VAR_FIELDS(VAR_DECLARE)
#undef VAR_DECLARE

    // The save file: the data folder + "/saveData.bin", fixed at the first load or save.
    static inline std::string savePath;

    // ---- formulas (powers in float, as the balancing sheet does them)
    static float GetSpeedMultiplier(int lvl);
    static float GetBoostVal(int lvl);
    static float GetEarningsMultiplier(int lvl);
    static double GetUpgradePrice(int lvl);
    static float GetOfflineCoinAmount() { return 0; }

    // Only the default boat owned and selected; writes nothing.
    static void ClearShips();

    // Adds to a counter, stopping at the int limits instead of wrapping. `by` is taken whole, as
    // an int conversion would take it, so coin amounts kept in double can be passed as they are.
    static void Raise(int& counter, double by = 1);

    // Highest level a save may hold (far beyond play; keeps level arithmetic clear of the int limits).
    static constexpr int maxStartingLevel = 1000000;
    // Highest upgrade level a save may hold.
    static constexpr int maxUpgradeLevel = 10000;
    // Brings every saved field into the range the game can play with, one log line per field
    // changed. Run after every load, whatever the values came from.
    static void ClampSavedValues();

    // ---- files. Saves return false (and log why) when the file could not be written.
    static void LoadData();
    static bool SaveData();
    // The saves a scene makes while it starts (the day, the missions handed out, the first-run
    // flag) go to disk once, when every Start callback waiting now has run. A save with coins or
    // boats changed since the hold began is written at once. Without a running engine: no hold.
    static void HoldSavesUntilStartsRun();
    // Ends the hold, writing the held save if there is one.
    static bool ReleaseSaves();
    static void LoadShopData();
    static bool SaveShopData();
    static std::optional<CurrentMissions> LoadMissionData();
    // Writes the three mission cards that missionCards hands over.
    static bool SaveMissionData();
    static bool WriteMissionData(const CurrentMissions& missions);
    // The owned-boat list at start-up: the shop file when the second version's reset has run,
    // otherwise that one-time reset (default boat only, some records cleared), then the shop file.
    static void LoadOrMigrateShopData();
    // Wipes all progress: default boat only, empty preferences, a fresh save, then a scene reload.
    static void ResetData();

    // Hands the mission screen's three cards to SaveMissionData; set by the mission screen
    // (reading it through the registry, so no dead screen is kept).
    static inline std::function<std::vector<MissionSaveData>()> missionCards;

    // Test support: every field back to its launch value and savePath rebuilt from the current
    // data folder, as at a fresh start of the game.
    static void ResetToInitialValues();

private:
    static void EnsureSavePath();
};
