/*
 * Moves the lasting part of the game's global state between Var and the SaveData record.
 * CreateSaveData takes a snapshot that Var::SaveData then encodes and writes; ApplyData puts a
 * decoded record back for Var::LoadData. The copying is written out by hand, so a value survives a
 * restart only if it stands in both lists. Apart from the boat names, the sensitivity and
 * recievedUpdate2, values pass unchanged and unchecked: bringing them into range is left to
 * Var::ClampSavedValues.
 */
#include "game/progression/SaveRecords.h"

#include "game/progression/Var.h"

namespace {
// The game keeps "no boat" as an empty name; the file keeps it as a null text.
std::optional<std::string> toRecord(const std::string& name) {
    // ApplyData turns the null back into an empty name, so "no boat" comes through a save and a
    // load unchanged.
    if (name.empty()) return std::nullopt;
    return name;
}
}  // namespace

// Starting from the default boat matters when this record is used without CreateSaveData: a file
// that lacks the member keeps this boat, and Var::ResetData writes such a fresh record.
SaveData::SaveData() : selectedShipName(Var::defaultAndroidShip) {}

// Overwrites the listed members only; the others keep what the record was constructed with, so
// call it on a fresh record. The owned boats are not part of it, they go to the shop file through
// ShopData.
void SaveData::CreateSaveData() {
    // This replaces the constructor's default boat even when Var has no boat selected; the file
    // then holds a null, not the default name.
    selectedShipName = toRecord(Var::selectedShipName);
    tempSelectedShip = toRecord(Var::tempSelectedShip);
    controlSensitivity = Var::controlSensitivity;
    adsEnabled = Var::adsEnabled;
    timesUpgradedInLevel = Var::timesUpgradedInLevel;
    bestEndOfRunScore = Var::bestEndOfRunScore;
    currentTokens = Var::currentTokens;
    bestFlipsInRun = Var::bestFlipsInRun;
    perfectLandingStreak = Var::perfectLandingStreak;
    missionsSeen = Var::missionsSeen;
    gameCount = Var::gameCount;
    startingLevel = Var::startingLevel;
    // The coin balance that upgrade prices are checked against, not a score of one run.
    totalScore = Var::totalScore;
    speedLevel = Var::speedLevel;
    boostLevel = Var::boostLevel;
    earningLevel = Var::earningLevel;
    bestDistance = Var::bestDistance;
    bestTravelDistance = Var::bestTravelDistance;
    totalDistance = Var::totalDistance;
    tutorialCompleted = Var::tutorialCompleted;
    firstRunEver = Var::firstRunEver;
    lastDay = Var::lastDay;
    daysInARow = Var::daysInARow;
    currentYear = Var::currentYear;
    interstitialCount = Var::interstitialCount;
    missionDate = Var::missionDate;
    crownRecievedTimes = Var::crownRecievedTimes;
    flipCount = Var::flipCount;
    timesWon = Var::timesWon;
    timesFinished = Var::timesFinished;
    timesCrashed = Var::timesCrashed;
    coinsEarned = Var::coinsEarned;
    coinsCollectedOnTrack = Var::coinsCollectedOnTrack;
    coinsFromFlips = Var::coinsFromFlips;
    doubleFlips = Var::doubleFlips;
    tripleFlips = Var::tripleFlips;
    jumps = Var::jumps;
    waveJumps = Var::waveJumps;
    rampJumps = Var::rampJumps;
    overtakes = Var::overtakes;
    timesBumpedOppenent = Var::timesBumpedOppenent;
    luckyFindCount = Var::luckyFindCount;
    sinkInARow = Var::sinkInARow;
    // The totals are stored beside their shorter-named partners and not worked out from them, so
    // both of a pair must be copied. The partner of totalFlips is flipCount.
    luckyFindCountTotal = Var::luckyFindCountTotal;
    crownRecievedTotal = Var::crownRecievedTotal;
    totalFlips = Var::totalFlips;
    timesWonTotal = Var::timesWonTotal;
    timesFinishedTotal = Var::timesFinishedTotal;
    timesCrashedTotal = Var::timesCrashedTotal;
    coinsEarnedTotal = Var::coinsEarnedTotal;
    coinsCollectedOnTrackTotal = Var::coinsCollectedOnTrackTotal;
    coinsFromFlipsTotal = Var::coinsFromFlipsTotal;
    doubleFlipsTotal = Var::doubleFlipsTotal;
    tripleFlipsTotal = Var::tripleFlipsTotal;
    jumpsTotal = Var::jumpsTotal;
    waveJumpsTotal = Var::waveJumpsTotal;
    rampJumpsTotal = Var::rampJumpsTotal;
    overtakesTotal = Var::overtakesTotal;
    timesBumpedOppenentTotal = Var::timesBumpedOppenentTotal;
}

