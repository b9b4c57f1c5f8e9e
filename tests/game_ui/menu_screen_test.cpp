/*
 * Runs the opening, closing and history rules of MenuScreen on three small screens, with an engine
 * stepped by hand. Opening a screen makes it the static activeScreen and, if it keeps history, the
 * static currentMenu, with a link back to the menu before it. Closing with an animation leaves the
 * object active until a wait has passed, so tests run frames before they expect it to be off.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/MenuScreen.h"

namespace {

// Three screens under one parent, as the UI controller finds them; "A" and "B" animate their
// opening and closing, "Plain" has no animator.
class MenuScreens : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::StartCapture();
        eng::Log::SetEcho(false);
        root = engine.CreateObject("UI");
        a = Add("A", true);
        b = Add("B", true);
        plain = Add("Plain", false);
        // Both are static and outlive a test, so they are cleared before the new screens are
        // collected.
        MenuScreen::activeScreen = nullptr;
        MenuScreen::currentMenu = nullptr;
        MenuScreen::SetupMenuScreens(root->transform());
    }
    void TearDown() override {
        // One test stops game time. Restoring the scale here also covers a test that ends early on
        // a failed ASSERT.
        eng::Time::SetTimeScale(1.0f);
        eng::Log::SetEcho(true);
        eng::Log::StopCapture();
    }
    MenuScreen* Add(const char* name, bool animated) {
        eng::GameObject* go = engine.CreateObject(name, root->transform());
        // Neither 0 nor 1, so a later reading of 0 can only mean that opening the screen set it.
        go->AddComponent<eng::CanvasGroup>()->alpha = 0.7f;
        // Attached before the MenuScreen is added, so the animator is already there when that
        // component first runs.
        if (animated) eng::AttachAnimator(go, eng::AnimatorPresets::ScreenOpenClose());
        return go->AddComponent<MenuScreen>();
    }
    static bool Active(MenuScreen* s) { return s->gameObject()->activeSelf(); }
    // Each frame is 0.05 s by default. Closing takes 0.24 s, so 4 frames (0.20 s) end before the
    // switch-off and 6 frames (0.30 s) after it.
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    eng::Engine engine;
    eng::GameObject* root = nullptr;
    MenuScreen *a = nullptr, *b = nullptr, *plain = nullptr;
};

TEST_F(MenuScreens, SetupFindsEveryScreenInOrderAndSwitchesThemOff) {
    ASSERT_EQ(MenuScreen::screens.size(), 3u);
    EXPECT_EQ(MenuScreen::screens[0].get(), a);
    EXPECT_EQ(MenuScreen::screens[2].get(), plain);
    for (MenuScreen* s : {a, b, plain}) EXPECT_FALSE(Active(s));
    EXPECT_EQ(MenuScreen::GetByName("B"), b);
    EXPECT_EQ(MenuScreen::GetByName("b"), nullptr) << "names match exactly";
}

TEST_F(MenuScreens, OpeningAnotherClosesTheFirstAndRemembersItForBack) {
    EXPECT_EQ(MenuScreen::Open(a), a);
    EXPECT_TRUE(a->open);
    EXPECT_TRUE(Active(a));
    EXPECT_FLOAT_EQ(a->canvasGroup->alpha, 0.0f) << "the open animation raises it from 0";
    EXPECT_TRUE(a->anim->GetTrigger("Open"));

    // Opening by name must act as opening by pointer does: it closes a and makes it the menu that
    // Back returns to.
    EXPECT_EQ(MenuScreen::Open("B"), b);
    EXPECT_FALSE(a->open);
    EXPECT_TRUE(Active(a)) << "still playing its close animation";
    EXPECT_EQ(MenuScreen::activeScreen.get(), b);
    EXPECT_EQ(MenuScreen::currentMenu.get(), b);
    EXPECT_EQ(b->previousMenu.get(), a);
    Frames(6);  // 0.3 s
    EXPECT_FALSE(Active(a));

    b->Back();
    EXPECT_FALSE(b->open);
    EXPECT_TRUE(a->open);
    EXPECT_EQ(MenuScreen::currentMenu.get(), a);
    EXPECT_EQ(a->previousMenu.get(), nullptr) << "going back does not rewrite the history";
}

TEST_F(MenuScreens, OpeningAnOpenScreenChangesNothing) {
    MenuScreen::Open(a);
    MenuScreen::Open(b);
    // A frame lets the animator use up the Open trigger, so a trigger seen later could come only
    // from the second Open.
    Frames(1);
    ASSERT_FALSE(b->anim->GetTrigger("Open"));
    // Opening starts the alpha at 0, so an alpha that stays at 1 shows that the repeated call did
    // not start the opening again.
    b->canvasGroup->alpha = 1.0f;
    b->Open(true, true);
    EXPECT_FALSE(b->anim->GetTrigger("Open"));
    EXPECT_FLOAT_EQ(b->canvasGroup->alpha, 1.0f);
    EXPECT_EQ(b->previousMenu.get(), a);
}

// Closing a leaves it as currentMenu, and the static Open answers null for the menu that is
// already there. Clearing the history makes the same call work again.
TEST_F(MenuScreens, TheHeadOfTheHistoryIsNotReopenedUntilTheHistoryIsCleared) {
    MenuScreen::Open(a);
    a->Close(false);
    EXPECT_EQ(MenuScreen::Open(a), nullptr);
    EXPECT_FALSE(a->open);
    MenuScreen::TestWhipeCurrentMenu(true);
    EXPECT_EQ(MenuScreen::Open(a), a);
    EXPECT_TRUE(a->open);
}

TEST_F(MenuScreens, ReopenedWhileClosingItStaysOpen) {
    MenuScreen::Open(a);
    Frames(2);
    a->Close(true);
    Frames(2);  // 0.1 s of the 0.24
    // The member Open is used because the static one refuses the head of the history, as the test
    // above shows.
    a->Open(true, false);
    EXPECT_TRUE(a->anim->GetTrigger("Open"));
    // These 0.5 s run well past the end of the interrupted close, so a switch-off that was still
    // pending would show.
    Frames(10);
    EXPECT_TRUE(a->open);
    EXPECT_TRUE(Active(a));
    EXPECT_FALSE(a->closing());
}

TEST_F(MenuScreens, ClosingWaitsOnRealTimeSoItEndsWhileTheGameIsPaused) {
    MenuScreen::Open(a);
    // Scaled time now stands still, so only real time can end the wait.
    eng::Time::SetTimeScale(0.0f);
    a->Close(true);
    Frames(4);  // 0.2 s
    EXPECT_TRUE(Active(a));
    Frames(2);
    EXPECT_FALSE(Active(a));
}

TEST_F(MenuScreens, WithoutAnimationOrAnimatorTheScreenSwitchesOffAtOnce) {
    struct Case {
        MenuScreen* screen;
        bool useAnimation;
    };
    // The two ways to have nothing to wait for: an animator that is not asked for, and an
    // animation asked for without an animator.
    for (Case c : {Case{a, false}, Case{plain, true}}) {
        // The previous case may leave its screen at the head of the history, so each case starts
        // from an empty one.
        MenuScreen::TestWhipeCurrentMenu(true);
        MenuScreen::Open(c.screen);
        c.screen->Close(c.useAnimation);
        EXPECT_FALSE(Active(c.screen)) << c.screen->name();
        EXPECT_EQ(MenuScreen::activeScreen.get(), nullptr);
    }
}

TEST_F(MenuScreens, AScreenThatKeepsOthersOpenLeavesThemOpen) {
    MenuScreen::Open(a);
    b->closePreviousMenu = false;
    MenuScreen::Open(b);
    EXPECT_TRUE(a->open);
    EXPECT_TRUE(b->open);
    // No frame runs after this call, so both screens must be off by the time it returns.
    MenuScreen::CloseAll(true, false);
    EXPECT_FALSE(a->open || b->open);
    EXPECT_FALSE(Active(a) || Active(b));
    EXPECT_EQ(MenuScreen::currentMenu.get(), nullptr);
}

TEST_F(MenuScreens, AnUnknownNameLogsOneLineAndChangesNothing) {
    MenuScreen::Open(a);
    EXPECT_EQ(MenuScreen::Open("Nowhere"), nullptr);
    EXPECT_TRUE(eng::Log::Contains("Can't find menu screen Nowhere"));
    EXPECT_TRUE(a->open);
    EXPECT_EQ(MenuScreen::currentMenu.get(), a);
    MenuScreen::Close("Nowhere");
    EXPECT_TRUE(a->open);
    EXPECT_FALSE(MenuScreen::IsOpen("Nowhere"));
    EXPECT_TRUE(MenuScreen::IsOpen("A"));
}

TEST_F(MenuScreens, AScreenThatDoesNotKeepHistoryLeavesItAlone) {
    MenuScreen::Open(a);
    // Without autoOrder the screen becomes active but stays out of the history, so activeScreen
    // and currentMenu may point to different screens.
    b->autoOrder = false;
    b->closePreviousMenu = false;
    MenuScreen::Open(b);
    EXPECT_EQ(MenuScreen::currentMenu.get(), a);
    EXPECT_EQ(MenuScreen::activeScreen.get(), b);
    EXPECT_EQ(b->previousMenu.get(), nullptr);
}

}  // namespace
