#include "game/platform/MobileUtility.h"
