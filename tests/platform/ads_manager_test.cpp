/*
 * Drives the ads manager through a bridge that records what it is asked, so that each test decides
 * when, how and whether the plug-in answers. An answer comes either from calling the manager's
 * callback directly or from a message pushed on the native queue, which waits until a frame hands
 * it over. The tests then check that the right handler heard the right answer once. RunUntil steps
 * the engine along the real clock; the spacing of interstitials follows game time, while the
 * timeout of a rewarded request follows real time.
 */
#include "AdsFixture.h"

#include <algorithm>

#include "app/Cli.h"

namespace {

TEST_F(AdsTest, RewardedAnswerReachesOnlyTheLatestHandlerOnce) {
    UseRecordingBridge();
    Answers first, second;
    // There is room for one pending handler. The second request takes the place of the first, and
    // the first is dropped without being told anything, unlike a request made with
    // RequestRewardedVideo.
    ads().ShowRewardedVideo(first.Handler());
    ads().ShowRewardedVideo(second.Handler());
    ads().RewardedVideoCallBackSucc();
    ads().RewardedVideoCallBackSucc();  // nothing pending any more
    EXPECT_TRUE(first.got.empty());
    EXPECT_EQ(second.only(), std::optional<bool>(true));
}

TEST_F(AdsTest, RewardedOutcomes) {
    struct Case {
        const char* message;
        std::optional<bool> told;
    } cases[] = {{"videoCallBack", true}, {"videoCallBackFail", false}};
    UseRecordingBridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Answers a;
        ads().ShowRewardedVideo(a.Handler());
        NativeMessageQueue::Push(kNativeReceiverName, c.message);
        EXPECT_TRUE(a.got.empty()) << "answers wait for the next frame";
        Frame();
        EXPECT_EQ(a.only(), c.told);
    }
    // An answer with nothing pending changes nothing.
    NativeMessageQueue::Push(kNativeReceiverName, "videoCallBack");
    // The frame still consumes the message, but no handler is waiting, so the manager must not end
    // up believing that a video is open.
    Frame();
    EXPECT_FALSE(ads().rewardedVideoPending());
}

// For an interstitial the value passed on means that the game may continue, not that something was
// earned. That is why the failure message also gives true, where a failed rewarded video gives
// false.
TEST_F(AdsTest, BothInterstitialOutcomesTellTheHandlerItClosed) {
    UseRecordingBridge();
    for (const char* message : {"interstitialAdCallBack", "interstitialAdBackFail"}) {
        SCOPED_TRACE(message);
        Answers a;
        ads().ShowInterstitial(a.Handler());
        NativeMessageQueue::Push(kNativeReceiverName, message);
        Frame();
        EXPECT_EQ(a.only(), std::optional<bool>(true));
    }
    // Without a handler an answer is harmless.
    ads().ShowInterstitial();
    NativeMessageQueue::Push(kNativeReceiverName, "interstitialAdCallBack");
    Frame();
}

// Game-clock times at which ShowFailInterstitial is called, and whether each one shows.
TEST_F(AdsTest, FailInterstitialIsSpacedByThirtySecondsOfGameTime) {
    RecordingBridge& bridge = UseRecordingBridge();
    struct Call {
        double at;
        bool shows;
    } calls[] = {{0.0, false}, {29.8, false}, {30.0, true}, {45.0, false}, {59.9, false}, {60.1, true}};
    // The first 30 s are blocked, and a shown ad blocks the next 30 s. A refused call does not
    // move the limit: the one at 29.8 is refused, yet 30.0 still shows. That ad then blocks 45.0
    // and 59.9, and 60.1 is free again.
    for (const Call& c : calls) {
        RunUntil(c.at);
        // Cleared for each call, so the comparison sees only what this call asked of the bridge.
        bridge.calls.clear();
        ads().ShowFailInterstitial();
        EXPECT_EQ(bridge.calls == std::vector<std::string>{"ShowAdInt"}, c.shows) << "at " << c.at;
    }
}

TEST_F(AdsTest, FailInterstitialCountsGameTimeNotRealTime) {
    RecordingBridge& bridge = UseRecordingBridge();
    engine.SetTimeScale(0.5f);
    RunUntil(40.0);  // 20 s of game time
    ads().ShowFailInterstitial();
    EXPECT_TRUE(bridge.calls.empty());
    // At half speed 61 s of real time are 30.5 s of game time, just past the limit.
    RunUntil(61.0);
    ads().ShowFailInterstitial();
    EXPECT_EQ(bridge.calls, std::vector<std::string>{"ShowAdInt"});
}

TEST_F(AdsTest, AReloadedSceneHoldsInterstitialsBackAgain) {
    RecordingBridge& bridge = UseRecordingBridge();
    RunUntil(20.0);
    // A new receiver starts the 30 s again from its own creation, so the limit moves from 30 to
    // 50. The call at 45 would pass under the old limit and is refused under the new one.
    engine.CreateObject("ReceiverOfTheNextScene")->AddComponent<ExternalMessage>();
    RunUntil(45.0);
    ads().ShowFailInterstitial();
    EXPECT_TRUE(bridge.calls.empty());
    RunUntil(50.0);
    ads().ShowFailInterstitial();
    EXPECT_EQ(bridge.calls, std::vector<std::string>{"ShowAdInt"});
}

