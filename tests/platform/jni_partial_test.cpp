#include "JniFixture.h"

namespace {

// The class is there, but only ShowAdInt works: IsAdVideoEnable throws, IsAdInterEnable has
// the wrong signature, the other methods and the native answer method are missing.
TEST_F(JniAdsTest, ABrokenPluginIsLoggedOnceAndNeverCrashes) {
    EXPECT_TRUE(bridge->classFound());
    EXPECT_FALSE(bridge->answersBound());
    for (const char* missing : {"IsAdInterEnable()Z", "ShowAdVideo()V", "ShowRate()V", "showExitPopUp()V"})
        EXPECT_EQ(LogLinesWith(std::string("Java method ") + missing + " not found"), 1u) << missing;
    EXPECT_EQ(LogLinesWith("IsAdVideoEnable()Z not found"), 0u);
    EXPECT_EQ(LogLinesWith("no native sendMessage"), 1u);

    EXPECT_FALSE(ads().IsReadyRewardedVideo());
    EXPECT_EQ(LogLinesWith("AdManager.IsAdVideoEnable threw"), 1u);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(ads().IsReadyInterAd());
    ads().ShowRewardedVideo([](bool) {});
    ads().Rate();
    ads().showExitPopUp();

    ads().ShowInterstitial();
    jclass c = AdManagerClass();
    EXPECT_EQ(env->GetStaticIntField(c, env->GetStaticFieldID(c, "showAdIntCalls", "I")), 1);
}

TEST_F(JniAdsTest, TheDoubleRewardIsReleasedAtOnceWhenTheVideoCannotBeAsked) {
    std::optional<bool> told;
    EXPECT_FALSE(ads().RequestRewardedVideo([&](bool ok) { told = ok; }));
    EXPECT_EQ(told, std::optional<bool>(false));
}

}  // namespace
