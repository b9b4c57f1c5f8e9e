#pragma once
#include "content/Tuning.h"

namespace eng {
class Engine;
}
class ResourceManager;
class BotBoat;

namespace content {

// The computer racers' template (kept as the resource holder's `bot`): the same hull, body and
// collider as the player's boat, plus the floating place label with its two outline copies.
BotBoat* BuildBotTemplate(eng::Engine& e, const Tuning& tuning, ResourceManager* resources);

}  // namespace content
