#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/progression/ChallengeType.h"

// What each kind of mission measures and how it reads. Missions measure the period counters
// of Var, which start again from 0 with every new mission set.
class Challenges : public eng::Component {
    ENG_COMPONENT(Challenges)
public:
    int checks = 0;  // race ends seen (the missions themselves update on the missions screen)

    void Awake() override;

    // The counter the kind measures; 0 for kinds without one.
    static double GetProgress(ChallengeType type);
    // The kind's description for target `val`, e.g. "Do 10 flips"; "" for kinds without one.
    std::string GetDescription(ChallengeType type, double val) const;
    // Sets every period counter back to 0; the all-time totals stay.
    static void ResetChallenges();
    virtual void CheckGameOverChallanges() { ++checks; }
    void CheckPlaysDaysCompleteChallenges() {}
    std::string ParsePluralization(const std::string& suffix, const std::vector<std::string>& vars) const;

    // The description format of a kind ("" for none and for values outside the kinds).
    static const char* DescriptionFormat(ChallengeType type);
};
