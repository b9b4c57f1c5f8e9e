/*
 * Turns a boat's power into a label, a modified number and an icon. SetPower stores the record and
 * redraws at once through Refresh, which finds the icon by comparing the numeric power type with
 * the resource list.
 */
#include "game/shop/BoatPower.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"

std::string BoatPower::GetDescription() const {
    switch (type) {
        case Type::Coins: return "Coins";
        case Type::SpinSpeed: return "SpinSpeed";
        case Type::Boost: return "Mega Flip Boost";
        case Type::CoinMagnet: return "Coin Magnet";
        case Type::Unsinkable: return "Does Not Sink";
        case Type::HeadStart: return "Head Start";
        default: return "";
    }
}

// With value 2 and val 10, Multiply gives 20, Add 12, Divide 5 and Set 2.
float BoatPower::ModifyValue(float val) const {
    switch (valueModifier) {
        case ValueModifier::Multiply: return value * val;
        case ValueModifier::Add: return value + val;
        case ValueModifier::Divide: return val / value;
        case ValueModifier::Set: return value;
    }
    return val;
}

void PowerDescription::SetPower(std::shared_ptr<BoatPower> newPower) {
    power = std::move(newPower);
    Refresh();
}

void PowerDescription::Refresh() {
    if (!power) return;
    if (descriptionText) descriptionText->text = power->GetDescription();
    if (!icon || !The::resources) return;
    // The first match wins; without one the icon keeps its previous sprite.
    for (const auto& details : The::resources->powers)
        if (details.powerType == static_cast<int32_t>(power->type)) {
            icon->sprite = details.icon;
            return;
        }
}
