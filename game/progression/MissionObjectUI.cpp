/*
 * Runs one mission card: its target and progress, the bar animation and the payment of its reward.
 * SetNewMission or LoadMission fills the card, then Setup draws it from challangeOldValue and, if
 * asked, starts BarAnim towards the current counter. When the bar ends at the target, PayReward
 * credits the coins. The complete flag links these steps: once it is set, the card shows as done
 * and cannot pay again.
 */
#include "game/progression/MissionObjectUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Challenges.h"
#include "game/progression/Ledger.h"
#include "game/progression/MissionData.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"

namespace {

bool growsWithEarnings(ChallengeType t) {
    return t == ChallengeType::CoinsTotal || t == ChallengeType::CoinsOnTrack || t == ChallengeType::CoinsFromFlips;
}

// "F0": whole number, halves away from zero.
std::string wholeText(double v) {
    char buf[32];
    // Formatting alone would usually print 2.5 as "2", since it rounds halves to even; std::round
    // makes it 3 first.
    std::snprintf(buf, sizeof buf, "%.0f", std::round(v));
    return buf;
}

void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void MissionObjectUI::SetNewMission(const MissionData& mission) {
    challenge = mission.misionType;
    challangeCompleteValue = mission.challangeCompleteValue;
    // Coin targets grow with the player's earning level so they stay as hard to reach. A target of
    // 50 at a multiplier of 1.5 becomes 75; a multiplier below 1 counts as 1, so the target is not
    // lowered.
    if (growsWithEarnings(challenge)) {
        double m = std::max(1.0, static_cast<double>(Var::GetEarningsMultiplier(Var::earningLevel)));
        challangeCompleteValue = std::nearbyint(challangeCompleteValue * m);
    }
    challangeCurrentValue = 0;
    complete = false;
    reward = mission.reward;
}

double MissionObjectUI::ProgressNow() const {
    // Capped at the target, so a counter of 73 against 50 reads 50 and the card never shows more
    // than it asks for.
    return std::min(challangeCompleteValue, Challenges::GetProgress(challenge));
}

void MissionObjectUI::LoadMission(const MissionSaveData& mission, bool firstTIme) {
    challenge = mission.challenge;
    challangeCompleteValue = mission.challangeCompleteValue;
    complete = mission.complete;
    reward = mission.reward;
    // ProgressNow reads the kind and the target, so both must be set by now.
    challangeCurrentValue = ProgressNow();
    if (firstTIme && challangeOldValue == 0) challangeOldValue = challangeCurrentValue;
}

// Ask this before Setup, which marks a card in this state complete and so makes the answer false.
bool MissionObjectUI::RewardPending() const {
    return !complete && challangeCompleteValue > 0 && challangeOldValue >= challangeCompleteValue;
}

MissionSaveData MissionObjectUI::SaveData() const {
    return MissionSaveData(challenge, challangeCompleteValue, complete, reward);
}

void MissionObjectUI::Setup(int /*id*/, bool animate) {
    float f = static_cast<float>(challangeOldValue / challangeCompleteValue);
    if (distanceSlider) distanceSlider->fillAmount = f;
    if (completionPercent)
        completionPercent->text = wholeText(challangeOldValue) + "/" + wholeText(challangeCompleteValue);
    if (rewardText) rewardText->text = std::to_string(reward);
    challangeCurrentValue = ProgressNow();
    if (maximumSlider) maximumSlider->fillAmount = f;
    // Has to come before AnimateBar: BarAnim stops short of paying when it finds complete set.
    if (challangeOldValue >= challangeCompleteValue) complete = true;  // done before this race: paid then
    if (animate) AnimateBar();
    SetCompletionState();
    std::string text =
        The::challanges ? The::challanges->GetDescription(challenge, challangeCompleteValue) : std::string();
    if (missionDescription) missionDescription->text = text;
    if (missionDescriptionComplete) missionDescriptionComplete->text = text;
}

void MissionObjectUI::AnimateBar() {
    if (completionPercent)
        completionPercent->text = wholeText(challangeCurrentValue) + "/" + wholeText(challangeCompleteValue);
    // With a target of 50, an old value of 20 and a current one of 35, the bar runs from 0.4 to
    // 0.7.
    float oldVal = static_cast<float>(challangeOldValue / challangeCompleteValue);
    float newVal = std::clamp(static_cast<float>(challangeCurrentValue / challangeCompleteValue), 0.0f, 1.0f);
    eng::StartRoutine(this, BarAnim(oldVal, newVal));
}

eng::Routine MissionObjectUI::BarAnim(float oldVal, float newVal) {
    // The screen is read again after every wait: nothing here outlives it.
    const float animTime = The::missionScreen ? The::missionScreen->animTime : 0.25f;
    // distanceSlider stays at the old share while maximumSlider grows past it, so the gap shows
    // what was gained.
    if (distanceSlider) distanceSlider->fillAmount = oldVal;
    if (maximumSlider) maximumSlider->fillAmount = oldVal;
    co_await eng::wait_real_seconds(animTime);
    if (oldVal != newVal && The::resources) Audio::PlayClip(The::resources->sounds.getCrown, 1.0f, false);
    float t = 0.0f;
    while (t < 1.0f) {
        MissionScreen* screen = The::missionScreen.get();
        float c = screen ? std::clamp(screen->curve.Evaluate(t), 0.0f, 1.0f) : t;
        if (maximumSlider) maximumSlider->fillAmount = oldVal + (newVal - oldVal) * c;
        // Real time keeps the bar moving while game time stands still. With animTime 0.25 and 60
        // frames a second, t gains about 0.067 a frame and the bar takes about 15 frames.
        t += eng::Time::unscaledDeltaTime() / animTime;
        co_await eng::next_frame();
    }
    // The last pass evaluates the curve just short of t = 1, so the exact end value is set here.
    if (maximumSlider) maximumSlider->fillAmount = newVal;
    if (challangeCurrentValue < challangeCompleteValue || complete) co_return;
    // Paid before the coin flight and the two-second wait, so leaving during either does not cost
    // the player the reward.
    PayReward();
    if (MissionScreen* screen = The::missionScreen.get(); screen && gemIcon)
        eng::StartRoutine(screen, screen->CoinFlyEffect(gemIcon->transform()->position(), reward));
    co_await eng::wait_real_seconds(2.0f);
    SetCompletionState();
    GameLogic* logic = The::gameLogic.get();
    // The celebration is left out in the main menu; without game logic it is still checked.
    if (!logic || logic->gameState != GameState::MainMenu) CheckAllComplete();
}

void MissionObjectUI::PayReward() {
    if (complete) return;
    // Set before crediting, so a second call returns at once and SaveData reports the mission as
    // done.
    complete = true;
    Ledger::Credit(reward);
    Var::SaveMissionData();
}

void MissionObjectUI::SetCompletionState() {
    if (endButton) endButton->color = eng::Color(1.0f, 1.0f, 1.0f, complete ? 0.25f : 0.5f);
    show(completedObjects, complete);
    show(inProgressObjects, !complete);
    show(fillBar, !complete);
}

void MissionObjectUI::CheckAllComplete() {
    MissionScreen* screen = The::missionScreen.get();
    if (!screen) return;
    // Empty slots are passed over, so only a card that exists and is unfinished holds the
    // celebration back.
    for (auto& card : screen->missions)
        if (card && !card->complete) return;
    // An effect that is already active means the celebration has started, so a later card
    // finishing does not start it again.
    if (!screen->allCompleteEffect || screen->allCompleteEffect->activeSelf()) return;
    screen->allCompleteEffect->SetActive(true);
    if (The::gameCamera) The::gameCamera->FinishlineEffects();
}
