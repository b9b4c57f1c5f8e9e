#include "game/core/Cheats.h"
