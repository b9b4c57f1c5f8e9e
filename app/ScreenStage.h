#pragma once
#include <string>

// The screens that `--screen NAME` pictures from a real race that the autopilot drives and that
// is then ended early the way the race end does: "result-win", "result-lose" and "result-crash";
// "missions" ends it lost with a day's first set partly done (the easy card fills and pays, the
// hard one moves on).
// "crash" wrecks the boat for real and is pictured from the wreck on.
bool IsStagedScreen(const std::string& name);

// Ends the running race as `name` says (with some coins earned, so the count has work to do).
void EndRaceForScreen(const std::string& name);

// The boat shop pictures, opened on the main menu: "shop" the grid, "shop-owned" with an owned
// card opened, "shop-locked" and "shop-video" the information page of a boat to buy and of one
// that a video unlocks.
bool IsShopScreen(const std::string& name);

// Gives the player coins and two boats, opens the shop and the card `name` asks for.
void StageShop(const std::string& name);
