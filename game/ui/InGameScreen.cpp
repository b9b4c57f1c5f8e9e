/*
 * Turns race events into short-lived display changes. Action messages take one of two paths:
 * landings become a boost text, shown and hidden by a single restartable routine, while flip
 * counts become a coin pop-up cloned from a hidden template. Widget references are checked before
 * use, so a missing one costs only its own part of the display.
 */
#include "game/ui/InGameScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/WorldToCanvasRect.h"
#include "game/presentation/EffectParts.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"

void InGameScreen::Awake() {
    if (CoinAddEffect* tmpl = coinAddEffect.get()) tmpl->gameObject()->SetActive(false);
    if (eng::Text* t = boostText.get()) t->gameObject()->SetActive(false);
    if (eng::Text* t = racePositionText.get()) racePositionTextAnimator = t->GetComponent<eng::Animator>();
}

// A place with no entry in placeTexts leaves the old text standing. The flash does not depend on
// that lookup and is triggered either way.
void InGameScreen::UpdatePositionText() {
    GuiControl* ui = The::gameUI.get();
    PlayerControl* player = The::player.get();
    if (ui && player && racePositionText) {
        auto it = ui->placeTexts.find(player->racePosition);
        if (it != ui->placeTexts.end()) racePositionText->text = it->second;
    }
    if (eng::Animator* a = racePositionTextAnimator.get()) a->SetTrigger("Flash");
}

void InGameScreen::ShowActionMessage(ActionMessageType message, int value) {
    const std::string count = value > 1 ? " x" + std::to_string(value) : "";
    // Values of 0 or 1 give size 60, 2 gives 70, and 3 or more stay at 80. The count suffix starts
    // at 2, so a value of 2 ends in " x2".
    const int size = std::clamp(value, 1, 3) * 10 + 50;
    std::string text;
    switch (message) {
        case ActionMessageType::Landing:
            // Plain landings stay silent until the tutorial is completed; perfect ones are
            // announced regardless.
            if (!Var::tutorialCompleted) return;
            text = "FLIP BOOST";
            break;
        case ActionMessageType::LandingPerfect: text = "SUPER FLIP \nBOOST"; break;
        case ActionMessageType::FlipCount:
            if (value > 0) CreateCurrencyAddEffect(value, CurrencyType::Primary);
            return;
    }
    ShowBoostMessage("<size=" + std::to_string(size) + ">" + text + count + "</size>");
}

void InGameScreen::ShowBoostMessage(const std::string& txt) {
    // The old routine must stop first, or its pending hide would cut the new message short: a text
    // shown one second after another would vanish after half a second.
    if (boostMessage_) eng::StopRoutine(boostMessage_);
    boostMessage_ = {};
    if (gameObject()->activeInHierarchy()) boostMessage_ = eng::StartRoutine(this, BoostMessage(txt));
}

// The text is taken by value because the routine outlives the caller's string, which may be a
// temporary.
eng::Routine InGameScreen::BoostMessage(std::string txt) {
    if (eng::Text* t = boostText.get()) {
        t->gameObject()->SetActive(true);
        t->text = txt;
    }
    if (eng::Animator* a = boostTextAnimator.get()) a->SetTrigger("Appear");
    co_await eng::wait_seconds(1.5f);
    if (eng::Text* t = boostText.get()) t->gameObject()->SetActive(false);
}

void InGameScreen::CreateCurrencyAddEffect(double value, CurrencyType currencyType) {
    if (CoinAddEffect* previous = currentCoinAddEffect.get())
        if (eng::Animator* a = previous->anim.get()) a->SetTrigger("Disappear");
    CoinAddEffect* tmpl = coinAddEffect.get();
    if (!tmpl) return;
    eng::Transform* parent = tmpl->transform()->parent();
    CoinAddEffect* pop = eng::Instantiate(tmpl, eng::Vector3(0.0f), eng::IdentityQuat(), parent);
    if (!pop) return;
    currentCoinAddEffect = pop;
    pop->transform()->SetLocalPosition(eng::Vector3(0.0f));
    pop->transform()->SetLocalRotation(eng::IdentityQuat());
    // Halves go to the even neighbour: 2.5 pops up as +2, 3.5 as +4.
    if (eng::Text* t = pop->text.get()) t->text = "+" + std::to_string(static_cast<long long>(std::nearbyint(value)));
    // Other currencies keep the sprite that the template came with.
    if (currencyType == CurrencyType::Primary)
        if (eng::Image* icon = pop->icon.get())
            if (ResourceManager* res = The::resources.get()) icon->sprite = res->sprites.coinIcon;
    // Both updates are run by hand before activation, so the pop-up is brought up to date before
    // it is first shown.
    pop->FixedUpdate();
    if (WorldToCanvasRect* follow = pop->worldToCanvasRect.get()) follow->Refresh();
    pop->gameObject()->SetActive(true);
}
