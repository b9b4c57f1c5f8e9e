#pragma once
#include <string>

// The screens that `--screen NAME` sets up for a screenshot, each from a real race that the
// autopilot drives: "ingame" is the race itself; "result-win", "result-lose" and
// "result-crash" end it early the way the race end does. The shop ones open the boat shop on the
// main menu (take the picture within the first 25 frames, before the autopilot starts the race):
// "shop" the grid, "shop-owned" with an owned card opened, "shop-locked" and "shop-video" the
// information page of a boat to buy and of one that a video unlocks. "missions" ends the race
// lost with a day's first set partly done: the easy card fills and pays, the hard one moves on.
inline constexpr const char* kStagedScreens[] = {"ingame",    "result-win", "result-lose", "result-crash",
                                                 "shop",      "shop-owned", "shop-locked", "shop-video",
                                                 "missions"};

// Called once per frame before the frame runs; `frame` counts from 0.
void StageScreen(const std::string& name, long frame);
