#pragma once
#include "game/core/ResourceManager.h"

namespace eng {
class Engine;
}
class GameEffect;

namespace content {

// The celebration bursts shown in front of the race camera.
struct CelebrationEffects {
    GameEffect* finishline = nullptr;
    GameEffect* levelUp = nullptr;
    GameEffect* challengeComplete = nullptr;
};

// Builds the shared effect templates (bow wave, splashes, smoke, explosions) into `out` and
// returns the camera's celebrations.
CelebrationEffects BuildEffects(eng::Engine& e, ResourceManager::Effects& out);

}  // namespace content
