/*
 * Follows answers from their source to the handler for three sources: messages pushed by hand, the
 * null bridge, and the desktop bridge with its placeholder card and dialogs. The first tests check
 * which thread an answer runs on and what happens to messages nobody can take. The desktop tests
 * press the real interface through scripted input and read the texts on screen, so they need
 * frames between an action and its check. The last test covers the choice between the two looks of
 * the watch-ad button.
 */
#include <memory>
#include <thread>

#include "AdsFixture.h"
#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Text.h"
#include "game/platform/AdsBridgeSetup.h"
#include "game/platform/DesktopAdsBridge.h"
#include "game/platform/NullAdsBridge.h"
#include "game/platform/WatchAdButton.h"

namespace {

TEST_F(AdsTest, AnswersFromAnotherThreadRunOnTheMainThreadInOrder) {
    UseRecordingBridge();
    std::vector<std::pair<bool, std::thread::id>> seen;
    auto record = [&](bool ok) { seen.push_back({ok, std::this_thread::get_id()}); };
    ads().ShowRewardedVideo(record);
    std::thread plugin([] {
        NativeMessageQueue::Push(kNativeReceiverName, "videoCallBackFail");
        NativeMessageQueue::Push(kNativeReceiverName, "videoCallBack");
    });
    // After the join both messages are certain to be queued, so an empty list shows that pushing
    // alone runs no handler, on either thread.
    plugin.join();
    EXPECT_TRUE(seen.empty());
    Frame();
    // The messages are handled in the order they were pushed: the failure uses up the pending
    // handler, and the success behind it finds none. One entry holding false proves both the order
    // and the single answer.
    ASSERT_EQ(seen.size(), 1u);  // the second answer found nothing pending
    EXPECT_FALSE(seen[0].first);
    EXPECT_EQ(seen[0].second, std::this_thread::get_id());
}

TEST_F(AdsTest, MessagesThatCannotBeDeliveredAreLoggedAndDropped) {
    UseRecordingBridge();
    Answers a;
    ads().ShowRewardedVideo(a.Handler());
    // Two different ways to fail: a known message for an object that does not exist, and an
    // unknown message for the real receiver. Neither may use up the pending request.
    NativeMessageQueue::Push("NoSuchObject", "videoCallBack");
    NativeMessageQueue::Push(kNativeReceiverName, "videoCallBackLater");
    Frame();
    EXPECT_TRUE(a.got.empty());
    EXPECT_TRUE(eng::Log::Contains("Native message \"videoCallBack\" for missing object \"NoSuchObject\" dropped"));
    EXPECT_TRUE(eng::Log::Contains("Unknown native message \"videoCallBackLater\" ignored"));
    // Nothing is left behind for a later frame.
    Frame();
    EXPECT_TRUE(a.got.empty());
}

TEST_F(AdsTest, NullBridgeAnswersOnTheNextFrame) {
    InstallAdsBridge(engine, AdsBridgeKind::Null);
    EXPECT_TRUE(ads().IsReadyRewardedVideo());
    EXPECT_TRUE(ads().IsReadyInterAd());
    Answers video, inter;
    ads().ShowRewardedVideo(video.Handler());
    ads().ShowInterstitial(inter.Handler());
    // Even a bridge that answers by itself must not do so inside the call, so callers can rely on
    // their handler running later.
    EXPECT_TRUE(video.got.empty());
    EXPECT_TRUE(inter.got.empty());
    Frame();
    EXPECT_EQ(video.only(), std::optional<bool>(true));
    EXPECT_EQ(inter.only(), std::optional<bool>(true));
}

// The desktop stand-in, pressed through the real UI like a mouse click.
class DesktopAdsTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Half the 1080 x 1920 layout in each direction, which is where the factor 0.5 in OnScreen
        // comes from.
        eng::Screen::SetSize(540, 960);
        eng::Input::SetSource(input);
        InstallAdsBridge(engine, AdsBridgeKind::Desktop);
    }
    void TearDown() override {
        // Input source, screen size and quit request are set through static calls and outlive the
        // engine of one test, so they are put back here. Otherwise the Yes click of the exit test
        // would leave a quit request behind.
        eng::Input::SetSource(nullptr);
        eng::Screen::SetSize(1080, 1920);
        eng::Application::ClearQuitRequest();
        AdsTest::TearDown();
    }
    void Click(eng::Vector2 at) {
        // Press and release each get a frame of their own, because the interface has to see the
        // pointer down in one frame and up in a later one to count a click.
        input->HoldPointer(at.x, at.y);
        Frame(0.02f);
        input->ReleasePointer();
        Frame(0.02f);
    }
    // A point of the 1080 x 1920 layout, in screen pixels.
    static eng::Vector2 OnScreen(float x, float y) { return eng::Vector2(270.0f + x * 0.5f, 480.0f + y * 0.5f); }
    static bool TextShown(const std::string& text) {
        for (eng::Text* t : eng::Engine::Current()->FindObjectsOfType<eng::Text>())
            if (t->text.find(text) != std::string::npos) return true;
        return false;
    }
    std::shared_ptr<eng::ScriptedInput> input = std::make_shared<eng::ScriptedInput>();
};

