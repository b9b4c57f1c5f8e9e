#pragma once
#include "app/Cli.h"

// Sets up the engine with real or null backends, loads "GameScene" and runs the main loop.
int RunGame(const LaunchOptions& options);

// Exit code of a launch that found another instance using its data folder.
inline constexpr int kExitDataFolderInUse = 3;
