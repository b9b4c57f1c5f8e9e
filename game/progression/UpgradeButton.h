#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace eng {
class Animator;
class Button;
class Text;
}  // namespace eng

enum class UpgradeType : int32_t { FlipBoost = 0, FuelCapacity = 1, Earnings = 2, OfflineEarnings = 3 };

// A button that sells the next level of one upgrade: shows the effect now as a percentage and
// the price of the next level, takes the coins, raises the level and saves.
class UpgradeButton : public eng::Component {
    ENG_COMPONENT(UpgradeButton)
public:
    UpgradeType type = UpgradeType::FlipBoost;
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::Text> priceText;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    int GetLevel() const;
    void Refresh();
    void BuyUpgrade();
    void AddUpgrade();
    void StartPulsing();

    double price() const { return price_; }
    // The effect of the level now, as a multiplier (1 = 100%).
    float EffectMultiplier() const;

private:
    eng::Ref<eng::Button> button_;
    eng::Ref<eng::Animator> anim_;
    double price_ = 0;
};
