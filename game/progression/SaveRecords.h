#pragma once
// The records the game keeps on disk. A null text in a file reads as an empty optional.
#include <optional>
#include <string>
#include <vector>

#include "game/progression/ChallengeType.h"

// The saved game: the part of Var that lives across launches.
class SaveData {
public:
    bool adsEnabled = true;
    std::optional<std::string> selectedShipName;  // the default boat; set by the constructor
    std::optional<std::string> tempSelectedShip;
    bool recievedUpdate2 = true;
    int timesUpgradedInLevel = 0;
    double bestEndOfRunScore = 0;
    int currentTokens = 0;
    int bestFlipsInRun = 0;
    int bestFlipsInJump = 0;
    int perfectLandingStreak = 0;
    int missionsSeen = 0;
    int gameCount = 0;
    int startingLevel = 0;
    double totalScore = 0;
    int speedLevel = 1;
    int boostLevel = 5;
    int earningLevel = 1;
    double bestDistance = 0;
    double bestTravelDistance = 0;
    double totalDistance = 0;
    bool tutorialCompleted = false;
    bool firstRunEver = true;
    int lastDay = 0;
    int daysInARow = 0;
    int currentYear = 2018;
    int interstitialCount = 0;
    float controlSensitivity = 3300;
    int missionDate = 500;
    int crownRecievedTimes = 0;
    int flipCount = 0;
    int timesWon = 0;
    int timesFinished = 0;
    int timesCrashed = 0;
    int coinsEarned = 0;
    int coinsCollectedOnTrack = 0;
    int coinsFromFlips = 0;
    int doubleFlips = 0;
    int tripleFlips = 0;
    int jumps = 0;
    int waveJumps = 0;
    int rampJumps = 0;
    int overtakes = 0;
    int timesBumpedOppenent = 0;
    int luckyFindCount = 0;
    int sinkInARow = 0;
    int luckyFindCountTotal = 0;
    int crownRecievedTotal = 0;
    int totalFlips = 0;
    int timesWonTotal = 0;
    int timesFinishedTotal = 0;
    int timesCrashedTotal = 0;
    int coinsEarnedTotal = 0;
    int coinsCollectedOnTrackTotal = 0;
    int coinsFromFlipsTotal = 0;
    int doubleFlipsTotal = 0;
    int tripleFlipsTotal = 0;
    int jumpsTotal = 0;
    int waveJumpsTotal = 0;
    int rampJumpsTotal = 0;
    int overtakesTotal = 0;
    int timesBumpedOppenentTotal = 0;

    SaveData();
    // Copies Var into the record (recievedUpdate2 stays true, bestFlipsInJump 0).
    void CreateSaveData();
    // Copies the record into Var; a stored sensitivity of 0 reads as 3300, recievedUpdate2 as true.
    void ApplyData() const;

    friend bool operator==(const SaveData&, const SaveData&) = default;
};

// The owned boats.
class ShopData {
public:
    std::optional<std::vector<std::string>> boughtShips;

    friend bool operator==(const ShopData&, const ShopData&) = default;
};

// One mission as handed out.
class MissionSaveData {
public:
    ChallengeType challenge = ChallengeType::Wins;
    double challangeCompleteValue = 0;
    bool complete = false;
    int reward = 0;

    MissionSaveData() = default;
    MissionSaveData(ChallengeType challenge, double challangeCompleteValue, bool complete, int reward)
        : challenge(challenge), challangeCompleteValue(challangeCompleteValue), complete(complete), reward(reward) {}

    friend bool operator==(const MissionSaveData&, const MissionSaveData&) = default;
};

// The missions file: the three current missions.
class CurrentMissions {
public:
    std::vector<MissionSaveData> missions;

    CurrentMissions() = default;
    explicit CurrentMissions(std::vector<MissionSaveData> missions) : missions(std::move(missions)) {}

    friend bool operator==(const CurrentMissions&, const CurrentMissions&) = default;
};
