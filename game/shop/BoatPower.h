#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

// A boat's special power as a record with its description; no boat carries one yet and no rule
// applies them.
struct BoatPower {
    enum class Type : int32_t {
        None = 0,
        Coins = 1,
        SpinSpeed = 2,
        Boost = 3,
        CoinMagnet = 4,
        Unsinkable = 5,
        HeadStart = 6
    };
    enum class ValueModifier : int32_t { Multiply = 0, Add = 1, Divide = 2, Set = 3 };

    std::string Name;
    Type type = Type::None;
    ValueModifier valueModifier = ValueModifier::Multiply;
    float value = 1.0f;

    std::string GetDescription() const;
    float ModifyValue(float val) const;
};

// A label and an icon that describe one power.
class PowerDescription : public eng::Component {
    ENG_COMPONENT(PowerDescription)
public:
    eng::Ref<eng::Text> descriptionText;
    eng::Ref<eng::Image> icon;
    std::shared_ptr<BoatPower> power;

    void SetPower(std::shared_ptr<BoatPower> newPower);
    void Refresh();
};