TEST_F(AdsTest, ExitPopUpIsLoggedThenShown) {
    RecordingBridge& bridge = UseRecordingBridge();
    ads().showExitPopUp();
    EXPECT_TRUE(eng::Log::Contains("showExitPopUp"));
    EXPECT_EQ(bridge.calls, std::vector<std::string>{"showExitPopUp"});
}

// The double reward: whatever the plug-in does, the handler hears exactly one answer, and
// no later than the timeout.
TEST_F(AdsTest, TimedRewardedVideoAlwaysAnswersOnce) {
    struct Case {
        const char* name;
        bool ready;
        const char* answer;  // sent at answerAt, or never when null
        double answerAt;
        double quietUntil;  // real-clock time before which the handler must not have run
        double toldBy;      // ... and by which it must have
        bool told;
    } cases[] = {
        {"earned", true, "videoCallBack", 4.0, 3.9, 4.1, true},
        {"failed", true, "videoCallBackFail", 1.0, 0.9, 1.1, false},
        {"silent plug-in", true, nullptr, 0.0, 9.9, 10.1, false},
        {"answer after the timeout", true, "videoCallBack", 12.0, 9.9, 10.1, false},
        {"not ready", false, nullptr, 0.0, 0.0, 0.0, false},
    };
    // The cases share one running clock, so their times are offsets from start. The manager is
    // recreated each time, which keeps a request or timer of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsManager::DestroyInstance();
        RecordingBridge& bridge = UseRecordingBridge();
        bridge.videoReady = c.ready;
        double start = eng::Time::unscaledTime();
        Answers a;
        EXPECT_EQ(ads().RequestRewardedVideo(a.Handler()), c.ready);
        // When no video is ready the bridge must not be asked to show one. The handler then hears
        // false inside the call itself, so the quiet check below is skipped for that case.
        EXPECT_EQ(std::count(bridge.calls.begin(), bridge.calls.end(), "ShowAdVideo"), c.ready ? 1 : 0);
        if (c.quietUntil > 0.0) {
            RunUntil(start + c.quietUntil);
            EXPECT_TRUE(a.got.empty()) << "answered too early";
        }
        // An answer due before the deadline is sent here. For "earned" the handler is still silent
        // at 3.9, the message goes out at 4.0, and by 4.1 a frame has delivered it.
        if (c.answer && c.answerAt < c.toldBy) {
            RunUntil(start + c.answerAt);
            NativeMessageQueue::Push(kNativeReceiverName, c.answer);
        }
        RunUntil(start + c.toldBy);
        EXPECT_EQ(a.only(), std::optional<bool>(c.told));
        // A late answer is sent only after the timeout has been checked: false is told at about 10
        // s, and the message at 12 s must not turn it into a second answer.
        if (c.answer && c.answerAt >= c.toldBy) {
            RunUntil(start + c.answerAt);
            NativeMessageQueue::Push(kNativeReceiverName, c.answer);
        }
        // One more second of frames gives a late message or a leftover timer the chance to call
        // the handler again.
        RunUntil(eng::Time::unscaledTime() + 1.0);
        EXPECT_EQ(a.only(), std::optional<bool>(c.told)) << "told more than once";
        EXPECT_FALSE(ads().rewardedVideoPending());
    }
}

TEST_F(AdsTest, TimeoutRunsOnTheRealClockWhileTheGameIsPaused) {
    UseRecordingBridge();
    engine.SetTimeScale(0.0f);
    Answers a;
    ads().RequestRewardedVideo(a.Handler());
    RunUntil(10.2);
    EXPECT_EQ(a.only(), std::optional<bool>(false));
}

TEST_F(AdsTest, ReplacingATimedRequestReleasesItAtOnce) {
    UseRecordingBridge();
    Answers timed, shop;
    ads().RequestRewardedVideo(timed.Handler());
    // A timed request that is replaced hears false before this call returns, so whoever waits for
    // it is never left hanging.
    ads().ShowRewardedVideo(shop.Handler());
    EXPECT_EQ(timed.only(), std::optional<bool>(false));
    NativeMessageQueue::Push(kNativeReceiverName, "videoCallBack");
    Frame();
    EXPECT_EQ(shop.only(), std::optional<bool>(true));
    EXPECT_EQ(timed.got.size(), 1u);
}

TEST(NoAdsFlag, SetsTheLaunchOption) {
    for (bool given : {false, true}) {
        std::vector<std::string> args = {"fliptide", "--headless"};
        if (given) args.push_back("--no-ads");
        // argv points into the strings of args, so it is filled only once args is complete. A
        // later push_back could move the strings and leave these pointers dangling.
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        LaunchOptions options;
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options), -1);
        EXPECT_EQ(options.noAds, given);
    }
}

}  // namespace
