#include "game/progression/UpgradeButton.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/presentation/Audio.h"
#include "game/progression/Ledger.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"

using Nubo::Math::Math;
using Nubo::Math::RoundingType;

namespace {
void refreshEveryButton() {
    if (eng::Engine* e = eng::Engine::Current())
        for (UpgradeButton* b : e->FindObjectsOfType<UpgradeButton>(true)) b->Refresh();
}
}  // namespace

void UpgradeButton::Awake() {
    button_ = GetComponent<eng::Button>();
    anim_ = GetComponent<eng::Animator>();
    if (eng::Button* b = button_.get()) {
        eng::Ref<UpgradeButton> self(this);
        b->onClick.AddListener([self] {
            if (self) self->BuyUpgrade();
        });
    }
}

void UpgradeButton::OnEnable() { Refresh(); }

void UpgradeButton::Start() {
    if (Var::lastRaceWasLost && (!button_ || button_->interactable)) StartPulsing();
}

int UpgradeButton::GetLevel() const {
    switch (type) {
        case UpgradeType::FlipBoost:
        case UpgradeType::FuelCapacity: return Var::boostLevel;
        case UpgradeType::Earnings: return Var::earningLevel;
        case UpgradeType::OfflineEarnings: return 1;
    }
    return 1;
}

float UpgradeButton::EffectMultiplier() const {
    switch (type) {
        case UpgradeType::FlipBoost: return 0.1f * static_cast<float>(GetLevel()) + 0.9f;
        case UpgradeType::Earnings: return Var::GetEarningsMultiplier(GetLevel());
        default: return 1.0f;
    }
}

void UpgradeButton::Refresh() {
    price_ = Var::GetUpgradePrice(GetLevel());
    const float m = EffectMultiplier();
    if (levelText)
        levelText->text = Math::GetNumberWithSuffix(m * 100.0f, 1, false, -1.0f, false, RoundingType::Default) + "%";
    if (priceText)
        priceText->text = Math::GetNumberWithSuffix(price_, 2, false, Var::suffixSize, true, RoundingType::Default);
    // At the last level the save can keep there is nothing more to sell.
    const bool atTop = GetLevel() >= Var::maxUpgradeLevel;
    if (button_) button_->interactable = !atTop;
    if (anim_) {
        anim_->SetBool("Disabled", atTop || Var::totalScore < price_);
        anim_->SetTrigger("Normal");
    }
}

void UpgradeButton::BuyUpgrade() {
    GuiControl* gui = The::gameUI.get();
    if (gui) eng::StartRoutine(this, gui->TempDisableInteractivity(0.25f));
    // The level goes up inside the payment, so the one save holds both. The kinds that raise no
    // level take no coins, nor does the last level (a higher one would not survive the next
    // load): paying for nothing would only lose them. The price is the level's now, whatever
    // the label showed last.
    price_ = Var::GetUpgradePrice(GetLevel());
    if ((type == UpgradeType::FlipBoost || type == UpgradeType::Earnings) && GetLevel() < Var::maxUpgradeLevel)
        Ledger::Spend(price_, [this] { AddUpgrade(); });
    if (gui) gui->Refresh();
}

void UpgradeButton::AddUpgrade() {
    if (anim_) anim_->SetFloat("PulsingAmount", 0.0f);
    switch (type) {
        case UpgradeType::FlipBoost:
            Var::Raise(Var::boostLevel);
            Var::timesUpgradedInLevel = std::min(5, Var::timesUpgradedInLevel + 1);
            break;
        case UpgradeType::Earnings: Var::Raise(Var::earningLevel); break;
        case UpgradeType::FuelCapacity:
        case UpgradeType::OfflineEarnings: break;  // these sell nothing more in this version
    }
    if (type != UpgradeType::OfflineEarnings && The::resources)
        Audio::PlayClip(The::resources->sounds.upgrade, 1.0f, false);
    refreshEveryButton();
    if (GuiControl* gui = The::gameUI.get(); gui && gui->primaryCurrencyText)
        gui->primaryCurrencyText->text =
            Math::GetNumberWithSuffix(Var::totalScore, 2, false, Var::suffixSize, false, RoundingType::Down);
    refreshEveryButton();
}

void UpgradeButton::StartPulsing() {
    if (type == UpgradeType::FlipBoost && anim_) anim_->Play("Normal", 0, 0.5f);
}
