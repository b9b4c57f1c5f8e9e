#pragma once
#include <cstdint>

// The kinds of mission; the numbers are stored in the missions file.
enum class ChallengeType : int32_t {
    Wins = 0,
    TotalFlips = 1,
    CoinsTotal = 2,
    CoinsOnTrack = 3,
    CoinsFromFlips = 4,
    DoubleFlips = 5,
    TripleFlips = 6,
    Jumps = 7,
    WaveJumps = 8,
    RampJumps = 9,
    OvertakeOpponents = 10,
    BumpOpponents = 11,
    CollectXLuckyFinds = 12,
    None1 = 13,
    None2 = 14,
    None3 = 15,
    None = 16,
    PlayDaysInARow = 17,
    GetCrownsXTimes = 18,
    ReachFinishXTimes = 19,
    CrashOutXTimes = 20,
};