TEST_F(DesktopAdsTest, PlaceholderCardClosesAfterTwoRealSecondsOrOnATap) {
    struct Case {
        const char* name;
        bool video;
        float timeScale;
        double tapAt;  // real seconds after opening; negative: no tap
        bool rewarded;
    } cases[] = {
        {"video watched", true, 1.0f, -1.0, true},
        {"video watched while the game is paused", true, 0.0f, -1.0, true},
        {"video skipped", true, 1.0f, 1.0, false},
        {"interstitial left alone", false, 1.0f, -1.0, true},
        {"interstitial tapped away", false, 1.0f, 0.5, true},
    };
    // A video left to run its two seconds earns the reward and a tap forfeits it, while an
    // interstitial reports true either way. The paused case shows that the card counts real time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.SetTimeScale(c.timeScale);
        Answers a;
        double start = eng::Time::unscaledTime();
        if (c.video) ads().ShowRewardedVideo(a.Handler());
        else ads().ShowInterstitial(a.Handler());
        Frame(0.02f);
        EXPECT_TRUE(TextShown("AD PLACEHOLDER"));
        if (c.tapAt >= 0.0) {
            RunUntil(start + c.tapAt, 0.02f);
            Click(OnScreen(0.0f, 0.0f));
        } else {
            // The checks at 1.9 and 2.1 s enclose the moment of closing: before it the card is up
            // and the handler silent, after it the card is gone.
            RunUntil(start + 1.9, 0.02f);
            EXPECT_TRUE(TextShown("AD PLACEHOLDER"));
            EXPECT_TRUE(a.got.empty());
            RunUntil(start + 2.1, 0.02f);
        }
        Frame(0.02f);
        EXPECT_FALSE(TextShown("AD PLACEHOLDER"));
        EXPECT_EQ(a.only(), std::optional<bool>(c.rewarded));
    }
}

TEST_F(DesktopAdsTest, ACardTornDownByASceneReloadStillAnswers) {
    Answers a;
    ads().ShowRewardedVideo(a.Handler());
    Frame(0.02f);
    AdPlaceholderCard* card = engine.FindObjectOfType<AdPlaceholderCard>();
    ASSERT_NE(card, nullptr);
    // Destroying the root takes down everything the card hangs from, as a scene change would. The
    // handler must still hear an answer, and it is false because the video was not watched to its
    // end.
    eng::Destroy(card->transform()->root()->gameObject());
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_EQ(a.only(), std::optional<bool>(false));
}

TEST_F(DesktopAdsTest, ExitDialogAsksBeforeQuitting) {
    ads().showExitPopUp();
    Frame(0.02f);
    EXPECT_TRUE(TextShown("Quit?"));
    Click(OnScreen(190.0f, -120.0f));  // No
    EXPECT_FALSE(TextShown("Quit?"));
    EXPECT_FALSE(eng::Application::quitRequested());

    // The dialog can be opened again after No, so declining once must not block a later request.
    ads().showExitPopUp();
    Frame(0.02f);
    Click(OnScreen(-190.0f, -120.0f));  // Yes
    EXPECT_TRUE(eng::Application::quitRequested());
}

TEST_F(DesktopAdsTest, RateIsOneLogLine) {
    // Counted beforehand, because setting up may already have logged something.
    size_t before = eng::Log::Captured().size();
    ads().Rate();
    Frame(0.02f);
    EXPECT_EQ(eng::Log::Captured().size(), before + 1);
    EXPECT_FALSE(TextShown("AD PLACEHOLDER"));
}

TEST(WatchAdButton, ShowsTheTextVariantWhenThereIsOne) {
    struct Case {
        bool text, icon;
        bool textShown, iconShown;
    } cases[] = {{true, true, true, false},
                 {true, false, true, false},
                 {false, true, false, true},
                 {false, false, false, false}};
    eng::Engine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << ", icon " << c.icon);
        eng::GameObject* go = engine.CreateObject("WatchAd");
        auto* button = go->AddComponent<WatchAdButton>();
        eng::GameObject* text = engine.CreateObject("WithText", go->transform());
        eng::GameObject* icon = engine.CreateObject("Icon", go->transform());
        // Starting from the opposite state means the button itself has to switch both objects;
        // with both variants present, the text wins and the icon is hidden.
        text->SetActive(false);  // both start the other way round
        icon->SetActive(true);
        if (c.text) button->watchAdWithText = text->AddComponent<eng::RectTransform>();
        if (c.icon) button->watchAdIcon = icon->AddComponent<eng::RectTransform>();
        engine.Frame(0.02f);
        EXPECT_EQ(text->activeSelf(), c.textShown);
        // An icon that was not assigned is unknown to the button and keeps its state, so there is
        // nothing to check.
        if (c.icon) {
            EXPECT_EQ(icon->activeSelf(), c.iconShown);
        }
        eng::Destroy(go);
        engine.Frame(0.02f);
    }
}

}  // namespace
