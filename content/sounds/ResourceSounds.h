#pragma once
#include "content/sounds/SoundBank.h"
#include "game/core/ResourceManager.h"

namespace content {

// Puts the synthesised sounds into the resource holder's catalogue. Groups that the game
// indexes itself (flips, boosts, impacts by strength) keep their order; the crash group picks
// a variant at random on every play.
void FillResourceSounds(const GameSounds& sounds, ResourceManager::Sounds& out);

}  // namespace content
