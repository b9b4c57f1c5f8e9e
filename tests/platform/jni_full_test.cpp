/*
 * Runs the JNI bridge against a complete Java plug-in class, in both directions. Calls on the ads
 * manager must arrive as static Java methods, and answers sent by Java must come back through the
 * bound native method, wait in the queue and reach the handler in the next frame. The fixture's
 * record of Java calls is emptied as it is read, so each check sees only the calls made since the
 * last one.
 */
#include <functional>
#include <thread>

#include "JniFixture.h"

namespace {

class JniPlugin : public JniAdsTest {
protected:
    void SetUp() override {
        JniAdsTest::SetUp();
        // Drops whatever starting the bridge called in Java, so the record is empty when a test
        // begins.
        TakeJavaCalls();
    }
    void SetReady(const char* field, bool ready) {
        jclass c = AdManagerClass();
        env->SetStaticBooleanField(c, env->GetStaticFieldID(c, field, "Z"), ready ? JNI_TRUE : JNI_FALSE);
    }
    // What the plug-in does when it answers: Java calls the bound native method.
    void JavaSends(const char* target, const char* message) {
        jclass c = AdManagerClass();
        jmethodID send = env->GetStaticMethodID(c, "sendMessage", "(Ljava/lang/String;Ljava/lang/String;)V");
        env->CallStaticVoidMethod(c, send, env->NewStringUTF(target), env->NewStringUTF(message));
        // A pending Java exception makes most further JNI calls invalid, so it has to be noticed
        // here.
        ASSERT_FALSE(env->ExceptionCheck());
    }
};

TEST_F(JniPlugin, EveryOperationCallsItsStaticJavaMethod) {
    EXPECT_TRUE(bridge->classFound());
    EXPECT_TRUE(bridge->answersBound());
    EXPECT_EQ(LogLinesWith("AdManager"), 0u);
    struct Case {
        const char* expected;
        std::function<void(AdsManager&)> call;
    } cases[] = {
        {"IsAdVideoEnable", [](AdsManager& a) { a.IsReadyRewardedVideo(); }},
        {"IsAdInterEnable", [](AdsManager& a) { a.IsReadyInterAd(); }},
        {"ShowAdInt", [](AdsManager& a) { a.ShowInterstitial(); }},
        {"ShowAdVideo", [](AdsManager& a) { a.ShowRewardedVideo([](bool) {}); }},
        {"ShowRate", [](AdsManager& a) { a.Rate(); }},
        {"showExitPopUp", [](AdsManager& a) { a.showExitPopUp(); }},
    };
    for (const Case& c : cases) {
        c.call(ads());
        // The whole record is compared, so an operation that also made a second Java call, such as
        // asking for readiness first, would fail too.
        EXPECT_EQ(TakeJavaCalls(), c.expected);
    }
}

TEST_F(JniPlugin, ReadinessIsThePluginsAnswer) {
    for (bool ready : {true, false}) {
        SetReady("videoReady", ready);
        // The two flags are kept opposite, so a bridge that mixed up the two methods would be
        // caught in both rounds.
        SetReady("interReady", !ready);
        EXPECT_EQ(ads().IsReadyRewardedVideo(), ready);
        EXPECT_EQ(ads().IsReadyInterAd(), !ready);
    }
}

TEST_F(JniPlugin, EveryAnswerReachesItsHandlerAtTheNextFrame) {
    struct Case {
        const char* message;
        bool video;
        bool told;
    } cases[] = {{"videoCallBack", true, true},
                 {"videoCallBackFail", true, false},
                 {"interstitialAdCallBack", false, true},
                 {"interstitialAdBackFail", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Answers a;
        if (c.video) ads().ShowRewardedVideo(a.Handler());
        else ads().ShowInterstitial(a.Handler());
        JavaSends(kNativeReceiverName, c.message);
        EXPECT_TRUE(a.got.empty());
        Frame();
        EXPECT_EQ(a.only(), std::optional<bool>(c.told));
    }
}

TEST_F(JniPlugin, AnAnswerFromAnotherJavaThreadIsDeliveredOnTheMainThread) {
    // RequestRewardedVideo asks the plug-in first and refuses when no video is ready, which would
    // leave nothing to answer.
    SetReady("videoReady", true);
    std::optional<std::thread::id> ranOn;
    bool paid = false;
    ASSERT_TRUE(ads().RequestRewardedVideo([&](bool ok) {
        paid = ok;
        ranOn = std::this_thread::get_id();
    }));
    jclass c = AdManagerClass();
    jmethodID answer =
        env->GetStaticMethodID(c, "answerFromThread", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Thread;");
    jobject thread = env->CallStaticObjectMethod(c, answer, env->NewStringUTF(kNativeReceiverName),
                                                 env->NewStringUTF("videoCallBack"));
    ASSERT_NE(thread, nullptr);
    // Waiting for the Java thread makes sure its message has been sent. Without the join, the
    // check that nothing has run yet could pass just because the thread was late.
    env->CallVoidMethod(thread, env->GetMethodID(env->FindClass("java/lang/Thread"), "join", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(ranOn.has_value()) << "nothing runs on the plug-in's thread";
    Frame();
    EXPECT_TRUE(paid);
    EXPECT_EQ(ranOn, std::optional<std::thread::id>(std::this_thread::get_id()));
}

}  // namespace
