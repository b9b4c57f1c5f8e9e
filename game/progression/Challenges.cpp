/*
 * Maps each kind of mission to the counter it measures and to the sentence that describes it.
 * GetProgress reads the period counters in Var and ResetChallenges zeroes that same set, so a new
 * counter has to be added to both. GetDescription picks a format by kind, turns the target into
 * text and has the pluralization helper join them.
 */
#include "game/progression/Challenges.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/progression/Var.h"

namespace {
// The shortest decimal text that reads back as the same number: 10, 2.5, 0.1.
std::string valueText(double v) {
    // Infinity and NaN have no useful decimal text, and NaN would never equal its own reading in
    // the loop below.
    if (!std::isfinite(v)) return "0";
    // Whole numbers must leave here: in the loop 10 would stop at precision 1 as "1e+01", which
    // also reads back as 10. The bound of 1e15 keeps the cast well inside the range of long long.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[40];
    // Tries ever more digits until the text reads back exactly. For 2.5, one digit gives "2",
    // which fails, and two give "2.5". Seventeen digits are enough for any double, so the loop
    // always leaves a matching text in buf.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}
}  // namespace

void Challenges::Awake() { The::challanges = this; }

double Challenges::GetProgress(ChallengeType type) {
    switch (type) {
        case ChallengeType::Wins: return Var::timesWon;
        case ChallengeType::TotalFlips: return Var::flipCount;
        case ChallengeType::CoinsTotal: return Var::coinsEarned;
        case ChallengeType::CoinsOnTrack: return Var::coinsCollectedOnTrack;
        case ChallengeType::CoinsFromFlips: return Var::coinsFromFlips;
        case ChallengeType::DoubleFlips: return Var::doubleFlips;
        case ChallengeType::TripleFlips: return Var::tripleFlips;
        case ChallengeType::Jumps: return Var::jumps;
        case ChallengeType::WaveJumps: return Var::waveJumps;
        case ChallengeType::RampJumps: return Var::rampJumps;
        case ChallengeType::OvertakeOpponents: return Var::overtakes;
        case ChallengeType::BumpOpponents: return Var::timesBumpedOppenent;
        case ChallengeType::CollectXLuckyFinds: return Var::luckyFindCount;
        case ChallengeType::GetCrownsXTimes: return Var::crownRecievedTimes;
        case ChallengeType::ReachFinishXTimes: return Var::timesFinished;
        case ChallengeType::CrashOutXTimes: return Var::timesCrashed;
        // The None kinds and PlayDaysInARow end here, so a mission of such a kind with a target
        // above 0 never advances.
        default: return 0;
    }
}

const char* Challenges::DescriptionFormat(ChallengeType type) {
    switch (type) {
        // {0} takes the target, and the bracket holds the endings chosen by it: nothing for 1 and
        // "s" otherwise, so 10 flips but 1 flip. An ending may carry more words, as the wave and
        // ramp jumps do.
        case ChallengeType::Wins: return "Win {0} race[0;1=;s]";
        case ChallengeType::TotalFlips: return "Do {0} flip[0;1=;s]";
        case ChallengeType::CoinsTotal: return "Earn {0} coins";
        case ChallengeType::CoinsOnTrack: return "Collect {0} coin[0;1=;s] on the track";
        case ChallengeType::CoinsFromFlips: return "Get {0} coin[0;1=;s] from flips";
        case ChallengeType::DoubleFlips: return "Do {0} double flip[0;1=;s]";
        case ChallengeType::TripleFlips: return "Do {0} triple flip[0;1=;s]";
        case ChallengeType::Jumps: return "Do {0} jump[0;1=;s]";
        case ChallengeType::WaveJumps: return "Do {0} jump[0;1= on a wave;s on waves]";
        case ChallengeType::RampJumps: return "Do {0} jump[0;1= on a ramp;s on ramps]";
        case ChallengeType::OvertakeOpponents: return "Pass {0} opponent[0;1=;s]";
        case ChallengeType::CollectXLuckyFinds: return "Collect {0} Lucky Find[0;1=;s]";
        case ChallengeType::GetCrownsXTimes: return "Get the crown {0} time[0;1=;s]";
        case ChallengeType::ReachFinishXTimes: return "Reach finish line {0} time[0;1=;s]";
        default: return "";
    }
}

std::string Challenges::GetDescription(ChallengeType type, double val) const {
    std::string format = DescriptionFormat(type);
    if (format.empty()) return "";
    return Nubo::Math::Math::ExpandPluralization(format, valueText(val));
}

// Changes the counters in memory and saves nothing itself.
void Challenges::ResetChallenges() {
    Var::crownRecievedTimes = 0;
    Var::flipCount = 0;
    Var::timesWon = 0;
    Var::timesFinished = 0;
    Var::timesCrashed = 0;
    Var::coinsEarned = 0;
    Var::coinsCollectedOnTrack = 0;
    Var::coinsFromFlips = 0;
    Var::doubleFlips = 0;
    Var::tripleFlips = 0;
    Var::jumps = 0;
    Var::waveJumps = 0;
    Var::rampJumps = 0;
    Var::overtakes = 0;
    Var::timesBumpedOppenent = 0;
    Var::luckyFindCount = 0;
}

std::string Challenges::ParsePluralization(const std::string& suffix, const std::vector<std::string>& vars) const {
    return Nubo::Math::Math::ParsePluralization(suffix, vars);
}
