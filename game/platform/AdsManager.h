#pragma once
#include <functional>
#include <memory>

#include "game/platform/AdsBridge.h"

// The game's only caller of the ads plug-in: one operation per plug-in call, the pending
// handler of the rewarded video being shown, and a throttled interstitial. Lives for the whole
// launch; scene reloads do not touch it. Everything here runs on the main thread: the plug-in's
// answers reach it through NativeMessageQueue and ExternalMessage.
//
// Handlers outlive scene reloads (an answer may come after one): a handler that touches scene
// objects must reach them through eng::Ref, never through a raw pointer.
class AdsManager {
public:
    using Handler = std::function<void(bool)>;
    // Game-clock seconds between two interstitials of ShowFailInterstitial.
    static constexpr float kInterstitialSpacing = 30.0f;
    // Real seconds a timed rewarded-video request waits for the plug-in's answer.
    static constexpr float kRewardedAnswerTimeout = 10.0f;

    static AdsManager& Instance();
    // Drops the instance and its bridge; the next Instance() makes a fresh one (tests).
    static void DestroyInstance();

    // Until a bridge is set the null bridge answers (headless runs and tests).
    void SetBridge(std::unique_ptr<AdsBridge> bridge);
    AdsBridge& bridge() const { return *bridge_; }

    void Init();
    bool IsReadyRewardedVideo();
    bool IsReadyInterAd();
    void ShowInterstitial();
    // As ShowInterstitial; `closed` hears when the interstitial has gone (true either way).
    void ShowInterstitial(Handler closed);
    // At most one interstitial per kInterstitialSpacing seconds of game time.
    void ShowFailInterstitial();
    // Replaces any pending handler: only the latest caller hears the answer.
    void ShowRewardedVideo(Handler success);

    // The double reward's video: when none is ready, `done(false)` runs at once and this returns
    // false. Otherwise the video is shown and `done` runs exactly once: true when the reward was
    // earned, false on failure, when no answer came within `timeoutSeconds` of the engine's real
    // clock, or when another rewarded video replaced this one. Input blocked for the video can
    // therefore always be released in `done`.
    bool RequestRewardedVideo(Handler done, float timeoutSeconds = kRewardedAnswerTimeout);
    // Called at the start of every frame (NativeMessagePump).
    void CheckRewardedTimeout();
    bool rewardedVideoPending() const { return static_cast<bool>(_success); }

    void RewardedVideoCallBackSucc();
    void RewardedVideoCallBackFail();
    void InterstitialCallBackSucc();
    void InterstitialCallBackFail();

    void Rate();
    void showExitPopUp();

    float lastIntAdTime = 0.0f;

private:
    AdsManager();
    void AnswerRewarded(bool success);
    void AnswerInterstitial();

    static std::unique_ptr<AdsManager> instance;
    Handler _success;
    Handler _intAdsuccess;
    std::unique_ptr<AdsBridge> bridge_;
    // Real-clock time by which a timed request gives up; negative when none is waiting.
    double rewardedDeadline_ = -1.0;
};
