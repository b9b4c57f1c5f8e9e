#pragma once
#include <string>

#include "engine/sequence/Routine.h"
#include "game/boats/CurrencyType.h"
#include "game/ui/MenuScreen.h"

namespace eng {
class Animator;
class Text;
}  // namespace eng
class CoinAddEffect;

// The in-race display: the player's place with a flash when it changes, the boost messages
// after landings and the +N coin pop-ups over the boat. The boat logic drives it.
class InGameScreen : public MenuScreen {
    ENG_COMPONENT(InGameScreen)
public:
    enum class ActionMessageType : int32_t { Landing = 0, LandingPerfect = 1, FlipCount = 2 };

    eng::Ref<CoinAddEffect> coinAddEffect;  // template, kept hidden
    eng::Ref<CoinAddEffect> currentCoinAddEffect;
    eng::Ref<eng::Text> boostText;
    eng::Ref<eng::Animator> boostTextAnimator;
    eng::Ref<eng::Text> racePositionText;
    eng::Ref<eng::Animator> racePositionTextAnimator;
    eng::Ref<eng::Text> bossRaceText;

    void Awake() override;

    void UpdatePositionText();
    void ShowActionMessage(ActionMessageType message, int value = 0);
    void ShowBoostMessage(const std::string& txt);
    void CreateCurrencyAddEffect(double value, CurrencyType currencyType);

private:
    eng::Routine BoostMessage(std::string txt);
    eng::RoutineHandle boostMessage_;
};
