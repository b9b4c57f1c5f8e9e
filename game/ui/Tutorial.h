#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/sequence/Routine.h"

namespace eng {
class Animator;
class CanvasGroup;
class GameObject;
class Text;
}  // namespace eng
class TrackPiece;

// The guided first race: the hold text, the pointing hand, the steering line around the first
// two obstacles and the flip lesson that stops time while the player holds into a flip. It also
// knows where a wrecked boat is put back on the tutorial course, and carries the course's own
// pieces. Once the tutorial is completed it stays out of the way.
class Tutorial : public eng::Component {
    ENG_COMPONENT(Tutorial)
public:
    eng::Ref<eng::Animator> tutorialHandHold;      // trigger "Disable"
    eng::Ref<eng::Animator> flipTutorialAnimator;  // its object is the flip overlay; trigger "Disable"
    eng::Ref<eng::Text> tutorialText;
    eng::Ref<eng::GameObject> tutorialIntialObject;
    eng::Ref<eng::GameObject> tutorialObject;
    eng::Ref<TrackPiece> tutorialPieceLeft;
    eng::Ref<TrackPiece> tutorialPieceRight;
    eng::Ref<TrackPiece> tutorialCoinsL;
    eng::Ref<TrackPiece> tutorialCoinsR;
    eng::Ref<TrackPiece> tutorialObstacle;
    eng::Ref<TrackPiece> tutorialJump;
    eng::Ref<TrackPiece> tutorialRamps;
    eng::Ref<eng::Animator> TutorialLine;  // bool "Visible", triggers "Left" and "Right"
    eng::Ref<eng::CanvasGroup> tutorialComplete;

    bool tutorialHandEnabled = false;
    int jumpsCleared = 0;
    int jumpsFailed = 3;
    std::vector<eng::Ref<TrackPiece>> tutorialWaves;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ShowTutorialText();
    void HideHoldHand(bool forceHide = false);
    void ShowHoldHand() { tutorialHandEnabled = true; }
    void EnableJumpTutorial();
    void DisableJumpTutorial();
    void ShowLine(int dir);
    void HideLine();
    // Where a boat that failed in the tutorial is put back.
    static float GetResetPoint(float z) {
        if (z < 440.0f) return z;
        if (z < 600.0f) return 440.0f;
        if (z < 820.0f) return 580.0f;
        return 810.0f;
    }
    float GetResetPoint() const;

    // For tests and the autopilot: a flip lesson holds the game still and waits for the release.
    bool lessonRunning() const { return !shouldShowGradient_ || slowingDown_; }
    bool frozen() const { return !shouldShowGradient_; }
    bool holdToSpeedActive() const { return holdToSpeedActive_; }
    bool passedFirstObstacle() const { return passedFirstObstacle_; }
    bool passedSecondObstacle() const { return passedSecondObstacle_; }
    bool holdToFlipShown() const { return holdToFlipShown_; }

private:
    eng::Routine HideTextSequence();
    eng::Routine SlowDown();
    eng::Routine SpeedUp();

    bool shouldShowGradient_ = true;
    eng::Ref<eng::CanvasGroup> tutorialTextCanvas_;
    bool holdToSpeedActive_ = true;
    bool passedFirstObstacle_ = false;
    bool passedSecondObstacle_ = false;
    bool holdToFlipShown_ = false;
    bool slowingDown_ = false;
    bool started_ = false;
};
