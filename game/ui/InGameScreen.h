#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "game/boats/CurrencyType.h"
#include "game/boats/PlayerControl.h"
#include "game/core/The.h"
#include "game/ui/GuiControl.h"
#include "game/ui/MenuScreen.h"

// The in-race display. Its labels, pop-ups and animations come with the interface; for now it
// records what the race asked it to show and keeps the place label.
class InGameScreen : public MenuScreen {
    ENG_COMPONENT(InGameScreen)
public:
    enum class ActionMessageType : int32_t { Landing = 0, LandingPerfect = 1, FlipCount = 2 };

    eng::Ref<eng::Text> boostText;
    eng::Ref<eng::Text> racePositionText;
    eng::Ref<eng::Animator> racePositionTextAnimator;
    eng::Ref<eng::Text> bossRaceText;

    struct Shown {
        ActionMessageType message;
        int value;
    };
    std::vector<Shown> actionMessages;
    std::vector<double> currencyAddEffects;

    void FindComponents() override {
        MenuScreen::FindComponents();
        if (racePositionText) racePositionTextAnimator = racePositionText->GetComponent<eng::Animator>();
    }
    void UpdatePositionText() {
        GuiControl* ui = The::gameUI.get();
        PlayerControl* player = The::player.get();
        if (!ui || !player || !racePositionText) return;
        auto it = ui->placeTexts.find(player->racePosition);
        if (it != ui->placeTexts.end()) racePositionText->text = it->second;
        if (racePositionTextAnimator) racePositionTextAnimator->SetTrigger("Flash");
    }
    void ShowActionMessage(ActionMessageType message, int value = 0) { actionMessages.push_back({message, value}); }
    void CreateCurrencyAddEffect(double value, CurrencyType /*currencyType*/) { currencyAddEffects.push_back(value); }
};
