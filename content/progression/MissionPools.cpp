/*
 * Turns a JSON data file into the easy, medium and hard mission lists and maps mission kinds to
 * and from their names. LoadMissionPools reads the file once and hands the parsed root to readPool
 * for each list, which checks entries one by one and keeps the good ones. Problems are logged
 * through fault and never stop the load. Whatever ends up empty is filled with a built-in mission
 * at the end, so callers can pick from a pool without checking its size.
 */
#include "content/progression/MissionPools.h"

#include <array>
#include <cmath>
#include <utility>

#include "content/DataFiles.h"
#include "engine/log/Log.h"
#include "game/progression/Challenges.h"

namespace content {
namespace {

// One table serves both lookups, so a name read from the file maps back to the same text. The row
// count is part of the type: with fewer rows than 21, the rest would hold a null name, which
// ChallengeTypeFromName would then compare with a std::string.
constexpr std::array<std::pair<const char*, ChallengeType>, 21> kKinds{{
    {"Wins", ChallengeType::Wins},
    {"TotalFlips", ChallengeType::TotalFlips},
    {"CoinsTotal", ChallengeType::CoinsTotal},
    {"CoinsOnTrack", ChallengeType::CoinsOnTrack},
    {"CoinsFromFlips", ChallengeType::CoinsFromFlips},
    {"DoubleFlips", ChallengeType::DoubleFlips},
    {"TripleFlips", ChallengeType::TripleFlips},
    {"Jumps", ChallengeType::Jumps},
    {"WaveJumps", ChallengeType::WaveJumps},
    {"RampJumps", ChallengeType::RampJumps},
    {"OvertakeOpponents", ChallengeType::OvertakeOpponents},
    {"BumpOpponents", ChallengeType::BumpOpponents},
    {"CollectXLuckyFinds", ChallengeType::CollectXLuckyFinds},
    {"None1", ChallengeType::None1},
    {"None2", ChallengeType::None2},
    {"None3", ChallengeType::None3},
    {"None", ChallengeType::None},
    {"PlayDaysInARow", ChallengeType::PlayDaysInARow},
    {"GetCrownsXTimes", ChallengeType::GetCrownsXTimes},
    {"ReachFinishXTimes", ChallengeType::ReachFinishXTimes},
    {"CrashOutXTimes", ChallengeType::CrashOutXTimes},
}};

// Whole numbers up to this limit fit a float exactly, so the cast in readPool loses nothing. The
// log texts there spell out both limits by hand and must change with them.
constexpr double kMaxTarget = 1'000'000;
constexpr int kMaxReward = 100'000;

void fault(const std::string& file, const std::string& what) { eng::Log::Error("Data file " + file + ": " + what); }

// A mission a player can finish: its kind has a counter and a description.
bool playable(ChallengeType t) {
    // An empty description format marks a kind that has nothing to show the player. The pointer is
    // read at once, so it must not be null.
    if (*Challenges::DescriptionFormat(t) == '\0') return false;
    return t != ChallengeType::CollectXLuckyFinds;  // nothing in a race counts lucky finds
}

// Keeps the file's order. An entry that fails a check is skipped alone, and its log line carries a
// path such as "easy[2].target", counted from 0.
std::vector<MissionData> readPool(const nlohmann::json& root, const std::string& file, const std::string& pool) {
    std::vector<MissionData> out;
    if (!root.contains(pool) || !root.at(pool).is_array()) {
        fault(file, "field '" + pool + "' must be a list of missions; using the built-in ones");
        return out;
    }
    const nlohmann::json& list = root.at(pool);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = pool + "[" + std::to_string(i) + "].";
        const nlohmann::json& m = list[i];
        std::string typeName;
        double target = 0;
        int reward = 0;
        // The order matters: at() throws on a value that is not an object or lacks the key, so
        // both are ruled out first.
        if (!m.is_object() || !m.contains("type") || !m.at("type").is_string()) {
            fault(file, "field '" + path + "type' must name a mission kind; mission left out");
            continue;
        }
        typeName = m.at("type").get<std::string>();
        MissionData d;
        if (!ChallengeTypeFromName(typeName, d.misionType)) {
            fault(file, "field '" + path + "type' names unknown kind '" + typeName + "'; mission left out");
            continue;
        }
        if (!playable(d.misionType)) {
            fault(file, "field '" + path + "type': kind '" + typeName + "' never progresses; mission left out");
            continue;
        }
        // The target is assigned in the middle of the condition, after the number check, and the
        // tests behind it use that value. 10 and 10.0 pass; 10.5 fails because trunc gives 10.
        if (!m.contains("target") || !m.at("target").is_number() ||
            !std::isfinite(target = m.at("target").get<double>()) || target < 1 || target > kMaxTarget ||
            target != std::trunc(target)) {
            fault(file, "field '" + path + "target' must be a whole number from 1 to 1000000; mission left out");
            continue;
        }
        // Stricter than the target: a reward written as 50.0 is not an integer to the JSON library
        // and drops the mission.
        if (!m.contains("reward") || !m.at("reward").is_number_integer() || (reward = m.at("reward").get<int>()) < 1 ||
            reward > kMaxReward) {
            fault(file,
                  "field '" + path + "reward' must be a whole number of coins from 1 to 100000; mission left out");
            continue;
        }
        d.challangeCompleteValue = static_cast<float>(target);
        d.reward = reward;
        out.push_back(d);
    }
    if (out.empty()) fault(file, "field '" + pool + "' holds no usable mission; using the built-in ones");
    return out;
}

}  // namespace

const char* ChallengeTypeName(ChallengeType type) {
    for (const auto& [n, t] : kKinds)
        if (t == type) return n;
    return "";
}

// Matching is exact, including case, and `out` keeps its old value when no row matches.
bool ChallengeTypeFromName(const std::string& name, ChallengeType& out) {
    for (const auto& [n, t] : kKinds)
        if (name == n) {
            out = t;
            return true;
        }
    return false;
}

// When no root comes back, neither branch runs and the three built-in pools below are used.
MissionPools LoadMissionPools(const std::string& fileName) {
    MissionPools pools;
    if (auto root = LoadDataFile(fileName); root && root->is_object()) {
        pools.easy = readPool(*root, fileName, "easy");
        pools.medium = readPool(*root, fileName, "medium");
        pools.hard = readPool(*root, fileName, "hard");
    } else if (root) {
        fault(fileName, "the file must hold an object with the lists 'easy', 'medium' and 'hard'");
    }
    // Each pool falls back by itself, so a broken easy list leaves the medium and hard missions
    // from the file in place.
    if (pools.easy.empty()) pools.easy = {{ChallengeType::TotalFlips, 10, 50}};
    if (pools.medium.empty()) pools.medium = {{ChallengeType::TotalFlips, 40, 120}};
    if (pools.hard.empty()) pools.hard = {{ChallengeType::Wins, 3, 300}};
    return pools;
}

}  // namespace content
