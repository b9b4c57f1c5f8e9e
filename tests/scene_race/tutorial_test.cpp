#include <string>

#include "RaceFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ui/Tutorial.h"

namespace {

// The first race after installation, with the player's boat under the test's hand.
class TutorialTest : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load(false);
        // The first race starts with a tap on its start prompt, which then goes away.
        eng::GameObject* start = Named("TutorialStart");
        ASSERT_NE(start, nullptr);
        start->GetComponent<eng::Button>()->onClick.Invoke();
        Start();
        if (eng::GameObject* prompt = Named("StartPrompt")) prompt->SetActive(false);
        tutorial = The::tutorial.get();
        ASSERT_NE(tutorial, nullptr);
        Steps(1);
    }
    void TearDown() override {
        eng::Time::SetTimeScale(1.0f);
        RaceFixture::TearDown();
    }
    // The boat held still at (x, z) for a frame, so the tutorial sees it there.
    void At(float x, float z) {
        rb->isKinematic = true;
        Place({x, WaterAt(x, z) + 0.5f, z});
        player->transform()->SetPosition({x, WaterAt(x, z) + 0.5f, z});
        Steps(1);
    }
    // Real seconds of frames (the lesson runs on real time, whatever the time scale).
    void RealSeconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); }
    bool LineVisible() const { return tutorial->TutorialLine && tutorial->TutorialLine->GetBool("Visible"); }
    std::string LineWay() const {
        eng::Animator* a = tutorial->TutorialLine.get();
        return a ? a->currentStateName() : "";
    }
    Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, TheTextAsksForAHoldAndFadesOnTheFirstOne) {
    ASSERT_TRUE(tutorial->tutorialText);
    EXPECT_TRUE(tutorial->tutorialObject->activeSelf());
    EXPECT_TRUE(tutorial->tutorialText->gameObject()->activeSelf());
    EXPECT_TRUE(tutorial->tutorialHandHold->IsInState("Tap"));
    input->PressKey(eng::KeyCode::UpArrow);
    RealSeconds(0.25f);
    auto* group = tutorial->tutorialText->gameObject()->GetComponent<eng::CanvasGroup>();
    EXPECT_GT(group->alpha, 0.2f);
    EXPECT_LT(group->alpha, 0.8f);
    EXPECT_TRUE(tutorial->tutorialHandHold->IsInState("Disabled"));
    RealSeconds(0.35f);
    EXPECT_FALSE(tutorial->tutorialText->gameObject()->activeSelf());
    EXPECT_FALSE(tutorial->tutorialIntialObject->activeSelf());
    // A reset after three failures asks again.
    tutorial->ShowTutorialText();
    EXPECT_TRUE(tutorial->tutorialText->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(TutorialTest, TheLineShowsTheWayRoundTheFirstTwoObstacles) {
    struct Case {
        float x, z;
        bool visible;
        const char* way;  // the line's look, when visible
    };
    const Case cases[] = {
        {0.0f, 30.0f, false, ""},                                     // before the first obstacle comes up
        {0.0f, 60.0f, true, "Right"},                                 // round the first one on the right
        {2.0f, 70.0f, true, "Right"},                                 // exactly on the edge: as it was
        {3.0f, 80.0f, false, ""},                                     // already right of it
        {2.0f, 90.0f, false, ""},                                     // on the edge again: still as it was
        {1.0f, 100.0f, true, "Right"}, {1.0f, 160.0f, true, "Left"},  // past it: round the second one on the left
        {-2.0f, 200.0f, true, "Left"},                                // on the edge: as it was
        {-3.0f, 250.0f, false, ""},    {0.0f, 340.0f, false, ""},     // past both: no more line
        {0.0f, 200.0f, false, ""},                                    // even coming back
    };
    for (const Case& c : cases) {
        At(c.x, c.z);
        Steps(12);  // the fade
        EXPECT_EQ(LineVisible(), c.visible) << c.x << ", " << c.z;
        if (c.visible) {
            EXPECT_EQ(LineWay(), c.way) << c.x << ", " << c.z;
        }
    }
    EXPECT_TRUE(tutorial->passedFirstObstacle());
    EXPECT_TRUE(tutorial->passedSecondObstacle());
}

TEST_F(TutorialTest, AFlipLessonStopsTimeWhileHeldAndLetsItRunOnRelease) {
    input->PressKey(eng::KeyCode::UpArrow);
    RealSeconds(0.1f);
    EXPECT_EQ(tutorial->jumpsFailed, 3);  // the first lesson may come at once
    tutorial->EnableJumpTutorial();
    EXPECT_EQ(tutorial->jumpsFailed, 0);
    eng::GameObject* overlay = tutorial->flipTutorialAnimator->gameObject();
    EXPECT_TRUE(overlay->activeSelf());
    RealSeconds(0.25f);
    EXPECT_GT(eng::Time::timeScale(), 0.0f);
    EXPECT_LT(eng::Time::timeScale(), 1.0f);
    // Let go while it is still slowing down: nothing until the standstill, then it speeds up.
    input->ReleaseKey(eng::KeyCode::UpArrow);
    RealSeconds(0.2f);
    EXPECT_TRUE(tutorial->lessonRunning());
    EXPECT_LT(eng::Time::timeScale(), 0.1f);
    RealSeconds(0.2f);
    EXPECT_FALSE(tutorial->frozen());
    EXPECT_GT(eng::Time::timeScale(), 0.0f);
    RealSeconds(0.5f);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(tutorial->lessonRunning());

    // The next lesson: held, the game stands still for as long as the player keeps holding.
    input->PressKey(eng::KeyCode::UpArrow);
    tutorial->EnableJumpTutorial();
    RealSeconds(0.6f);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
    const float z = player->transform()->position().z;
    tutorial->EnableJumpTutorial();  // a second start while one runs changes nothing
    RealSeconds(2.0f);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(player->transform()->position().z, z);
    EXPECT_TRUE(tutorial->frozen());
    input->ReleaseKey(eng::KeyCode::UpArrow);
    RealSeconds(0.25f);
    EXPECT_GT(eng::Time::timeScale(), 0.0f);
    EXPECT_TRUE(tutorial->flipTutorialAnimator->IsInState("Disabled"));
    RealSeconds(0.35f);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(TutorialTest, FailuresCountTowardsTheNextLesson) {
    tutorial->EnableJumpTutorial();
    RealSeconds(0.6f);
    RealSeconds(0.6f);  // released: it ends
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(tutorial->jumpsFailed, 0);
    for (int crash = 1; crash <= 3; ++crash) {
        rb->isKinematic = false;
        Place({0.0f, WaterAt(0.0f, 100.0f) + 0.5f, 100.0f}, {0.0f, 0.0f, 10.0f});
        player->Crash(Pawn::CrashType::Generic);
        EXPECT_EQ(tutorial->jumpsFailed, crash);
        StepSeconds(4.0f);  // put back on the course
    }
    // Three failures since the lesson: the text asks for a hold again after the reset.
    EXPECT_TRUE(tutorial->tutorialText->gameObject()->activeSelf());
    EXPECT_TRUE(tutorial->holdToSpeedActive());
}

TEST(TutorialResetPoint, PutsTheBoatBackAtTheCoursesFixedPoints) {
    const std::pair<float, float> cases[] = {{0.0f, 0.0f},     {439.0f, 439.0f}, {440.0f, 440.0f}, {599.0f, 440.0f},
                                             {600.0f, 580.0f}, {819.0f, 580.0f}, {820.0f, 810.0f}, {2000.0f, 810.0f}};
    for (auto [z, want] : cases) EXPECT_FLOAT_EQ(Tutorial::GetResetPoint(z), want) << z;
}

class TutorialDoneTest : public RaceFixture {};

TEST_F(TutorialDoneTest, AfterTheTutorialNothingOfItShows) {
    Load(true);
    Start();
    Tutorial* tutorial = The::tutorial.get();
    ASSERT_NE(tutorial, nullptr);
    Steps(2);
    EXPECT_FALSE(tutorial->tutorialObject->activeSelf());
    input->PressKey(eng::KeyCode::UpArrow);
    rb->isKinematic = true;
    Place({0.0f, 1.0f, 100.0f});
    Steps(5);
    EXPECT_TRUE(tutorial->holdToSpeedActive());
    EXPECT_FALSE(tutorial->passedFirstObstacle());
    EXPECT_FALSE(tutorial->TutorialLine->GetBool("Visible"));
}

}  // namespace
