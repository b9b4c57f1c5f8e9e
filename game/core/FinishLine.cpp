/*
 * Publishes its z as the finish position at start, then ends the race through GameLogic the first
 * time the player is beyond it during Gameplay. A player in place 1 wins; every other case counts
 * as lost.
 */
#include "game/core/FinishLine.h"

#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/world/World.h"

void FinishLine::Awake() { The::finishline = this; }

void FinishLine::Start() {
    if (World* world = The::world.get()) world->finishPosition = transform()->position().z;
}

void FinishLine::LateUpdate() {
    if (passed) return;
    GameLogic* logic = The::gameLogic.get();
    PlayerControl* player = The::player.get();
    if (!logic || !player || logic->gameState != GameState::Gameplay) return;
    if (player->transform()->position().z > transform()->position().z) Pass();
}

void FinishLine::Pass() {
    if (passed) return;
    // Set before the lookup of the game logic, so even a pass that finds none is used up.
    passed = true;
    GameLogic* logic = The::gameLogic.get();
    if (!logic) return;
    PlayerControl* player = The::player.get();
    logic->GameOver(player && player->racePosition == 1 ? GameOverType::WinRace : GameOverType::LoseRace, 1.25f);
}
