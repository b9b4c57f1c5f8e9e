#pragma once
#include "game/ui/MenuScreen.h"

// The missions screen. Mission sets and their rewards come with the missions; until then no
// mission is pending, so every race end goes straight to the game-over screen.
class MissionScreen : public MenuScreen {
    ENG_COMPONENT(MissionScreen)
public:
    bool needsBack = false;  // opened from the main menu: shows its back button

    bool allComplete = true;  // until the mission sets exist

    virtual bool AllMissionsComplete() { return allComplete; }
    void CheckNewMissions(bool /*checkDate*/) {}
};
