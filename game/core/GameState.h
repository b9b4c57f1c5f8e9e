/*
 * Phases of a race and ways it can end, with fixed values.
 */
#pragma once
#include <cstdint>

enum class GameState : int32_t { MainMenu = 0, Gameplay = 1, GameOver = 2, GameOverCoinsCollected = 3 };

enum class GameOverType : int32_t { None = 0, Crash = 1, LoseRace = 2, WinRace = 3 };
