/*
 * Registers the scene's catalogue in The for other code to reach.
 */
#include "game/core/ResourceManager.h"

#include "game/core/The.h"

void ResourceManager::Awake() { The::resources = this; }
