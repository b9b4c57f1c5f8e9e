/*
 * Translates message names into AdsManager calls; AdsManager holds the waiting handlers, so this
 * component keeps no state of its own.
 */
#include "game/platform/ExternalMessage.h"

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "game/platform/AdsManager.h"

// Every new scene holds interstitials back again.
void ExternalMessage::Awake() {
    // Overwrites any wait already running: waking at game time 50 holds ShowFailInterstitial back
    // until 80.
    AdsManager::Instance().lastIntAdTime = eng::Time::time() + AdsManager::kInterstitialSpacing;
}

// Names are compared exactly, including case.
void ExternalMessage::ReceiveMessage(const std::string& method) {
    if (method == "videoCallBack") videoCallBack();
    else if (method == "videoCallBackFail") videoCallBackFail();
    else if (method == "interstitialAdCallBack") interstitialAdCallBack();
    else if (method == "interstitialAdBackFail") interstitialAdBackFail();
    else eng::Log::Error("Unknown native message \"" + method + "\" ignored");
}

void ExternalMessage::videoCallBack() { AdsManager::Instance().RewardedVideoCallBackSucc(); }
void ExternalMessage::videoCallBackFail() { AdsManager::Instance().RewardedVideoCallBackFail(); }
// Both interstitial messages end in the same handler call with true, so callers can't tell failure
// from closing.
void ExternalMessage::interstitialAdCallBack() { AdsManager::Instance().InterstitialCallBackSucc(); }
void ExternalMessage::interstitialAdBackFail() { AdsManager::Instance().InterstitialCallBackFail(); }