// Replaces the listed Var values at once, without looking at their range. LoadData calls
// ClampSavedValues straight after it; another caller would have to do the same before the values
// are used in arithmetic.
void SaveData::ApplyData() const {
    // A null name gives an empty one here, not the default boat. The default only comes through
    // when the file had no such member.
    Var::selectedShipName = selectedShipName.value_or(std::string());
    Var::tempSelectedShip = tempSelectedShip.value_or(std::string());
    // The record's own flag is not looked at. With it true, Var::LoadOrMigrateShopData loads the
    // shop file; with false it would reset the boats.
    Var::recievedUpdate2 = true;
    // Only an exact 0 is replaced here. A NaN is not equal to 0, so it passes through and becomes
    // 3300 in ClampSavedValues.
    Var::controlSensitivity = controlSensitivity == 0 ? 3300.0f : controlSensitivity;
    Var::adsEnabled = adsEnabled;
    Var::timesUpgradedInLevel = timesUpgradedInLevel;
    Var::bestEndOfRunScore = bestEndOfRunScore;
    Var::currentTokens = currentTokens;
    Var::bestFlipsInRun = bestFlipsInRun;
    Var::perfectLandingStreak = perfectLandingStreak;
    Var::missionsSeen = missionsSeen;
    Var::gameCount = gameCount;
    Var::startingLevel = startingLevel;
    Var::totalScore = totalScore;
    Var::speedLevel = speedLevel;
    Var::boostLevel = boostLevel;
    Var::earningLevel = earningLevel;
    Var::bestDistance = bestDistance;
    Var::bestTravelDistance = bestTravelDistance;
    Var::totalDistance = totalDistance;
    Var::tutorialCompleted = tutorialCompleted;
    Var::firstRunEver = firstRunEver;
    Var::lastDay = lastDay;
    Var::daysInARow = daysInARow;
    Var::currentYear = currentYear;
    Var::interstitialCount = interstitialCount;
    Var::missionDate = missionDate;
    Var::crownRecievedTimes = crownRecievedTimes;
    Var::flipCount = flipCount;
    Var::timesWon = timesWon;
    Var::timesFinished = timesFinished;
    Var::timesCrashed = timesCrashed;
    Var::coinsEarned = coinsEarned;
    Var::coinsCollectedOnTrack = coinsCollectedOnTrack;
    Var::coinsFromFlips = coinsFromFlips;
    Var::doubleFlips = doubleFlips;
    Var::tripleFlips = tripleFlips;
    Var::jumps = jumps;
    Var::waveJumps = waveJumps;
    Var::rampJumps = rampJumps;
    Var::overtakes = overtakes;
    Var::timesBumpedOppenent = timesBumpedOppenent;
    Var::luckyFindCount = luckyFindCount;
    Var::sinkInARow = sinkInARow;
    Var::luckyFindCountTotal = luckyFindCountTotal;
    Var::crownRecievedTotal = crownRecievedTotal;
    Var::totalFlips = totalFlips;
    Var::timesWonTotal = timesWonTotal;
    Var::timesFinishedTotal = timesFinishedTotal;
    Var::timesCrashedTotal = timesCrashedTotal;
    Var::coinsEarnedTotal = coinsEarnedTotal;
    Var::coinsCollectedOnTrackTotal = coinsCollectedOnTrackTotal;
    Var::coinsFromFlipsTotal = coinsFromFlipsTotal;
    Var::doubleFlipsTotal = doubleFlipsTotal;
    Var::tripleFlipsTotal = tripleFlipsTotal;
    Var::jumpsTotal = jumpsTotal;
    Var::waveJumpsTotal = waveJumpsTotal;
    Var::rampJumpsTotal = rampJumpsTotal;
    Var::overtakesTotal = overtakesTotal;
    Var::timesBumpedOppenentTotal = timesBumpedOppenentTotal;
}
