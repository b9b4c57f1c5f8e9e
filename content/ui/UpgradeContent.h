#pragma once
#include <cstdint>

namespace eng {
class Transform;
}
class UpgradeButton;
enum class UpgradeType : int32_t;

namespace content {

// One upgrade button: icon, caption, the effect in percent and the price with a coin; its
// animator has the trigger "Normal", the bool "Disabled", the float "PulsingAmount" and the
// state "Normal".
UpgradeButton* BuildUpgradeButton(eng::Transform* parent, UpgradeType type, float x, float y);
// The boost and earnings buttons side by side, centred at height `y` of `parent`.
void BuildUpgradeButtons(eng::Transform* parent, float y);

}  // namespace content
