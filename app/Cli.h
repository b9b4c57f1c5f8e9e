#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/nubo/DateTime.h"

// What the player (or a test, or CI) asked for on the command line.
struct LaunchOptions {
    bool headless = false;
    long frames = -1;  // -1: run until quit (headless: until the race ends, or 600 frames)
    uint32_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    bool autopilot = false;
    std::optional<int> level;
    bool tutorialDone = false;
    bool noAds = false;
    std::string report;  // "" or "json"
    std::string screenshot;
    std::string screen;  // with --screenshot: the screen to picture (see ScreenNames)
    int races = 0;       // with --autopilot: races to play through the whole loop (0: one, no loop)
    float frameSeconds = 1.0f / 60.0f;
    bool frameStats = false;             // print what the race's frames cost when it ends
    int msaa = 4;                        // samples per pixel in the window and in pictures; 0 turns multisampling off
    std::optional<Nubo::DateTime> date;  // local date (and time) the game's clock starts at
    std::string record;                  // write the run's input and start to this file
    std::string replay;                  // play a recorded run back (seed, overrides and saves from it)
};

// The screens --screen can picture.
const std::vector<std::string>& ScreenNames();

// Parses argv. Returns -1 to go on, or an exit code (0 after --help, 2 for bad arguments,
// with one clear line on stderr).
int ParseCommandLine(int argc, char** argv, LaunchOptions& out);
