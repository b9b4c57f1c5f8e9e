#include "JniFixture.h"

namespace {

// A Java VM without the plug-in class: one log line, then every call is "not ready" or nothing.
TEST_F(JniAdsTest, AMissingPluginClassTurnsAdsOff) {
    EXPECT_FALSE(bridge->classFound());
    EXPECT_EQ(LogLinesWith("Java class com.nubo.nativebridge.AdManager not found; ads are off"), 1u);
    EXPECT_FALSE(env->ExceptionCheck());

    EXPECT_FALSE(ads().IsReadyRewardedVideo());
    EXPECT_FALSE(ads().IsReadyInterAd());
    ads().ShowInterstitial();
    ads().ShowFailInterstitial();
    ads().Rate();
    ads().showExitPopUp();
    std::optional<bool> told;
    EXPECT_FALSE(ads().RequestRewardedVideo([&](bool ok) { told = ok; }));
    EXPECT_EQ(told, std::optional<bool>(false));
    Frame();
    EXPECT_EQ(LogLinesWith("AdManager"), 1u);
}

}  // namespace
