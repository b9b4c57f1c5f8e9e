/*
 * Builds the first race's coaching overlay and hands its parts to the Tutorial component, which
 * gets the animators to drive. Each animated part is a Group, whose CanvasGroup lets a clip fade
 * everything under it at once. The controllers find children by name, so "Left", "Right" and
 * "Prompt" must read the same in the clips and in the objects built here.
 */
#include "content/ui/TutorialContent.h"

#include <string>

#include "content/ui/UiStyle.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuilder.h"
#include "game/ui/GuiControl.h"
#include "game/ui/Tutorial.h"

namespace content {
using eng::AnimationClip;
using eng::AnimationCurve;
using eng::Color;
using eng::Keyframe;
using eng::Vector2;
using namespace content::ui;

namespace {

// Makes a child that fills its parent and carries a CanvasGroup. `alpha` is the starting opacity:
// 0 for parts that must stay unseen until a clip fades them in.
eng::GameObject* Group(eng::Transform* parent, const std::string& name, float alpha = 1.0f) {
    eng::RectTransform* rt = eng::UIBuilder::CreateStretched(name, parent);
    rt->gameObject()->AddComponent<eng::CanvasGroup>()->alpha = alpha;
    return rt->gameObject();
}

// The hand taps the screen over and over; "Disable" lifts it away for good.
eng::AnimatorControllerPtr HandController() {
    auto ctl = std::make_shared<eng::AnimatorController>();
    ctl->name = "TutorialHand";
    AnimationClip tap("Tap", true);
    // One loop lasts 1.2 seconds: the hand shrinks to 0.82 by 0.35, stays pressed until 0.5, is
    // back at full size by 0.9 and rests until the loop starts again.
    tap.Scale(AnimationCurve({{0, 1}, {0.35f, 0.82f}, {0.5f, 0.82f}, {0.9f, 1}, {1.2f, 1}}))
        .GroupAlpha(AnimationCurve::Constant(0, 1.2f, 1.0f));
    AnimationClip off("Disabled");
    // Fades out while growing to 1.3 over a quarter of a second. No transition leaves this state,
    // so the hand stays gone.
    off.GroupAlpha(AnimationCurve::Linear(0, 1, 0.25f, 0)).Scale(AnimationCurve::Linear(0, 1, 0.25f, 1.3f));
    ctl->AddTrigger("Disable").AddState("Tap", std::move(tap)).AddState("Disabled", std::move(off));
    ctl->AddTransition("Tap", "Disabled").OnTrigger("Disable");
    return ctl;
}

// A row of dots bending around the obstacle ahead, ending in an arrow; `side` +1 bends right.
void BuildBend(eng::Transform* parent, const char* name, float side) {
    eng::GameObject* bend = Group(parent, name, 0.0f);
    constexpr int kDots = 9;
    // Start, control and end points of a quadratic curve. `side` mirrors only the end point, so
    // both bends leave from the same spot and part on the way up.
    const Vector2 from(0.0f, -430.0f), via(0.0f, -60.0f), to(300.0f * side, 160.0f);
    for (int i = 0; i < kDots; ++i) {
        // The cast keeps the division in floats; with integers every dot but the last would land
        // on the start point.
        float t = static_cast<float>(i) / (kDots - 1);
        // Weights of the three points, which add up to 1. For i = 4, t is 0.5 and the weights are
        // 0.25, 0.5 and 0.25, which puts the dot of the right bend at (75, -97.5) with size 72.5.
        // Sizes shrink from 90 at the start to 55 at the end.
        float a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
        Vector2 at(a * from.x + b * via.x + c * to.x, a * from.y + b * via.y + c * to.y);
        float size = 90.0f - 35.0f * t;
        Picture(bend->transform(), "Dot" + std::to_string(i), eng::SpriteFactory::SoftCircle(), Vector2(size, size), at,
                Color(1.0f, 0.83f, 0.2f, 0.95f));
    }
    eng::Image* arrow = Picture(bend->transform(), "Arrow",
                                eng::SpriteFactory::Arrow(side > 0 ? eng::SpriteFactory::Direction::Right
                                                                   : eng::SpriteFactory::Direction::Left),
                                Vector2(140.0f, 140.0f), Vector2(to.x + 60.0f * side, to.y + 30.0f), kGold);
    // The sign follows `side`, so the two arrows tilt as mirror images.
    arrow->transform()->SetLocalEulerAngles(eng::Vector3(0.0f, 0.0f, 25.0f * side));
}

// bool "Visible" and triggers "Left"/"Right": the bend that way fades in, the other out.
eng::AnimatorControllerPtr LineController() {
    auto ctl = std::make_shared<eng::AnimatorController>();
    ctl->name = "TutorialLine";
    auto fade = [](float from, float to) {
        // Zero tangents at both keys make the change start and stop softly over 0.2 seconds.
        return AnimationCurve({Keyframe(0, from, 0, 0), Keyframe(0.2f, to, 0, 0)});
    };
    AnimationClip hidden("Hidden");
    hidden.GroupAlpha(fade(1, 0), "Right").GroupAlpha(fade(1, 0), "Left");
    AnimationClip right("Right");
    // Each direction's clip also writes the other bend, with a flat 0, so that two bends do not
    // show together.
    right.GroupAlpha(fade(0, 1), "Right").GroupAlpha(fade(0, 0), "Left");
    AnimationClip left("Left");
    left.GroupAlpha(fade(0, 1), "Left").GroupAlpha(fade(0, 0), "Right");
    ctl->AddBool("Visible").AddTrigger("Left").AddTrigger("Right");
    ctl->AddState("Hidden", std::move(hidden)).AddState("Right", std::move(right)).AddState("Left", std::move(left));
    ctl->defaultState = "Hidden";
    // Clearing "Visible" hides the line from whatever state it is in. The two triggers below also
    // ask for "Visible", so set it to true for a direction to show.
    ctl->AddTransition("", "Hidden").WhenBool("Visible", false);
    ctl->AddTransition("", "Right").OnTrigger("Right").WhenBool("Visible", true);
    ctl->AddTransition("", "Left").OnTrigger("Left").WhenBool("Visible", true);
    return ctl;
}

// The flip lesson's overlay fades in with the slow-down and out on "Disable"; it runs on real
// time, since the game stands still under it.
eng::AnimatorControllerPtr FlipController() {
    auto ctl = std::make_shared<eng::AnimatorController>();
    ctl->name = "FlipTutorial";
    AnimationClip in("Shown");
    // The whole overlay fades in over 0.45 seconds while the "Prompt" child alone grows from 0.9
    // to full size, leaving the shade behind it unscaled.
    in.GroupAlpha(AnimationCurve::EaseInOut(0, 0, 0.45f, 1))
        .Scale(AnimationCurve::EaseInOut(0, 0.9f, 0.45f, 1), "Prompt");
    AnimationClip out("Disabled");
    out.GroupAlpha(AnimationCurve::EaseInOut(0, 1, 0.3f, 0));
    ctl->AddTrigger("Disable").AddState("Shown", std::move(in)).AddState("Disabled", std::move(out));
    ctl->AddTransition("Shown", "Disabled").OnTrigger("Disable");
    return ctl;
}

}  // namespace

// Does nothing unless the tutorial, the interface and its tutorial root all exist. Parts are added
// from back to front, as later siblings draw over earlier ones, so the flip lesson covers the
// rest.
void BuildTutorialOverlay(Tutorial* tutorial, GuiControl* gui) {
    if (!tutorial || !gui || !gui->tutorialUI) return;
    eng::GameObject* root = Group(gui->tutorialUI->transform(), "TutorialOverlay");
    root->transform()->SetSiblingIndex(0);  // under the start prompt
    eng::Transform* r = root->transform();
    tutorial->tutorialObject = root;

    eng::GameObject* line = Group(r, "TutorialLine");
    // The names are what LineController's clips look for, and the side values must agree with
    // them.
    BuildBend(line->transform(), "Right", 1.0f);
    BuildBend(line->transform(), "Left", -1.0f);
    tutorial->TutorialLine = eng::AttachAnimator(line, LineController());

    eng::Image* band = Picture(r, "TutorialIntro", eng::SpriteFactory::White(), Vector2(1080.0f, 250.0f),
                               Vector2(0.0f, 330.0f), Color(0.02f, 0.09f, 0.24f, 0.45f));
    tutorial->tutorialIntialObject = band->gameObject();
    eng::Text* text = Label(r, "TutorialText", "HOLD TO GO!", 120.0f, Vector2(1040.0f, 200.0f), Vector2(0.0f, 330.0f));
    // Gives the text an opacity of its own, separate from the band behind it.
    text->gameObject()->AddComponent<eng::CanvasGroup>();
    tutorial->tutorialText = text;

    eng::GameObject* hand = Group(r, "TutorialHand");
    auto* handRect = hand->GetComponent<eng::RectTransform>();
    // Group stretches the hand over its parent. The anchors are first drawn together to the
    // centre, so that the size below is a plain 260 by 260 and not an amount added to the parent's
    // size.
    handRect->SetAnchorMin(Vector2(0.5f));
    handRect->SetAnchorMax(Vector2(0.5f));
    handRect->SetSizeDelta(Vector2(260.0f, 260.0f));
    handRect->SetAnchoredPosition(Vector2(60.0f, -420.0f));
    Picture(hand->transform(), "Hand", eng::SpriteFactory::PointingHand(), Vector2(240.0f, 240.0f), Vector2(0.0f));
    tutorial->tutorialHandHold = eng::AttachAnimator(hand, HandController());

    eng::GameObject* flip = Group(r, "FlipTutorial", 0.0f);
    eng::Image* shade = Picture(flip->transform(), "Gradient", eng::SpriteFactory::White(), Vector2(0.0f),
                                Vector2(0.0f), Color(0.02f, 0.09f, 0.24f, 0.5f));
    shade->GetComponent<eng::RectTransform>()->Stretch();
    eng::GameObject* prompt = Group(flip->transform(), "Prompt");
    Label(prompt->transform(), "Keep", "KEEP HOLDING TO FLIP", 96.0f, Vector2(1040.0f, 160.0f), Vector2(0.0f, 420.0f),
          Vector2(0.5f), eng::TextAnchor::MiddleCenter, kGold);
    Label(prompt->transform(), "Release", "LET GO TO LAND", 84.0f, Vector2(1040.0f, 140.0f), Vector2(0.0f, 280.0f));
    Picture(prompt->transform(), "Spin", eng::SpriteFactory::Icon(eng::SpriteFactory::Symbol::Spin),
            Vector2(200.0f, 200.0f), Vector2(0.0f, -300.0f));
    tutorial->flipTutorialAnimator = eng::AttachAnimator(flip, FlipController());
    // The lesson starts inactive as well as at alpha 0, so it must be activated before it can
    // show.
    flip->SetActive(false);
}

}  // namespace content
