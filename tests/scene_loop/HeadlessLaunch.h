#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Runner.h"
#include "game/boats/BotBoat.h"
#include "game/progression/Var.h"

// One headless launch of the game as `fliptide` runs it, with the autopilot playing, in this
// process: the statics start as a fresh process has them. Gives every JSON line it printed.
// With `date`, the game's clock starts on that day (--date).
inline std::vector<nlohmann::json> HeadlessLaunch(const std::string& folder, uint32_t seed, int races,
                                                  bool tutorialDone, int& code,
                                                  std::optional<Nubo::DateTime> date = std::nullopt) {
    Var::ResetToInitialValues();
    BotBoat::started = false;
    Pawn::baseNormalSpeed = 6.0f;
    LaunchOptions o;
    o.headless = true;
    o.autopilot = true;
    o.races = races;
    o.seed = seed;
    o.seedGiven = true;
    o.tutorialDone = tutorialDone;
    o.report = "json";
    o.dataDir = folder;
    o.date = date;
    testing::internal::CaptureStdout();
    code = RunGame(o);
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}
