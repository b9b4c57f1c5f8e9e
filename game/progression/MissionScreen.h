#pragma once
#include "game/ui/MenuScreen.h"

// The missions screen. Mission sets and their rewards come with the missions; until then no
// mission is pending, so every race end goes straight to the game-over screen.
class MissionScreen : public MenuScreen {
    ENG_COMPONENT(MissionScreen)
public:
    virtual bool AllMissionsComplete() { return true; }
};
