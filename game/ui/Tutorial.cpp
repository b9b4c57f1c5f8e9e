/*
 * Steers the lessons by the boat's position and by whether the player is holding. Update handles
 * the steering line and reacts to holding and release, while routines fade the text and ramp the
 * global time scale. In a flip lesson slowingDown_ is true during the slow-down, then
 * shouldShowGradient_ turns false for the standstill, and the release sets it true again and
 * speeds time up. The ramps count unscaled time, since scaled time would stop along with the game.
 */
#include "game/ui/Tutorial.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/The.h"
#include "game/nubo/Curves.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"

namespace {
void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
    if (eng::GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}
eng::GameObject* ObjectOf(const eng::Ref<eng::Animator>& a) { return a ? a->gameObject() : nullptr; }
}  // namespace

void Tutorial::Awake() {
    The::tutorial = this;
    jumpsFailed = 3;
}

void Tutorial::Start() {
    SetActive(tutorialObject, !Var::tutorialCompleted);
    // Leaving before started_ is set keeps Update and OnDestroy idle for the rest of the scene.
    if (Var::tutorialCompleted) return;
    started_ = true;
    if (eng::Text* text = tutorialText.get())
        tutorialTextCanvas_ = text->gameObject()->GetComponent<eng::CanvasGroup>();
    if (GuiControl* ui = The::gameUI.get()) ui->HideCurrency();
    if (eng::GameObject* flip = ObjectOf(flipTutorialAnimator)) flip->SetActive(false);
    if (eng::GameObject* line = ObjectOf(TutorialLine)) line->SetActive(false);
    tutorialHandEnabled = true;
    ShowTutorialText();
}

void Tutorial::Update() {
    if (Var::tutorialCompleted || !started_) return;
    PlayerControl* player = The::player.get();
    if (!player) return;
    const bool holding = player->ActionInput();
    if (holding) {
        if (holdToSpeedActive_) {
            // Cleared at once, so a hold lasting many frames starts the fade only once.
            holdToSpeedActive_ = false;
            eng::StartRoutine(this, HideTextSequence());
        }
        HideHoldHand(true);
    }
    // Letting go during the slow-down does not cancel it. The flag turns false only at its end,
    // and the next Update without a hold then resumes the game.
    if (!shouldShowGradient_ && !holding) DisableJumpTutorial();

    const eng::Vector3 p = player->transform()->position();
    // Between z 40 and 150 the line points right until the boat is beyond x 2: at z 100 it shows
    // for x 0 and hides for x 3. The second stretch, up to z 330, mirrors this to the left with x
    // -2.
    if (!passedFirstObstacle_) {
        if (p.z > 40.0f) {
            if (p.x < 2.0f) ShowLine(1);
            else if (p.x > 2.0f) HideLine();
        }
        if (p.z > 150.0f) {
            passedFirstObstacle_ = true;
            HideLine();
        }
    } else if (!passedSecondObstacle_) {
        if (p.z < 330.0f) {
            if (p.x > -2.0f) ShowLine(-1);
            else if (p.x < -2.0f) HideLine();
        }
        if (p.z > 330.0f) {
            passedSecondObstacle_ = true;
            HideLine();
        }
    } else {
        HideLine();
    }
    if (!holdToFlipShown_ && p.z > 400.0f) {
        holdToFlipShown_ = true;
        tutorialHandEnabled = true;
    }
}

// A scene left in the middle of a lesson must not leave the next one standing still.
void Tutorial::OnDestroy() {
    // The three tests cover the slow-down, the standstill and an unfinished speed-up. Without
    // started_ the time scale is left alone.
    if (started_ && (slowingDown_ || !shouldShowGradient_ || eng::Time::timeScale() < 1.0f))
        eng::Time::SetTimeScale(1.0f);
}

void Tutorial::ShowTutorialText() {
    holdToSpeedActive_ = true;
    if (eng::Text* text = tutorialText.get()) {
        text->gameObject()->SetActive(true);
        if (eng::CanvasGroup* g = tutorialTextCanvas_.get()) g->alpha = 1.0f;
    }
}

