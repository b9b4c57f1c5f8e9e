/*
 * Lays out the in-race screen and hands its labels, the boost animator and the coin pop-up to
 * InGameScreen. The pop-up splits its motion between two objects: a follower places the root,
 * while the animation from CoinPopController lifts the child named Content, so neither overwrites
 * the other's position.
 */
#include "content/ui/InGameContent.h"

#include "content/ui/UiStyle.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/nubo/WorldToCanvasRect.h"
#include "game/presentation/EffectParts.h"
#include "game/ui/InGameScreen.h"

namespace content {
namespace {
using eng::AnimationCurve;
using eng::Vector2;

// Pops in and drifts up while it lives; "Disappear" fades it out early for the next one.
eng::AnimatorControllerPtr CoinPopController() {
    auto ctl = std::make_shared<eng::AnimatorController>();
    ctl->name = "CoinPop";
    eng::AnimationClip appear("Appear");
    // The scale starts at 0.2, overshoots to 1.25 at 0.18 and settles at 1.0 by 0.32. Over the
    // whole second the content rises from 150 to 240, and the alpha holds at 1 until 0.7 before
    // falling to 0 at 1.0.
    appear.Scale(AnimationCurve({{0.0f, 0.2f, 0, 0}, {0.18f, 1.25f, 0, 0}, {0.32f, 1.0f, 0, 0}}))
        .AnchoredPosition(AnimationCurve::Linear(0, 0, 1, 0), AnimationCurve::Linear(0, 150, 1.0f, 240), "Content")
        .GroupAlpha(AnimationCurve({{0.0f, 1, 0, 0}, {0.7f, 1, 0, 0}, {1.0f, 0, 0, 0}}));
    eng::AnimationClip disappear("Disappear");
    disappear.GroupAlpha(AnimationCurve::Linear(0, 1, 0.2f, 0)).Scale(AnimationCurve::Linear(0, 1, 0.2f, 0.6f));
    ctl->AddState("Appear", std::move(appear)).AddState("Disappear", std::move(disappear));
    // The trigger and the target state share one name. This is the only transition, so nothing
    // leads from Disappear back to Appear.
    ctl->AddTransition("", "Disappear").OnTrigger("Disappear");
    return ctl;
}
}  // namespace

void BuildInGameScreen(InGameScreen* screen, eng::Transform* canvas) {
    using namespace content::ui;
    // A null screen is skipped and nothing is built.
    if (!screen) return;
    FillCanvas(screen->gameObject(), canvas);
    eng::Transform* s = screen->transform();
    eng::AttachAnimator(screen->gameObject(), eng::AnimatorPresets::ScreenOpenClose(0.2f, 0.15f));

    const Vector2 top(0.5f, 1.0f);
    eng::Text* place = Label(s, "RacePositionText", "1st", 170.0f, Vector2(600.0f, 220.0f), Vector2(0.0f, -330.0f), top,
                             eng::TextAnchor::MiddleCenter, kGold);
    eng::AttachAnimator(place->gameObject(), eng::AnimatorPresets::Flash(0.3f, 1.3f));
    screen->racePositionText = place;

    eng::Text* boss = Label(s, "BossRaceText", "BOSS RACE", 90.0f, Vector2(800.0f, 120.0f), Vector2(0.0f, -480.0f), top,
                            eng::TextAnchor::MiddleCenter, kCoral);
    // Hidden by default, so an ordinary race shows only the place label above.
    boss->gameObject()->SetActive(false);
    screen->bossRaceText = boss;

    eng::Text* boost = Label(s, "BoostText", "FLIP BOOST", 70.0f, Vector2(1000.0f, 360.0f), Vector2(0.0f, 330.0f),
                             Vector2(0.5f), eng::TextAnchor::MiddleCenter, kGold);
    // The 360 high box has room for several lines of 70 unit text; the tighter spacing holds them
    // together.
    boost->lineSpacing = 0.9f;
    screen->boostTextAnimator = eng::AttachAnimator(boost->gameObject(), eng::AnimatorPresets::Pop(0.35f, 1.25f));
    screen->boostText = boost;

    // The +N pop-up template: the follower keeps its root over the boat, the content rises.
    eng::RectTransform* pop = eng::UIBuilder::CreateRect("CoinAddEffect", s, Vector2(360.0f, 140.0f));
    eng::GameObject* popObject = pop->gameObject();
    auto* effect = popObject->AddComponent<CoinAddEffect>();
    // Matches the last key of the Appear clip, where the alpha reaches 0; change the two together.
    effect->lifetime = 1.0f;
    effect->canvasGroup = popObject->AddComponent<eng::CanvasGroup>();
    effect->canvasGroup->blocksRaycasts = false;
    auto* follow = popObject->AddComponent<WorldToCanvasRect>();
    follow->followType = WorldToCanvasRect::FollowType::Vector3;
    effect->worldToCanvasRect = follow;
    // The name is the path the Appear clip animates, and the 150 offset is that clip's first
    // height, so the content does not jump when the clip starts.
    eng::RectTransform* content =
        eng::UIBuilder::CreateRect("Content", pop->transform(), Vector2(360.0f, 140.0f), Vector2(0.0f, 150.0f));
    effect->icon =
        Picture(content->transform(), "Icon", eng::SpriteFactory::Coin(), Vector2(92.0f, 92.0f), Vector2(-95.0f, 0.0f));
    effect->text = Label(content->transform(), "Text", "+0", 86.0f, Vector2(240.0f, 130.0f), Vector2(75.0f, 0.0f),
                         Vector2(0.5f), eng::TextAnchor::MiddleLeft, kGold);
    effect->anim = eng::AttachAnimator(popObject, CoinPopController(), eng::Animator::UpdateMode::Normal);
    screen->coinAddEffect = effect;
}

}  // namespace content
