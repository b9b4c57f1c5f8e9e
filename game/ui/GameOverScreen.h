#pragma once
#include "game/core/GameState.h"
#include "game/ui/MenuScreen.h"

// The end-of-race screen. Its counting, interstitial rule and coin collection come with the
// interface; opening it is what the race end needs now.
class GameOverScreen : public MenuScreen {
    ENG_COMPONENT(GameOverScreen)
public:
    GameOverType shownType = GameOverType::None;
    int timesShown = 0;

    void ShowGameOver(GameOverType type, bool /*showInt*/) {
        shownType = type;
        ++timesShown;
        MenuScreen::Open(this, true);
    }
};