void Tutorial::HideHoldHand(bool forceHide) {
    if (!tutorialHandEnabled && !forceHide) return;
    tutorialHandEnabled = false;
    if (eng::Animator* hand = tutorialHandHold.get()) hand->SetTrigger("Disable");
}

void Tutorial::EnableJumpTutorial() {
    jumpsFailed = 0;
    // A call during a running lesson is ignored, so two slow-downs never compete for the time
    // scale.
    if (!shouldShowGradient_ || slowingDown_) return;
    HideHoldHand(true);
    HideLine();
    if (eng::GameObject* flip = ObjectOf(flipTutorialAnimator)) flip->SetActive(true);
    slowingDown_ = true;
    eng::Log::Info("Tutorial: flip lesson");
    eng::StartRoutine(this, SlowDown());
}

void Tutorial::DisableJumpTutorial() {
    // Set before the routine starts, or Update would launch another speed-up on every frame
    // without a hold.
    shouldShowGradient_ = true;
    if (eng::Animator* flip = flipTutorialAnimator.get()) flip->SetTrigger("Disable");
    eng::StartRoutine(this, SpeedUp());
}

void Tutorial::ShowLine(int dir) {
    eng::Animator* line = TutorialLine.get();
    if (!line) return;
    if (!line->gameObject()->activeSelf()) line->gameObject()->SetActive(true);
    line->SetBool("Visible", true);
    // Any direction other than -1 counts as right.
    line->SetTrigger(dir == -1 ? "Left" : "Right");
}

void Tutorial::HideLine() {
    if (eng::Animator* line = TutorialLine.get(); line && line->isActiveAndEnabled()) line->SetBool("Visible", false);
}

// Feeds the boat's z to the static overload: 300 stays 300, 500 goes back to 440, 700 to 580 and
// 900 to 810. Without a player the result is 0.
float Tutorial::GetResetPoint() const {
    PlayerControl* p = The::player.get();
    return GetResetPoint(p ? p->transform()->position().z : 0.0f);
}

eng::Routine Tutorial::HideTextSequence() {
    eng::Text* text = tutorialText.get();
    if (!text || !text->gameObject()->activeInHierarchy()) co_return;
    float t = 0.0f;
    while (t < 1.0f) {
        // The factor of 2 brings t to 1 after half a second, about 30 frames at 60 per second.
        t += 2.0f * eng::Time::unscaledDeltaTime();
        if (eng::CanvasGroup* g = tutorialTextCanvas_.get()) g->alpha = 1.0f - t;
        co_await eng::next_frame();
    }
    if (eng::Text* still = tutorialText.get()) still->gameObject()->SetActive(false);
    SetActive(tutorialIntialObject, false);
}

// The game comes to a standstill over half a second of real time and stays there until the
// player lets go.
eng::Routine Tutorial::SlowDown() {
    eng::AnimationCurve curve = Nubo::Math::Curves::CreateSmoothCurve();
    float t = 0.0f;
    while (t < 1.0f) {
        t += 2.0f * eng::Time::unscaledDeltaTime();
        eng::Time::SetTimeScale(eng::Mathf::Lerp(1.0f, 0.0f, curve.Evaluate(t)));
        co_await eng::next_frame();
    }
    // Both flags change with no wait between them, so lessonRunning stays true from the slow-down
    // into the standstill.
    slowingDown_ = false;
    shouldShowGradient_ = false;
}

eng::Routine Tutorial::SpeedUp() {
    eng::AnimationCurve curve = Nubo::Math::Curves::CreateSmoothCurve();
    float t = 0.0f;
    while (t < 1.0f) {
        t += 2.0f * eng::Time::unscaledDeltaTime();
        eng::Time::SetTimeScale(eng::Mathf::Lerp(0.0f, 1.0f, curve.Evaluate(t)));
        co_await eng::next_frame();
    }
    // The overlay goes only after the ramp, which leaves its "Disable" animation half a second to
    // play.
    if (eng::GameObject* flip = ObjectOf(flipTutorialAnimator)) flip->SetActive(false);
}
