#pragma once
#include <string>

// The result screens that `--screen NAME` pictures, each from a real race that the autopilot
// drives and that is then ended early the way the race end does: "result-win", "result-lose"
// and "result-crash"; "crash" wrecks the boat for real and is pictured from the wreck on.
bool IsStagedScreen(const std::string& name);

// Ends the running race as `name` says (with some coins earned, so the count has work to do).
void EndRaceForScreen(const std::string& name);
