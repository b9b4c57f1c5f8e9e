#pragma once

namespace eng {
class Engine;
}

namespace content {

// Registers "GameScene" (the one scene of the game) with the engine.
void RegisterGameScenes(eng::Engine& engine);

// Builds the scene: the game logic first, then every other component; objects are
// configured while inactive and switched on in that order, so Awake sees authored values.
void BuildGameScene(eng::Engine& engine);

}  // namespace content
