#pragma once
#include "engine/core/Component.h"
#include "engine/sequence/Routine.h"
#include "game/progression/ChallengeType.h"
#include "game/progression/SaveRecords.h"

namespace eng {
class Image;
class Text;
}  // namespace eng
struct MissionData;

// The card of one mission on the missions screen: description, progress bars (before the race
// and now), reward, and the completed look. Pays its reward once, when its bar reaches the end.
class MissionObjectUI : public eng::Component {
    ENG_COMPONENT(MissionObjectUI)
public:
    eng::Ref<eng::Text> missionDescription;
    eng::Ref<eng::Text> missionDescriptionComplete;
    eng::Ref<eng::Text> completionPercent;
    eng::Ref<eng::Text> rewardText;
    eng::Ref<eng::Image> gemIcon;
    ChallengeType challenge = ChallengeType::TotalFlips;
    double challangeCompleteValue = 0;
    double challangeCurrentValue = 0;
    double challangeOldValue = 0;
    bool complete = false;
    eng::Ref<eng::Image> distanceSlider;
    eng::Ref<eng::Image> maximumSlider;
    eng::Ref<eng::Image> endButton;
    eng::Ref<eng::GameObject> fillBar;
    eng::Ref<eng::GameObject> inProgressObjects;
    eng::Ref<eng::GameObject> completedObjects;
    int reward = 0;

    void SetNewMission(const MissionData& mission);
    void LoadMission(const MissionSaveData& mission, bool firstTIme = false);
    void Setup(int id, bool animate = true);
    void AnimateBar();
    eng::Routine BarAnim(float oldVal, float newVal);
    void SetCompletionState();
    void CheckAllComplete();

    // The card as the missions file keeps it.
    MissionSaveData SaveData() const;
    // Progress now, capped at the target.
    double ProgressNow() const;
    // Pays the reward once: the balance and the card's completion are written together.
    void PayReward();
    // Reached before this scene, yet not marked paid: the game stopped between the race and the
    // payout, and the reward is still due.
    bool RewardPending() const;
};
