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

// Plays one race in the real window under a virtual X server, with real pointer and key
// events: closes the day's missions that open the first launch, clicks play, holds Up until
// the missions or the result screen shows, presses OK and collect (both at the same spot
// low in the middle) until the menu comes back. The screens are told apart by the colour of
// their green buttons (play on the menu, OK on the missions, collect on the result).
constexpr const char* kDriver = R"SH(#!/bin/bash
set -u
BIN=$1; DATA=$2; OUT=$3
"$BIN" --data-dir "$DATA" --tutorial-done --seed 3 --report json >"$OUT" 2>"$OUT.log" &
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
xdotool mousemove --window "$WID" 270 120
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool keydown Up
waitfor 240 "missions or result screen" green $COLLECT
xdotool keyup Up
tomenu 30 "main menu after the reload"
sleep 0.5
echo ok
)SH";

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(WindowRace, APlayerPlaysARaceAndCollectsExactlyItsCoins) {
    for (const char* tool : {"xvfb-run", "xdotool", "import", "convert"}) {
        if (Have(tool)) continue;
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << tool << " is missing (it is in deps/debian-packages.txt)";
        GTEST_SKIP() << tool << " is missing";
    }
    testsupport::TempDataDir install;
    const std::string driver = install.file("drive.sh"), out = install.file("report.jsonl");
    std::ofstream(driver) << kDriver;
    std::string cmd = "xvfb-run -a -s \"-screen 0 1080x1920x24\" bash " + driver + " app/fliptide " + install.path() +
                      " " + out + " >" + install.file("driver.txt") + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream said(install.file("driver.txt"));
    std::string driverText((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rc, 0) << driverText;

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

}  // namespace
