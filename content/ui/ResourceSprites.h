#pragma once
#include "game/core/ResourceManager.h"

namespace content {

// The shared interface pictures and the boat powers' icons of the resource holder, all drawn
// by code. Powers are listed in the order of their type values (coins first).
void FillResourceSprites(ResourceManager& resources);

}  // namespace content
