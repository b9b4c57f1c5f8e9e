/*
 * Builds the pair of upgrade buttons, boost on the left and earnings on the right. Each gets an
 * icon, caption, level and price, an animator for breathing and greying, and an UpgradeButton
 * component holding the type and the two texts that change.
 */
#include "content/ui/UpgradeContent.h"

#include <memory>

#include "content/ui/UiStyle.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/progression/UpgradeButton.h"

namespace content {
namespace {
using eng::AnimationCurve;
using eng::Color;
using eng::Vector2;
using SF = eng::SpriteFactory;

// Normal: a slow breathing while "PulsingAmount" is above 0; Disabled: greyed.
eng::AnimatorControllerPtr upgradeController() {
    // A new controller is made on each call, so the buttons do not share one.
    auto c = std::make_shared<eng::AnimatorController>();
    c->name = "UpgradeButton";
    c->AddTrigger("Normal").AddBool("Disabled").AddFloat("PulsingAmount", 0.0f);
    eng::AnimationClip breathe("Normal", true);
    breathe.Scale(AnimationCurve({{0.0f, 1.0f}, {0.5f, 1.07f}, {1.0f, 1.0f}}));
    c->AddState("Normal", std::move(breathe));
    // Must directly follow the adding of "Normal", as back() is the state added last. The
    // parameter scales the clip's speed: it starts at 0, which holds the button still, while 1
    // gives one breath a second.
    c->states.back().speedParameter = "PulsingAmount";
    eng::AnimationClip grey("Disabled", false);
    // The curve runs from 0 to 1 and blends the tint from white to grey in 0.15 seconds.
    grey.GraphicColor(eng::color::white, Color(0.6f, 0.6f, 0.65f, 1.0f),
                      AnimationCurve::Linear(0.0f, 0.0f, 0.15f, 1.0f));
    c->AddState("Disabled", std::move(grey));
    c->AddTransition("Normal", "Disabled").WhenBool("Disabled", true);
    c->AddTransition("Disabled", "Normal").WhenBool("Disabled", false);
    c->defaultState = "Normal";
    return c;
}

}  // namespace

// Makes one button centred at (x, y) and returns its component. FlipBoost and FuelCapacity share
// the orange boost look, and other types get the purple earnings look. No click listener is added
// here.
UpgradeButton* BuildUpgradeButton(eng::Transform* parent, UpgradeType type, float x, float y) {
    using namespace content::ui;
    const bool boost = type == UpgradeType::FlipBoost || type == UpgradeType::FuelCapacity;
    const char* name = boost ? "BoostUpgrade" : "EarningsUpgrade";
    const SF::ButtonColor face = boost ? SF::ButtonColor::Orange : SF::ButtonColor::Purple;
    eng::Button* b = BigButton(parent, name, face, Vector2(420.0f, 300.0f), Vector2(x, y), "", 60.0f, nullptr);
    eng::Transform* t = b->transform();
    Picture(t, "Icon", SF::Icon(boost ? SF::Symbol::Bolt : SF::Symbol::Star), Vector2(96.0f, 96.0f),
            Vector2(-140.0f, 80.0f));
    Label(t, "Caption", boost ? "BOOST" : "EARNINGS", 54.0f, Vector2(300.0f, 70.0f), Vector2(50.0f, 85.0f));
    eng::AttachAnimator(b->gameObject(), upgradeController(), eng::Animator::UpdateMode::UnscaledTime);
    auto* upgrade = b->gameObject()->AddComponent<UpgradeButton>();
    upgrade->type = type;
    upgrade->levelText = Label(t, "Level", "100%", 78.0f, Vector2(380.0f, 90.0f), Vector2(0.0f, 5.0f), Vector2(0.5f),
                               eng::TextAnchor::MiddleCenter, kGold);
    Picture(t, "Coin", SF::Coin(), Vector2(70.0f, 70.0f), Vector2(-90.0f, -85.0f));
    // Left-aligned just clear of the coin.
    upgrade->priceText = Label(t, "Price", "200", 64.0f, Vector2(250.0f, 80.0f), Vector2(75.0f, -85.0f), Vector2(0.5f),
                               eng::TextAnchor::MiddleLeft, eng::color::white);
    return upgrade;
}

void BuildUpgradeButtons(eng::Transform* parent, float y) {
    BuildUpgradeButton(parent, UpgradeType::FlipBoost, -230.0f, y);
    BuildUpgradeButton(parent, UpgradeType::Earnings, 230.0f, y);
}

}  // namespace content
