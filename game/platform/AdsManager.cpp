/*
 * Passes the game's ad requests to the current bridge and keeps the handlers that wait for the
 * answers. A show call stores its handler first and then calls the bridge; the answer comes back
 * later through one of the CallBack methods, which runs the handler and forgets it. Interstitial
 * throttling uses game time, while the rewarded deadline uses unscaled time.
 */
#include "game/platform/AdsManager.h"

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "game/platform/NullAdsBridge.h"

std::unique_ptr<AdsManager> AdsManager::instance;

AdsManager::AdsManager() : bridge_(std::make_unique<NullAdsBridge>()) { Init(); }

AdsManager& AdsManager::Instance() {
    if (!instance) instance.reset(new AdsManager());
    return *instance;
}

void AdsManager::DestroyInstance() { instance.reset(); }

void AdsManager::SetBridge(std::unique_ptr<AdsBridge> bridge) {
    // bridge_ is never left null, so the other methods call it without a check.
    bridge_ = bridge ? std::move(bridge) : std::make_unique<NullAdsBridge>();
    eng::Log::Info(std::string("Ads bridge: ") + bridge_->Name());
}

// The first throttled interstitial has to wait too: created at game time 0, the manager refuses
// until 30.
void AdsManager::Init() { lastIntAdTime = eng::Time::time() + kInterstitialSpacing; }

bool AdsManager::IsReadyRewardedVideo() { return bridge_->IsAdVideoEnable(); }

bool AdsManager::IsReadyInterAd() { return bridge_->IsAdInterEnable(); }

void AdsManager::ShowInterstitial() { bridge_->ShowAdInt(); }

void AdsManager::ShowInterstitial(Handler closed) {
    _intAdsuccess = std::move(closed);
    ShowInterstitial();
}

void AdsManager::ShowFailInterstitial() {
    if (lastIntAdTime > eng::Time::time()) return;
    lastIntAdTime = eng::Time::time() + kInterstitialSpacing;
    ShowInterstitial();
}

void AdsManager::ShowRewardedVideo(Handler success) {
    // A timed request must hear an answer, or the input it blocked would stay blocked.
    Handler replaced;
    // Only a timed request is told that it was replaced; an untimed handler is dropped without a
    // call.
    if (rewardedDeadline_ >= 0.0) replaced = std::move(_success);
    rewardedDeadline_ = -1.0;
    _success = std::move(success);
    if (replaced) replaced(false);
    bridge_->ShowAdVideo();
}

bool AdsManager::RequestRewardedVideo(Handler done, float timeoutSeconds) {
    if (!IsReadyRewardedVideo()) {
        eng::Log::Info("No rewarded video is ready");
        if (done) done(false);
        return false;
    }
    ShowRewardedVideo(std::move(done));
    // Set after ShowRewardedVideo, which resets the deadline to -1.
    rewardedDeadline_ = eng::Time::unscaledTime() + static_cast<double>(timeoutSeconds);
    return true;
}

void AdsManager::CheckRewardedTimeout() {
    if (rewardedDeadline_ < 0.0 || eng::Time::unscaledTime() < rewardedDeadline_) return;
    eng::Log::Info("The rewarded video did not answer in time; no reward");
    AnswerRewarded(false);
}

void AdsManager::AnswerRewarded(bool success) {
    rewardedDeadline_ = -1.0;
    if (!_success) return;
    // The handler is moved out and the member cleared before the call, so the handler can request
    // another video without its new handler being wiped, and a second answer finds nothing to run.
    Handler handler = std::move(_success);
    _success = nullptr;
    handler(success);
}

void AdsManager::AnswerInterstitial() {
    if (!_intAdsuccess) return;
    Handler handler = std::move(_intAdsuccess);
    _intAdsuccess = nullptr;
    handler(true);
}

void AdsManager::RewardedVideoCallBackSucc() { AnswerRewarded(true); }
void AdsManager::RewardedVideoCallBackFail() { AnswerRewarded(false); }
void AdsManager::InterstitialCallBackSucc() { AnswerInterstitial(); }
void AdsManager::InterstitialCallBackFail() { AnswerInterstitial(); }

void AdsManager::Rate() { bridge_->ShowRate(); }

void AdsManager::showExitPopUp() {
    eng::Log::Info("showExitPopUp");
    bridge_->ShowExitPopUp();
}
