#pragma once
#include <vector>

#include "engine/core/Component.h"

class TrackPiece;

// The guided first race. Today it carries the tutorial's course pieces and the reset points;
// the coaching (texts, hand, steering line, flip lesson) comes with the tutorial itself.
class Tutorial : public eng::Component {
    ENG_COMPONENT(Tutorial)
public:
    eng::Ref<TrackPiece> tutorialPieceLeft;
    eng::Ref<TrackPiece> tutorialPieceRight;
    eng::Ref<TrackPiece> tutorialCoinsL;
    eng::Ref<TrackPiece> tutorialCoinsR;
    eng::Ref<TrackPiece> tutorialObstacle;
    eng::Ref<TrackPiece> tutorialJump;
    eng::Ref<TrackPiece> tutorialRamps;
    bool tutorialHandEnabled = false;
    int jumpsCleared = 0;
    int jumpsFailed = 3;
    std::vector<eng::Ref<TrackPiece>> tutorialWaves;

    void Awake() override;

    void ShowTutorialText() {}
    void HideHoldHand(bool forceHide = false) {
        if (tutorialHandEnabled || forceHide) tutorialHandEnabled = false;
    }
    void ShowHoldHand() { tutorialHandEnabled = true; }
    void EnableJumpTutorial() { jumpsFailed = 0; }
    void DisableJumpTutorial() {}
    // Where a boat that failed in the tutorial is put back.
    static float GetResetPoint(float z) {
        if (z < 440.0f) return z;
        if (z < 600.0f) return 440.0f;
        if (z < 820.0f) return 580.0f;
        return 810.0f;
    }
    float GetResetPoint() const;
};
