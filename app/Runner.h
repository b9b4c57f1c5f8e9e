#pragma once
#include "app/Cli.h"

// Sets up the engine with real or null backends, loads "GameScene" and runs the main loop.
// With `exitWhenDone` a headless run ends the process itself once the loop is over: every save
// is written by then, and tearing the scene down would only cost time.
int RunGame(const LaunchOptions& options, bool exitWhenDone = false);

// Exit code of a launch that found another instance using its data folder.
inline constexpr int kExitDataFolderInUse = 3;
