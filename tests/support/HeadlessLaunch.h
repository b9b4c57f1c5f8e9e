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

namespace testsupport {

// The options of `fliptide --headless --autopilot --seed S --report json --data-dir FOLDER`, with
// the statics reset as a fresh process starts with them (bot and boat statics live as long as
// the process).
inline LaunchOptions FreshHeadlessLaunch(const std::string& folder, uint32_t seed) {
    Var::ResetToInitialValues();
    BotBoat::started = false;
    Pawn::baseNormalSpeed = 6.0f;
    LaunchOptions o;
    o.headless = true;
    o.autopilot = true;
    o.seed = seed;
    o.seedGiven = true;
    o.report = "json";
    o.dataDir = folder;
    return o;
}

// Runs the game in this process as `fliptide` would; gives what it printed.
inline std::string RunCapturingOutput(const LaunchOptions& o, int& code) {
    testing::internal::CaptureStdout();
    code = RunGame(o);
    return testing::internal::GetCapturedStdout();
}

}  // namespace testsupport

// One headless launch with the autopilot playing `races` races (0: one race). Gives every JSON
// line it printed. With `date`, the game's clock starts on that day (--date).
inline std::vector<nlohmann::json> HeadlessLaunch(const std::string& folder, uint32_t seed, int races,
                                                  bool tutorialDone, int& code,
                                                  std::optional<Nubo::DateTime> date = std::nullopt) {
    LaunchOptions o = testsupport::FreshHeadlessLaunch(folder, seed);
    o.races = races;
    o.tutorialDone = tutorialDone;
    o.date = date;
    std::istringstream out(testsupport::RunCapturingOutput(o, code));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}
