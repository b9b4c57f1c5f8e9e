/*
 * Turns argv into a LaunchOptions and an exit code. CLI11 writes values into the caller's struct
 * by reference, while the validators below judge the raw text; an empty string from a validator
 * means the text passes. Needs and conflicts that CLI11 is not told about are checked by hand
 * after the parse. Their order matters, because a staged screen switches the autopilot on before
 * the checks that ask for it. RunGame then works from the filled struct.
 */
#include "app/Cli.h"

#include "app/ScreenStage.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "game/progression/Var.h"

namespace {
// "must be a whole number, 0 or more" instead of CLI11's range text with a huge upper bound.
const CLI::Validator kNotNegative(
    [](std::string& v) -> std::string {
        // stoll throws invalid_argument when the text starts with no number and out_of_range when
        // the number does not fit a long long. Both derive from std::exception, so both end in the
        // same message.
        try {
            size_t used = 0;
            long long n = std::stoll(v, &used);
            // stoll stops at the first character it cannot use and still succeeds: 12x gives 12
            // with used 2 against a size of 3. Comparing the two turns such text down.
            if (used != v.size() || n < 0) return "must be a whole number, 0 or more";
        } catch (const std::exception&) {
            return "must be a whole number, 0 or more";
        }
        return "";
    },
    "N>=0");

// CLI11 takes an empty text as 0 for numbers and as a name for folders; here it is always a mistake.
const CLI::Validator kNotEmpty([](std::string& v) -> std::string { return v.empty() ? "must not be empty" : ""; },
                               "TEXT");

// Every range check passes "nan" (no comparison with it is true), and "inf" means nothing here either.
const CLI::Validator kFinite(
    [](std::string& v) -> std::string {
        try {
            size_t used = 0;
            double x = std::stod(v, &used);
            // stod reads nan and inf as numbers, so the length test alone lets them by. 0.5s fails
            // on length, with used 3 against a size of 4, and 1e999 overflows a double and throws.
            if (used != v.size() || !std::isfinite(x)) return "must be a finite number";
        } catch (const std::exception&) {
            return "must be a finite number";
        }
        return "";
    },
    "NUMBER");
}  // namespace

// A name listed here also needs a branch in NamedShot::Ready in Runner.cpp. Without one Ready
// keeps returning false, and the run ends with an error after 120 s of game time and no picture.
const std::vector<std::string>& ScreenNames() {
    // The result screens are staged from a real race (see ScreenStage.h).
    static const std::vector<std::string> names{
        "main_menu",   "in_race",      "dev_panel",   "ad_card",       "quit_dialog",   "result-win",
        "result-lose", "result-crash", "options",     "tutorial_hold", "tutorial_line", "tutorial_flip",
        "shop",        "shop-owned",   "shop-locked", "shop-video",    "missions",      "crash"};
    return names;
}

