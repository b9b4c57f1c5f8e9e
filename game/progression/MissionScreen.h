#pragma once
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"
#include "engine/sequence/Routine.h"
#include "game/ui/MenuScreen.h"

namespace eng {
class Button;
class RectTransform;
class Text;
}  // namespace eng
class MissionObjectUI;

// The daily missions: three cards (easy, medium, hard), a new set on the first visit of each
// calendar day, the bars of the last race filling up, rewards paid with a coin burst, and the
// time left until the next day.
class MissionScreen : public MenuScreen {
    ENG_COMPONENT(MissionScreen)
public:
    eng::Ref<eng::RectTransform> missionTimerHolder;
    eng::Ref<eng::Text> timerText;
    eng::Ref<eng::Button> backButton;
    eng::Ref<eng::Button> closeButton;
    eng::Ref<eng::Text> okCloseButtonText;
    eng::Ref<eng::Text> nextCloseButtonText;
    eng::AnimationCurve curve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    eng::Ref<eng::GameObject> allCompleteEffect;
    std::vector<eng::Ref<MissionObjectUI>> missions;
    bool needsBack = false;
    float animTime = 0.25f;

    void Awake() override;
    void Open(bool useAnimation = true, bool setPreviousMenu = true) override;
    void Close(bool useAnimation = true) override;
    void Back() override;

    void CheckNewMissions(bool firstTime = false);
    void SetMissions(bool save = true);
    void LoadMissions(bool firstTime = false);
    void BackButton();
    void CloseButton();
    virtual bool AllMissionsComplete();
    void HardRefresh();
    eng::Routine CoinFlyEffect(eng::Vector3 pos, int pointsToAdd);

    // Whether the set handed out on the stored day is stale today. The stored day is a day of
    // the year; the year of the hand-out is kept in Var::currentYear (2018, its value before
    // any hand-out wrote it, means unknown and compares the day alone).
    static bool MissionsAreStale();

private:
    eng::Routine MissionUpdate();
    eng::Routine Countdown();
    void SetButtonsInteractable(bool on);
    eng::RoutineHandle countdown_;
};
