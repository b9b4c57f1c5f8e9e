#pragma once
#include <vector>

#include "game/boats/CurrencyType.h"
#include "game/ui/MenuScreen.h"

// The in-race display. Its labels, pop-ups and animations come with the interface; for now it
// records what the race asked it to show.
class InGameScreen : public MenuScreen {
    ENG_COMPONENT(InGameScreen)
public:
    enum class ActionMessageType : int32_t { Landing = 0, LandingPerfect = 1, FlipCount = 2 };

    struct Shown {
        ActionMessageType message;
        int value;
    };
    std::vector<Shown> actionMessages;
    std::vector<double> currencyAddEffects;

    void ShowActionMessage(ActionMessageType message, int value = 0) { actionMessages.push_back({message, value}); }
    void CreateCurrencyAddEffect(double value, CurrencyType /*currencyType*/) { currencyAddEffects.push_back(value); }
};
