#include "game/progression/Challenges.h"

#include "game/core/The.h"

void Challenges::Awake() { The::challanges = this; }
