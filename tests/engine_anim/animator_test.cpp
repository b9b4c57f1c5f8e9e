/*
 * Runs small animator controllers through real engine frames and checks the state, the parameters
 * and the pose that result. The fixture owns an engine, builds an animated object with Make() and
 * moves time on with Run() or single frames. A parameter set between frames is acted on in the
 * next frame, and the frame that takes a transition starts the new state at time zero, so the clip
 * moves from the frame after. The expected numbers below rest on that one-frame offset. Most tests
 * share a controller that scales an object from 1 to 2 in half a second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    // The RectTransform goes on before the animator, so clips and presets that move or scale have
    // a target from the start. A null controller is allowed and gives an animator without states.
    Animator* Make(AnimatorControllerPtr c, Animator::UpdateMode mode = Animator::UpdateMode::Normal) {
        GameObject* go = engine.CreateObject("Animated");
        go->AddComponent<RectTransform>();
        return AttachAnimator(go, std::move(c), mode);
    }
    void Run(float seconds, float step = 0.05f) {
        // Adding 0.05 repeatedly drifts a little from the exact sum. The slack of 1e-4 keeps a
        // total that lands just under the target from costing one more frame, so Run(0.5f) is ten
        // frames.
        for (float t = 0; t < seconds - 1e-4f; t += step) engine.Frame(step);
    }
    float ScaleX(Animator* a) { return a->transform()->localScale().x; }
    Engine engine;
};

// Idle --"Go"--> Pulse (0.5 s, scale 1 -> 2) --end--> Idle.
std::shared_ptr<AnimatorController> PulseController() {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip pulse("Pulse");
    // The arguments are start time, start value, end time and end value, so the scale is 1 + 2t:
    // 1.1 after 0.05 s and 1.4 after 0.2 s.
    pulse.Scale(AnimationCurve::Linear(0, 1, 0.5f, 2));
    c->AddState("Idle").AddState("Pulse", std::move(pulse));
    c->AddTransition("Idle", "Pulse").OnTrigger("Go");
    c->AddTransition("Pulse", "Idle").AtEnd();
    return c;
}

}  // namespace

TEST_F(AnimatorTest, ATriggerIsUsedUpByOneTransition) {
    Animator* a = Make(PulseController());
    EXPECT_TRUE(a->IsInState("Idle"));
    a->SetTrigger("Go");
    a->SetTrigger("Go");  // twice before a frame: still one pulse
    engine.Frame(0.05f);
    EXPECT_TRUE(a->IsInState("Pulse"));
    EXPECT_FALSE(a->GetTrigger("Go"));
    Run(0.5f);
    EXPECT_TRUE(a->IsInState("Idle"));
    // Idle has no clip, so nothing writes the scale after Pulse ends and the end value 2 remains.
    EXPECT_NEAR(ScaleX(a), 2.0f, 1e-4f) << "the last pose stays";
    Run(0.5f);
    EXPECT_TRUE(a->IsInState("Idle")) << "no second pulse";

    // Set while no transition can take it, it waits until one can (or it is reset).
    a->Play("Pulse");
    // Pulse has no transition on Go, so the trigger can't be used here and stays set through the
    // frame.
    a->SetTrigger("Go");
    engine.Frame(0.05f);
    EXPECT_TRUE(a->GetTrigger("Go"));
    // Long enough for Pulse to end and for Idle to start a second one, but too short for that
    // second one to end as well.
    Run(0.6f);
    EXPECT_TRUE(a->IsInState("Pulse")) << "Idle took the waiting trigger";
    a->ResetTrigger("Go");
    // The second pulse has less than 0.5 s left. With Go cleared, Idle has nothing to act on when
    // it comes back.
    Run(0.6f);
    EXPECT_TRUE(a->IsInState("Idle"));
    EXPECT_FALSE(a->GetTrigger("Go"));
}

TEST_F(AnimatorTest, ABoolHoldsUntilChanged) {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip on("On");
    on.Scale(AnimationCurve::Constant(0, 0.1f, 3));
    c->AddState("Off").AddState("On", std::move(on));
    // An empty source name lets the transition start from whichever state is current. The two
    // conditions are opposites, so the value of Visible alone decides the state.
    c->AddTransition("", "On").WhenBool("Visible", true);
    c->AddTransition("", "Off").WhenBool("Visible", false);
    Animator* a = Make(c);
    a->SetBool("Visible", true);
    Run(1.0f);
    EXPECT_TRUE(a->IsInState("On"));
    EXPECT_TRUE(a->GetBool("Visible"));
    EXPECT_FLOAT_EQ(ScaleX(a), 3.0f);
    a->SetBool("Visible", false);
    // One frame is enough: these transitions wait for no clip end and have no blend time.
    engine.Frame(0.05f);
    EXPECT_TRUE(a->IsInState("Off"));
    Run(1.0f);
    EXPECT_TRUE(a->IsInState("Off"));
}

TEST_F(AnimatorTest, RealTimeAnimatorsRunWhileTheGameIsPaused) {
    Animator* real = Make(PulseController(), Animator::UpdateMode::UnscaledTime);
    Animator* game = Make(PulseController(), Animator::UpdateMode::Normal);
    engine.SetTimeScale(0.0f);
    real->SetTrigger("Go");
    game->SetTrigger("Go");
    Run(0.25f);
    EXPECT_NEAR(ScaleX(real), 1.4f, 1e-3f);  // 0.2 s in: the first frame starts the state
    // Pulse has begun, but with the time scale at zero each frame adds no time, so the clip stays
    // at its first value, 1.
    EXPECT_NEAR(ScaleX(game), 1.0f, 1e-6f);
    EXPECT_TRUE(game->IsInState("Pulse")) << "the transition itself needs no time";
}

TEST_F(AnimatorTest, UnknownNamesAndMissingControllersAreIgnored) {
    Animator* a = Make(PulseController());
    a->SetTrigger("Nope");
    a->SetBool("Nope", true);
    // Go is a trigger, so writing it as a float must change nothing, and reading it back as a
    // float gives 0.
    a->SetFloat("Go", 3.0f);  // wrong type
    a->SetInteger("Nope", 2);
    a->Play("NoSuchState");
    EXPECT_FALSE(a->GetBool("Nope"));
    EXPECT_EQ(a->GetFloat("Go"), 0.0f);
    EXPECT_FALSE(a->HasParameter("Nope"));
    EXPECT_TRUE(a->HasParameter("Go"));
    EXPECT_TRUE(a->IsInState("Idle"));

    // With no controller there are no parameters or states. The calls and the frame must pass
    // without effect, and the state name stays empty.
    Animator* bare = Make(nullptr);
    bare->SetTrigger("Open");
    bare->Play("Open");
    engine.Frame(0.05f);
    EXPECT_EQ(bare->currentStateName(), "");
}

TEST_F(AnimatorTest, FloatsIntsExitTimesAndBlends) {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip big("Big");
    big.Scale(AnimationCurve::Constant(0, 1, 4));
    c->AddState("Small").AddState("Big", std::move(big));
    // Conditions chained on one transition are joined by "and". Speed is set first and Gear is
    // still 0, so the first frame must leave the animator in Small.
    c->AddTransition("Small", "Big").WhenFloatGreater("Speed", 0.5f).WhenInt("Gear", 2).Duration(0.2f);
    Animator* a = Make(c);
    a->SetFloat("Speed", 1.0f);
    engine.Frame(0.05f);
    EXPECT_TRUE(a->IsInState("Small")) << "both conditions must hold";
    a->SetInteger("Gear", 2);
    engine.Frame(0.05f);
    EXPECT_TRUE(a->IsInState("Big"));
    // This frame starts the blend at weight 0. If its 0.05 s counted, the next check would see
    // weight 0.75 and scale 3.25 instead of 2.5.
    EXPECT_TRUE(a->isInTransition());
    engine.Frame(0.1f);  // half-way through the 0.2 s blend from scale 1 to 4
    EXPECT_NEAR(ScaleX(a), 2.5f, 1e-3f);
    engine.Frame(0.1f);
    EXPECT_FALSE(a->isInTransition());
    // Small has no clip, so the blend started from the object's own scale of 1. With the full 0.2
    // s elapsed, the pose is Big's alone.
    EXPECT_NEAR(ScaleX(a), 4.0f, 1e-4f);
}

// The system keeps last frame's list of animators while none comes or goes: one leaving and
// another arriving between two frames (the same count) must still change who is advanced.
TEST_F(AnimatorTest, AnAnimatorSwappedForAnotherBetweenFramesIsTheOneAdvanced) {
    Animator* first = Make(PulseController());
    first->SetTrigger("Go");
    Run(0.1f);  // into Pulse, then 0.05 s of it
    const float firstScale = ScaleX(first);
    EXPECT_NEAR(firstScale, 1.1f, 1e-4f);
    first->gameObject()->SetActive(false);
    Animator* second = Make(PulseController());
    second->SetTrigger("Go");
    Run(0.1f);
    EXPECT_NEAR(ScaleX(second), 1.1f, 1e-4f) << "the newcomer plays";
    // Compared exactly, not within a tolerance, because no write at all may reach an inactive
    // object's scale.
    EXPECT_EQ(ScaleX(first), firstScale) << "the one switched off stays as it was";
    first->gameObject()->SetActive(true);
    // Switching the object off put its animator back in Idle, so it needs a new trigger and climbs
    // to 1.1 from the start of the clip.
    first->SetTrigger("Go");
    Run(0.1f);
    EXPECT_NEAR(ScaleX(first), 1.1f, 1e-4f) << "back on, it is advanced again";
    // Second had 0.05 s of Pulse behind it and gets two more frames: 0.15 s, or 1 + 2 × 0.15 =
    // 1.3.
    EXPECT_NEAR(ScaleX(second), 1.3f, 1e-4f) << "and so is the other";
}

TEST_F(AnimatorTest, PlayJumpsAndSwitchingOffStartsOver) {
    Animator* a = Make(PulseController());
    // The 0.5 is a fraction of the clip, not seconds: half of Pulse is 0.25 s, where the scale is
    // 1.5. No frame runs before the checks, so Play() itself has to apply the pose.
    a->Play("Pulse", 0, 0.5f);
    EXPECT_NEAR(ScaleX(a), 1.5f, 1e-4f) << "the pose shows at once";
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-5f);
    // No frame follows, so no transition can use this trigger up. If it is gone afterwards,
    // switching the object off cleared it.
    a->SetTrigger("Go");
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(a->IsInState("Idle"));
    EXPECT_FALSE(a->GetTrigger("Go"));

    // With this flag set, going inactive and back keeps the current state instead of returning to
    // the first one.
    a->keepStateOnDisable = true;
    a->Play("Pulse");
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(a->IsInState("Pulse"));
}

TEST_F(AnimatorTest, EventsFireOnceAsTheClipPassesThem) {
    int hits = 0;
    auto c = std::make_shared<AnimatorController>();
    AnimationClip clip("Clip");
    clip.Scale(AnimationCurve::Linear(0, 1, 1, 2)).Event(0.3f, [&hits](GameObject&) { ++hits; });
    c->AddState("Clip", std::move(clip));
    Animator* a = Make(c);
    // Five frames bring the clip to 0.25 s at most, short of the event at 0.3 s.
    Run(0.25f);
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(a->IsInState("Clip"));
    // This runs past the event and past the clip's end at 1 s. The state has no way out and is
    // held there, and holding must not fire the event again.
    Run(1.0f);
    EXPECT_EQ(hits, 1);
}

TEST_F(AnimatorTest, ClonesAnimateOnTheirOwn) {
    GameObject* tpl = engine.CreateTemplate("Coin");
    tpl->AddComponent<RectTransform>();
    // Both clones are built from this template and its controller. The current state and the set
    // triggers have to belong to each animator, or the trigger on a would move b too.
    tpl->AddComponent<Animator>()->controller = PulseController();
    GameObject* a = engine.Instantiate(tpl);
    GameObject* b = engine.Instantiate(tpl);
    a->GetComponent<Animator>()->SetTrigger("Go");
    Run(0.3f);
    // Six frames put the clip at about 0.25 s and the scale near 1.5, so 1.2 leaves a wide margin.
    EXPECT_GT(a->transform()->localScale().x, 1.2f);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.0f);
    EXPECT_TRUE(b->GetComponent<Animator>()->IsInState("Idle"));
}

TEST_F(AnimatorTest, ScreenPresetOpensAndCloses) {
    Animator* a = Make(AnimatorPresets::ScreenOpenClose(0.25f, 0.2f), Animator::UpdateMode::UnscaledTime);
    // Added after the animator, which must still find the group by the time it writes the alpha.
    auto* group = a->gameObject()->AddComponent<CanvasGroup>();
    engine.SetTimeScale(0.0f);
    a->SetTrigger("Open");
    engine.Frame(0.05f);
    // The first frame enters the opening state at time zero, so the screen is still fully
    // transparent.
    EXPECT_NEAR(group->alpha, 0.0f, 1e-5f);
    // 0.3 s is longer than either time given to the preset. The game is paused throughout, so the
    // unscaled clock is what moves the alpha.
    Run(0.3f);
    EXPECT_NEAR(group->alpha, 1.0f, 1e-5f);
    EXPECT_NEAR(a->transform()->localScale().x, 1.0f, 1e-5f);
    a->SetTrigger("Close");
    Run(0.3f);
    EXPECT_NEAR(group->alpha, 0.0f, 1e-5f);
    EXPECT_TRUE(a->IsInState("Close"));
}

TEST_F(AnimatorTest, FadePresetGoesBlackThenBackWhenBothTriggersComeTogether) {
    Animator* a = Make(AnimatorPresets::Fade(0.2f, 0.3f), Animator::UpdateMode::UnscaledTime);
    auto* img = a->gameObject()->AddComponent<Image>();
    img->color = Color(0, 0, 0, 0);
    a->SetTrigger("FadeToBlack");
    // Both triggers are set before the first frame. The second has to wait until black is reached,
    // not replace or cancel the first.
    a->SetTrigger("FadeToGame");
    float peak = 0;
    std::vector<std::string> states;
    // Twenty frames are 1 s, twice the 0.5 s the two fades take together, so the final alpha is
    // read well after both are over.
    for (int i = 0; i < 20; ++i) {
        engine.Frame(0.05f);
        peak = std::max(peak, img->color.a);
        // A name is added when it differs from the last one, so the list shows the order of states
        // and not the number of frames spent in each.
        if (states.empty() || states.back() != a->currentStateName()) states.push_back(a->currentStateName());
    }
    // Full black has to be seen at the end of some frame. Turning back early would leave the peak
    // below 1.
    EXPECT_NEAR(peak, 1.0f, 1e-5f);
    EXPECT_NEAR(img->color.a, 0.0f, 1e-5f);
    EXPECT_EQ(states, (std::vector<std::string>{"FadeToBlack", "FadeToGame"}));
    EXPECT_EQ(img->color.r, 0.0f) << "only the alpha is animated";

    // A lone "FadeToBlack" stays black (the scene reloads behind it).
    a->SetTrigger("FadeToBlack");
    Run(1.0f);
    EXPECT_NEAR(img->color.a, 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, PopFlashAndHidePresets) {
    Animator* pop = Make(AnimatorPresets::Pop(0.35f, 1.2f));
    pop->SetTrigger("Appear");
    engine.Frame(0.05f);
    EXPECT_NEAR(ScaleX(pop), 0.0f, 1e-5f);
    float most = 0;
    for (int i = 0; i < 10; ++i) {
        engine.Frame(0.05f);
        most = std::max(most, ScaleX(pop));
    }
    // The scale is read every 0.05 s, so its highest point can fall between two frames. The wider
    // tolerance allows for that.
    EXPECT_NEAR(most, 1.2f, 0.01f);
    EXPECT_NEAR(ScaleX(pop), 1.0f, 1e-5f);

    Animator* flash = Make(AnimatorPresets::Flash(0.3f, 1.25f));
    flash->SetTrigger("Flash");
    // Three frames, the first of which starts the state: 0.1 s into a flash of 0.3 s, while the
    // scale is still well above 1.
    Run(0.15f);
    EXPECT_GT(ScaleX(flash), 1.1f);
    Run(0.3f);
    EXPECT_NEAR(ScaleX(flash), 1.0f, 1e-5f);

    Animator* panel = Make(AnimatorPresets::HideUnhide({0, 0}, {0, 300}, 0.25f));
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    panel->SetTrigger("Hide");
    Run(0.4f);
    // Compared exactly: the end position must be the value handed to the preset, without any
    // rounding left over from the movement.
    EXPECT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition(), Vector2(0, 300));
    EXPECT_NEAR(group->alpha, 0.0f, 1e-5f);
    panel->SetTrigger("Unhide");
    Run(0.4f);
    EXPECT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition(), Vector2(0, 0));
    EXPECT_NEAR(group->alpha, 1.0f, 1e-5f);
}

// An animator reads a new controller's names afresh: its own parameter order and types, a
// transition to a state it lacks is passed over, a condition on a parameter it lacks never holds.
TEST_F(AnimatorTest, ANewControllerIsReadByItsOwnNames) {
    Animator* a = Make(PulseController());
    a->SetTrigger("Go");
    Run(0.25f);
    EXPECT_TRUE(a->IsInState("Pulse"));

    auto other = std::make_shared<AnimatorController>();
    // Go was a trigger in the first controller and is a bool in this one. An animator that kept
    // its old lookup would treat it as the wrong type.
    other->AddBool("Go").AddTrigger("Jump");
    AnimationClip high("High");
    high.Scale(AnimationCurve::Constant(0, 0.2f, 5));
    other->AddState("Rest").AddState("High", std::move(high));
    // Transitions are tried in the order they were added. This one and the next two can't be
    // taken, and they must neither block the last one nor use up Jump.
    other->AddTransition("Rest", "Nowhere").OnTrigger("Jump");
    other->AddTransition("Rest", "Pulse").OnTrigger("Jump");  // this controller has no "Pulse"
    other->AddTransition("Rest", "High").OnTrigger("Jump");
    // Put into the list directly, past the builder calls that declare the parameters they name, so
    // this controller has no parameter Ghost.
    other->transitions.back().conditions.push_back({AnimatorCondition::Mode::If, "Ghost", 0.0f});
    other->AddTransition("Rest", "High").OnTrigger("Jump").WhenBool("Go", true);
    other->AddTransition("High", "Rest").AtEnd();
    // Replaced halfway through Pulse. The next check runs before any frame, so the new first state
    // has to be visible right after the assignment.
    a->controller = other;
    EXPECT_TRUE(a->IsInState("Rest"));
    a->SetTrigger("Go");  // a bool here
    a->SetTrigger("Jump");
    engine.Frame(0.05f);
    EXPECT_TRUE(a->IsInState("Rest")) << "only the last transition can go, and Go is still false";
    // A trigger is used up when a transition is taken, not when one is merely tested, so Jump is
    // still there for the next frame.
    EXPECT_TRUE(a->GetTrigger("Jump"));
    a->SetBool("Go", true);
    engine.Frame(0.05f);
    EXPECT_TRUE(a->IsInState("High"));
    EXPECT_FALSE(a->GetTrigger("Jump"));
    // The pose of a new state is applied in the same frame that enters it, although its clip time
    // is still zero.
    EXPECT_FLOAT_EQ(ScaleX(a), 5.0f);
    Run(0.3f);
    EXPECT_TRUE(a->IsInState("Rest"));

    a->controller = PulseController();
    a->SetTrigger("Go");
    engine.Frame(0.05f);
    EXPECT_TRUE(a->IsInState("Pulse")) << "and back on the first kind of controller";
}

// A state held at the end of its clip keeps its end pose: what others change in between is put
// back on the next frame, and another state (or the same one again) samples afresh.
TEST_F(AnimatorTest, AHeldEndPoseIsPutBackAfterOutsideChanges) {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip a("A");
    a.Scale(AnimationCurve::Linear(0, 1, 0.2f, 2)).GroupAlpha(AnimationCurve::Linear(0, 1, 0.2f, 0.5f));
    a.RotationZ(AnimationCurve::Linear(0, 0, 0.2f, 30));
    AnimationClip b("B");
    b.Scale(AnimationCurve::Linear(0, 1, 0.2f, 3));
    c->AddState("Idle").AddState("A", std::move(a)).AddState("B", std::move(b));
    c->AddTransition("", "A").OnTrigger("A");
    c->AddTransition("", "B").OnTrigger("B");
    Animator* anim = Make(c);
    auto* group = anim->gameObject()->AddComponent<CanvasGroup>();
    Transform* t = anim->transform();
    // Reads x and z of the scale, as well as alpha and rotation, so a pose that was put back only
    // in part is noticed.
    auto expectPose = [&](float scale, float alpha, float degrees, const char* what) {
        EXPECT_FLOAT_EQ(ScaleX(anim), scale) << what;
        EXPECT_FLOAT_EQ(t->localScale().z, scale) << what;
        EXPECT_FLOAT_EQ(group->alpha, alpha) << what;
        EXPECT_NEAR(t->localEulerAngles().z, degrees, 1e-3f) << what;
    };

    anim->SetTrigger("A");
    Run(0.5f);
    expectPose(2.0f, 0.5f, 30.0f, "held at the end");
    struct Meddle {
        const char* what;
        void (*change)(Transform*, CanvasGroup*);
    };
    const Meddle meddles[] = {
        {"nothing", [](Transform*, CanvasGroup*) {}},
        {"scale", [](Transform* tr, CanvasGroup*) { tr->SetLocalScale(Vector3(5, 2, -0.0f)); }},
        {"alpha", [](Transform*, CanvasGroup* g) { g->alpha = 0.9f; }},
        {"rotation", [](Transform* tr, CanvasGroup*) { tr->SetLocalRotation(IdentityQuat()); }},
        {"all",
         [](Transform* tr, CanvasGroup* g) {
             tr->SetLocalScale(Vector3(0.0f));
             g->alpha = 0.0f;
             tr->SetLocalEulerAngles(Vector3(0, 0, 90));
         }},
    };
    for (const Meddle& m : meddles) {
        m.change(t, group);
        // The single frame comes after the change, so a correct pose here means the animator
        // compared or rewrote it while its clip was already over.
        engine.Frame(0.05f);
        expectPose(2.0f, 0.5f, 30.0f, m.what);
    }

    anim->SetTrigger("B");
    Run(0.5f);
    EXPECT_FLOAT_EQ(ScaleX(anim), 3.0f) << "another held state";
    // A was held before B took over. Entering it again must not be mistaken for the old hold, or
    // the scale would jump straight to 2.
    anim->SetTrigger("A");
    Run(0.1f);
    EXPECT_NEAR(ScaleX(anim), 1.25f, 1e-4f) << "the same state again plays from its start (0.05 s in)";
    Run(0.4f);
    expectPose(2.0f, 0.5f, 30.0f, "and holds its end again");
}

// A state no transition can leave stays put frame after frame, also while its parameter is set
// to the value it holds every frame, but any change, of any type, is seen on the next frame.
TEST_F(AnimatorTest, AWaitingStateSeesEveryKindOfParameterSet) {
    struct Case {
        const char* what;
        // The builder is passed by value, yet the condition must reach the controller, so a copy
        // of a builder has to refer to the same transition.
        void (*declare)(AnimatorController::TransitionBuilder);
        void (*same)(Animator*);
        void (*set)(Animator*);
    };
    const Case cases[] = {
        {"trigger", [](AnimatorController::TransitionBuilder b) { b.OnTrigger("P"); },
         [](Animator* a) { a->ResetTrigger("P"); }, [](Animator* a) { a->SetTrigger("P"); }},
        {"bool", [](AnimatorController::TransitionBuilder b) { b.WhenBool("P", true); },
         [](Animator* a) { a->SetBool("P", false); }, [](Animator* a) { a->SetBool("P", true); }},
        {"float", [](AnimatorController::TransitionBuilder b) { b.WhenFloatGreater("P", 0.5f); },
         [](Animator* a) { a->SetFloat("P", 0.0f); }, [](Animator* a) { a->SetFloat("P", 0.75f); }},
        {"int", [](AnimatorController::TransitionBuilder b) { b.WhenInt("P", 3); },
         [](Animator* a) { a->SetInteger("P", 0); }, [](Animator* a) { a->SetInteger("P", 3); }},
    };
    for (const Case& c : cases) {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->AddState("Wait").AddState("Gone");
        c.declare(ctl->AddTransition("Wait", "Gone"));
        Animator* a = Make(ctl);
        // Six idle frames first, so the state has settled into waiting before any parameter is
        // touched.
        Run(0.3f);
        EXPECT_TRUE(a->IsInState("Wait")) << c.what;
        for (int frame = 0; frame < 3; ++frame) {
            c.same(a);
            engine.Frame(0.05f);
        }
        EXPECT_TRUE(a->IsInState("Wait")) << c.what << ": set to the value it holds";
        // Both calls fall between the same two frames. A set that changes nothing must not hide
        // the real change that follows it.
        c.same(a);
        c.set(a);
        engine.Frame(0.05f);
        EXPECT_TRUE(a->IsInState("Gone")) << c.what;
    }
}
