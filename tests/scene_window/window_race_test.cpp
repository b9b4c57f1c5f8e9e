#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/progression/SaveFileFormat.h"
#include "game/progression/Var.h"
#include "support/TempDataDir.h"

namespace {

// Starts the game in the real window under a virtual X server (with the arguments after the
// first three), closes the day's missions that open the first launch and clicks play, with
// real pointer events; the driver's own part goes on from the race's start. The screens are
// told apart by the colour of their green buttons (play on the menu, OK on the missions,
// collect on the result).
constexpr const char* kStartRace = R"SH(#!/bin/bash
set -u
BIN=$1; DATA=$2; OUT=$3; shift 3
"$BIN" --data-dir "$DATA" "$@" >"$OUT" 2>"$OUT.log" &
PID=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null' EXIT
fail() { echo "window test: $*" >&2; exit 1; }
WID=""
for i in $(seq 1 200); do
  WID=$(xdotool search --name "Flip Tide" 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  kill -0 $PID 2>/dev/null || fail "the game ended before its window opened"
  sleep 0.1
done
[ -n "$WID" ] || fail "no window"
green() {  # is the window's pixel at x y the green of a button?
  timeout 10 import -window "$WID" "$DATA/shot.png" 2>/dev/null || return 1
  local rgb
  rgb=$(timeout 10 convert "$DATA/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null) || return 1
  set -- $rgb
  [ "$2" -gt 140 ] && [ "$1" -lt 150 ] && [ "$3" -lt 150 ] && [ $(( $2 - $1 )) -gt 50 ]
}
waitfor() {  # waitfor SECONDS WHAT test...
  local deadline=$(( $(date +%s) + $1 )); local what=$2; shift 2
  until "$@"; do
    kill -0 $PID 2>/dev/null || fail "the game ended while waiting for $what"
    [ $(date +%s) -lt $deadline ] || { cp "$DATA/shot.png" "$OUT.last.png" 2>/dev/null; fail "no $what"; }
    sleep 0.25
  done
}
notgreen() { ! green "$@"; }
PLAY="130 695"; COLLECT="140 870"
menuornext() { green $PLAY || green $COLLECT; }
# OK on the missions screen and collect on the result, pressed until the menu shows.
tomenu() {
  for n in 1 2 3 4 5 6; do
    waitfor $1 "$2" menuornext
    green $PLAY && return 0
    sleep 1
    xdotool mousemove --window "$WID" 270 870 click 1
    sleep 1
  done
  fail "no $2 after six presses"
}
tomenu 60 "main menu"
sleep 0.5
xdotool mousemove --window "$WID" 270 695 click 1
waitfor 20 "race start" notgreen $PLAY
)SH";

// Holds Up until the missions or the result screen shows, presses OK and collect (both at the
// same spot low in the middle) until the menu comes back.
constexpr const char* kHoldUpToTheMenu = R"SH(
xdotool mousemove --window "$WID" 270 120
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool keydown Up
waitfor 240 "missions or result screen" green $COLLECT
xdotool keyup Up
tomenu 30 "main menu after the reload"
sleep 0.5
echo ok
)SH";

// Holds the pointer down (the throttle) and drags it hard to the right, so that the boat runs
// onto the shore within seconds, until the race's report line is out; then ends the game the
// way a closed window does (SDL turns SIGTERM into a quit), which finishes its record. Its exit
// code is not asked for: the sanitizer build counts the system libraries' leftovers (D-Bus, the
// GL driver) at a windowed exit; a record cut short is refused by the replay anyway.
constexpr const char* kSteerAshore = R"SH(
xdotool mousemove --window "$WID" 270 500 mousedown 1
sleep 1
for x in 290 320 360 400 450 500 530; do xdotool mousemove --window "$WID" $x 500; sleep 0.1; done
hasline() { grep -q race_end "$OUT"; }
waitfor 120 "race end line" hasline
xdotool mouseup 1
kill -TERM $PID
wait $PID
trap - EXIT
echo ok
)SH";

// Runs the start of a race and then `rest` under a virtual X server; the driver's exit code.
int DriveWindow(const testsupport::TempDataDir& install, const char* rest, const std::string& out,
                const std::string& gameArgs, std::string& said) {
    const std::string driver = install.file("drive.sh");
    std::ofstream(driver) << kStartRace << rest;
    std::string cmd = "xvfb-run -a -s \"-screen 0 1080x1920x24\" bash " + driver + " app/fliptide " + install.path() +
                      " " + out + " " + gameArgs + " >" + install.file("driver.txt") + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(install.file("driver.txt"));
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return rc;
}

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class WindowRace : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "import", "convert"}) {
            if (Have(tool)) continue;
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << tool << " is missing (it is in deps/debian-packages.txt)";
            GTEST_SKIP() << tool << " is missing";
        }
    }
};

TEST_F(WindowRace, APlayerPlaysARaceAndCollectsExactlyItsCoins) {
    testsupport::TempDataDir install;
    const std::string out = install.file("report.jsonl");
    std::string driverText;
    ASSERT_EQ(DriveWindow(install, kHoldUpToTheMenu, out, "--tutorial-done --seed 3 --report json", driverText), 0)
        << driverText;

    std::ifstream report(out);
    std::string line;
    ASSERT_TRUE(std::getline(report, line)) << "one report line for the race";
    nlohmann::json race = nlohmann::json::parse(line);
    double coins = race["coins_in_run"].get<double>();

    double before = 0;
    {
        testsupport::TempDataDir fresh;  // what a fresh install starts with
        Var::ResetToInitialValues();
        Var::LoadData();
        before = Var::totalScore;
    }
    // The rewards of the missions the race completed, paid on the missions screen.
    double rewards = 0;
    {
        std::ifstream in(install.file("MissionData.dat"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<CurrentMissions> missions = SaveFileFormat::ReadCurrentMissions(bytes);
        ASSERT_TRUE(missions) << "the day's missions are saved";
        for (const auto& m : missions->missions)
            if (m.complete) rewards += m.reward;
    }
    Var::ResetToInitialValues();
    Var::LoadData();
    EXPECT_EQ(Var::totalScore, before + coins + rewards) << line;
}

// A race played in the window with --record replays headless to the line the window printed:
// the frames' real time steps, the window's size, the chosen seed and the saves it began with
// are all in the record.
TEST_F(WindowRace, ARecordedRaceReplaysHeadlessToTheLineTheWindowPrinted) {
    testsupport::TempDataDir install, scratch;
    const std::string out = install.file("report.jsonl"), rec = scratch.file("window.rec");
    std::string driverText;
    ASSERT_EQ(
        DriveWindow(install, kSteerAshore, out, "--tutorial-done --level 0 --report json --record " + rec, driverText),
        0)
        << driverText;
    std::ifstream report(out);
    std::string windowLine;
    ASSERT_TRUE(std::getline(report, windowLine)) << "the window's report line";
    ASSERT_NE(windowLine.find("\"race_end\""), std::string::npos) << windowLine;

    const std::string replayOut = scratch.file("replay.jsonl");
    int rc = std::system(("app/fliptide --replay " + rec + " --headless --report json >" + replayOut + " 2>" +
                          scratch.file("replay.log"))
                             .c_str());
    ASSERT_EQ(rc, 0);
    std::ifstream replayed(replayOut);
    std::string replayLine;
    ASSERT_TRUE(std::getline(replayed, replayLine));
    EXPECT_EQ(replayLine, windowLine);
}

}  // namespace
