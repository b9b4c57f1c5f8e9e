#pragma once
#include "game/progression/ChallengeType.h"

// One mission as the designers define it; the game logic holds the easy, medium and hard pools.
struct MissionData {
    ChallengeType misionType = ChallengeType::TotalFlips;
    float challangeCompleteValue = 50;  // target
    int reward = 10;                    // coins
};
