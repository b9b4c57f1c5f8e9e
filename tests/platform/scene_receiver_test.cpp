/*
 * Checks that the real game scene contains the object native answers are addressed to, and that a
 * reload brings it back in working order. Each round finds the receiver, checks the interstitial
 * limit it set, and gets a reward through the null bridge. The ads manager and its bridge are
 * installed once and have to survive the reload.
 */
#include <optional>

#include "engine/core/Time.h"
#include "game/platform/AdsBridgeSetup.h"
#include "game/platform/AdsManager.h"
#include "game/platform/ExternalMessage.h"
#include "game/platform/NativeMessageQueue.h"
#include "support/GameSceneFixture.h"

namespace {

class SceneAds : public testsupport::GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        NativeMessageQueue::Clear();
        AdsManager::DestroyInstance();
        LoadScene();
        InstallAdsBridge(*engine, AdsBridgeKind::Null);
    }
    void TearDown() override {
        AdsManager::DestroyInstance();
        GameSceneFixture::TearDown();
    }
};

// The game scene carries the receiver the plug-in addresses, before and after a reload.
TEST_F(SceneAds, AnswersReachTheGameSceneAcrossReloads) {
    for (int scene = 0; scene < 2; ++scene) {
        SCOPED_TRACE(scene == 0 ? "first scene" : "reloaded scene");
        eng::GameObject* receiver = Named(kNativeReceiverName);
        ASSERT_NE(receiver, nullptr);
        EXPECT_NE(receiver->GetComponent<ExternalMessage>(), nullptr);
        EXPECT_FLOAT_EQ(AdsManager::Instance().lastIntAdTime, eng::Time::time() + 30.0f);

        std::optional<bool> paid;
        AdsManager::Instance().ShowRewardedVideo([&](bool ok) { paid = ok; });
        Frames(1);
        EXPECT_EQ(paid, std::optional<bool>(true));

        // Letting time pass gives the reloaded scene a later limit, so the check above fails if
        // the old value is kept.
        Seconds(5.0f);
        engine->LoadScene("GameScene");
        Frames(1);
    }
}

}  // namespace
