#include "app/Cli.h"

#include "app/ScreenStage.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
// "must be a whole number, 0 or more" instead of CLI11's range text with a huge upper bound.
const CLI::Validator kNotNegative(
    [](std::string& v) -> std::string {
        try {
            size_t used = 0;
            long long n = std::stoll(v, &used);
            if (used != v.size() || n < 0) return "must be a whole number, 0 or more";
        } catch (const std::exception&) {
            return "must be a whole number, 0 or more";
        }
        return "";
    },
    "N>=0");
}  // namespace

const std::vector<std::string>& ScreenNames() {
    // The result screens are staged from a real race (see ScreenStage.h).
    static const std::vector<std::string> names{"main_menu",  "in_race",     "dev_panel",
                                                "result-win", "result-lose", "result-crash", "crash"};
    return names;
}

int ParseCommandLine(int argc, char** argv, LaunchOptions& out) {
    CLI::App app{"Flip Tide: a boat-racing arcade game", "fliptide"};
    app.add_flag("--headless", out.headless, "Run without a window or sound (tests, benchmarks, replays)");
    app.add_option("--frames", out.frames, "Number of frames to run, then exit")->check(kNotNegative);
    auto* seed = app.add_option("--seed", out.seed, "Seed of the random source (same seed, same race)");
    app.add_option("--data-dir", out.dataDir, "Folder for saves and preferences (default: XDG data home)");
    app.add_flag("--autopilot", out.autopilot, "Let the autopilot play the race (with --headless)");
    app.add_option("--level", out.level, "Start on this level for this launch")->check(kNotNegative);
    app.add_flag("--tutorial-done", out.tutorialDone, "Treat the tutorial as completed for this launch");
    app.add_option("--report", out.report, "Print a report line when the race ends")->check(CLI::IsMember({"json"}));
    app.add_flag("--no-ads", out.noAds, "Show no ads (the developer switch noAds)");
    app.add_option("--screenshot", out.screenshot, "Render --frames frames and write this PNG file");
    app.add_option("--screen", out.screen,
                   "With --screenshot: picture this screen, --frames frames after it is shown")
        ->check(CLI::IsMember(ScreenNames()));
    app.add_option("--races", out.races,
                   "With --autopilot: play this many races in one run through the menus, result and reload")
        ->check(CLI::Range(1, 100000));
    app.add_option("--frame-time", out.frameSeconds, "Seconds of game time per headless frame")
        ->check(CLI::Range(0.001f, 0.25f));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "fliptide: %s (see --help)\n", e.what());
        return 2;
    }
    out.seedGiven = seed->count() > 0;
    if (!out.screen.empty() && out.screenshot.empty()) {
        std::fprintf(stderr, "fliptide: --screen needs --screenshot FILE (see --help)\n");
        return 2;
    }
    if (IsStagedScreen(out.screen)) {  // pictured from a race the autopilot drives
        out.autopilot = true;
        out.tutorialDone = true;
    }
    if (out.races > 0 && !out.autopilot) {
        std::fprintf(stderr, "fliptide: --races needs --autopilot (see --help)\n");
        return 2;
    }
    return -1;
}
