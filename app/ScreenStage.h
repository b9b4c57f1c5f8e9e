#pragma once
#include <string>

// The screens that `--screen NAME` sets up for a screenshot, each from a real race that the
// autopilot drives: "ingame" is the race itself; "result-win", "result-lose" and
// "result-crash" end it early the way the race end does.
inline constexpr const char* kStagedScreens[] = {"ingame", "result-win", "result-lose", "result-crash"};

// Called once per frame before the frame runs; `frame` counts from 0.
void StageScreen(const std::string& name, long frame);
