#pragma once
#include "engine/core/Component.h"

// Evaluates the mission counters at the end of a race (the mission rules come with the missions).
class Challenges : public eng::Component {
    ENG_COMPONENT(Challenges)
public:
    int checks = 0;
    void Awake() override;
    virtual void CheckGameOverChallanges() { ++checks; }
    // A new mission set: comes with the missions.
    static void ResetChallenges() {}
};