// Use `out` only after -1: a 2 can come from the checks at the end, when the parse has already
// filled it. Options not given keep the defaults of LaunchOptions.
int ParseCommandLine(int argc, char** argv, LaunchOptions& out) {
    CLI::App app{"Flip Tide: a boat-racing arcade game", "fliptide"};
    app.add_flag("--headless", out.headless, "Run without a window or sound (tests, benchmarks, replays)");
    // Refusing negative numbers keeps -1 free to mean that no count was given, which MainLoop
    // tests for.
    app.add_option("--frames", out.frames, "Number of frames to run, then exit")->check(kNotNegative);
    auto* seed =
        app.add_option("--seed", out.seed, "Seed of the random source (same seed, same race)")->check(kNotEmpty);
    app.add_option("--data-dir", out.dataDir, "Folder for saves and preferences (default: XDG data home)")
        ->check(kNotEmpty);
    app.add_flag("--autopilot", out.autopilot, "Let the autopilot play the race (with --headless)");
    // The checks run in the order they are added and stop at the first failure, so -1 gets the
    // plain message and only a level that is too high gets the range text.
    app.add_option("--level", out.level, "Start on this level for this launch")
        ->check(kNotNegative)
        ->check(CLI::Range(0, Var::maxStartingLevel));
    app.add_flag("--tutorial-done", out.tutorialDone, "Treat the tutorial as completed for this launch");
    app.add_option("--report", out.report, "Print a report line when the race ends")->check(CLI::IsMember({"json"}));
    app.add_flag("--no-ads", out.noAds, "Show no ads (the developer switch noAds)");
    app.add_option("--screenshot", out.screenshot, "Render --frames frames and write this PNG file");
    app.add_option("--screen", out.screen, "With --screenshot: picture this screen, --frames frames after it is shown")
        ->check(CLI::IsMember(ScreenNames()));
    app.add_option("--races", out.races,
                   "With --autopilot: play this many races in one run through the menus, result and reload")
        ->check(CLI::Range(1, 100000));
    app.add_option("--frame-time", out.frameSeconds, "Seconds of game time per headless frame")
        ->check(kFinite)
        ->check(CLI::Range(0.001f, 0.25f));
    app.add_flag("--frame-stats", out.frameStats,
                 "When the race ends, print its frames' draw calls, triangles, CPU and wall time per frame");
    app.add_option("--msaa", out.msaa, "Multisampling: 0 (off), 2 or 4 samples per pixel (default 4)")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string { return v == "0" || v == "2" || v == "4" ? "" : "must be 0, 2 or 4"; },
            "0|2|4"));
    // Held as text during the parse and turned into a DateTime afterwards; the validator parses
    // into a throwaway value just to accept or refuse it.
    std::string date;
    app.add_option("--date", date, "Local date the game's clock starts at: YYYY-MM-DD (noon) or YYYY-MM-DDTHH:MM:SS")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                Nubo::DateTime d;
                return Nubo::DateTime::TryParseLocal(v, d) ? "" : "must be a date YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS";
            },
            "DATE"));
    app.add_option("--record", out.record, "Record the run (input per frame, seed, start saves) to this file")
        ->check(kNotEmpty);
    // The options it excludes are looked up by name, and CLI11 throws for a name it does not know
    // yet, so --replay has to be added after them. --headless, --report, --data-dir, --msaa and
    // --frame-stats may still go with it.
    auto* replay = app.add_option("--replay", out.replay,
                                  "Play a recorded run back (with --headless --report json: its race line)")
                       ->check(kNotEmpty);
    // A replay's seed, level and saves are the record's; the run is driven by its input alone.
    for (const char* taken : {"--seed", "--level", "--tutorial-done", "--date", "--autopilot", "--record",
                              "--screenshot", "--screen", "--races", "--frame-time", "--no-ads", "--frames"})
        replay->excludes(taken);
    app.footer(
        "Exit codes: 0 done, 1 the run failed (race never ended, screenshot not written), 2 bad arguments\n"
        "or a record this build cannot replay, 3 another instance is using the data folder.");
    // Both help exceptions derive from ParseError, so they have to be caught before it; otherwise
    // --help would print an error and return 2.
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
    // 0 is a valid seed, so the value cannot tell whether one was given. Without this flag
    // ChooseSeed would replace --seed 0 with one from the clock.
    out.seedGiven = seed->count() > 0;
    if (!date.empty()) {
        Nubo::DateTime d;
        // YYYY-MM-DD is 10 characters long and gets noon added; the longer form goes in as it is.
        // The result is not tested because the validator has already accepted the text.
        Nubo::DateTime::TryParseLocal(date.size() == 10 ? date + "T12:00:00" : date, d);
        out.date = d;
    }
    if (!out.screen.empty() && out.screenshot.empty()) {
        std::fprintf(stderr, "fliptide: --screen needs --screenshot FILE (see --help)\n");
        return 2;
    }
    if (IsStagedScreen(out.screen)) {  // pictured from a race the autopilot drives
        // Set before the checks below, so that a staged screen combined with --races counts as
        // having the autopilot.
        out.autopilot = true;
        out.tutorialDone = true;
    }
    if (!out.record.empty() && !out.screenshot.empty()) {
        std::fprintf(stderr, "fliptide: --record records a race, not a screenshot (see --help)\n");
        return 2;
    }
    // The option's range starts at 1, so a value above 0 means that --races was given.
    if (out.races > 0 && !out.autopilot) {
        std::fprintf(stderr, "fliptide: --races needs --autopilot (see --help)\n");
        return 2;
    }
    // Headless, nothing but the autopilot can press play: the race would never start.
    if (out.headless && !out.report.empty() && !out.autopilot && out.screenshot.empty() && out.replay.empty()) {
        // Screenshots and replays do not get here: ChooseMode turns headless off for a screenshot,
        // and a replay takes its input from the record.
        std::fprintf(stderr, "fliptide: --report %s with --headless needs --autopilot: nothing else drives the race\n",
                     out.report.c_str());
        return 2;
    }
    return -1;
}
