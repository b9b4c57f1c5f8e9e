#pragma once
#include <string>
#include <vector>

#include "game/progression/MissionData.h"

namespace content {

// The three daily-mission pools (content/data/missions.json).
struct MissionPools {
    std::vector<MissionData> easy, medium, hard;
};

// Reads and checks the file. A mission with an unknown kind, a kind that never counts, a
// target that is not a positive whole number or a reward out of range is one log line naming
// the file and field and is left out; a pool left empty (or a missing file) takes its
// built-in missions, so every pool always holds at least one.
MissionPools LoadMissionPools(const std::string& fileName = "missions.json");

// Kind by its name ("TotalFlips"); false for unknown names.
bool ChallengeTypeFromName(const std::string& name, ChallengeType& out);
// The name a kind goes by in the data file ("TotalFlips"); "" for a value out of range.
const char* ChallengeTypeName(ChallengeType type);

}  // namespace content
