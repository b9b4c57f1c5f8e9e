#pragma once
#include <functional>

// The single caller of the ads plug-in. Until the native bridge lands this is the stand-in of a
// machine without an ad network: nothing is ever ready and asks are logged.
class AdsManager {
public:
    static AdsManager& Instance();

    bool IsReadyRewardedVideo() const;
    void ShowInterstitial();
    // `success` runs once with the outcome; a later ask replaces an unanswered one.
    void ShowRewardedVideo(std::function<void(bool)> success);
    void RewardedVideoCallBackSucc();
    void RewardedVideoCallBackFail();

private:
    std::function<void(bool)> pendingRewarded_;
};
