#pragma once
#include "app/Cli.h"

// Sets up the engine with real or null backends, loads "GameScene" and runs the main loop.
int RunGame(const LaunchOptions& options);
