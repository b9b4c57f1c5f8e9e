#include "game/platform/AdsManager.h"

#include <utility>

#include "engine/core/Log.h"

AdsManager& AdsManager::Instance() {
    static AdsManager instance;
    return instance;
}

bool AdsManager::IsReadyRewardedVideo() const { return false; }

void AdsManager::ShowInterstitial() { eng::Log::Info("ShowInterstitial"); }

void AdsManager::ShowRewardedVideo(std::function<void(bool)> success) {
    pendingRewarded_ = std::move(success);
    eng::Log::Info("ShowRewardedVideo");
}

void AdsManager::RewardedVideoCallBackSucc() {
    auto handler = std::move(pendingRewarded_);
    pendingRewarded_ = nullptr;
    if (handler) handler(true);
}

void AdsManager::RewardedVideoCallBackFail() {
    auto handler = std::move(pendingRewarded_);
    pendingRewarded_ = nullptr;
    if (handler) handler(false);
}
