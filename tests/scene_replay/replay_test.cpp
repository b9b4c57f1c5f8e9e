/*
 * Checks that a recorded race can be played back to the same result, and that a record which does
 * not fit is refused with a clear message. The first tests feed a small hand-written record to the
 * reader in this process. The later ones launch the game binary through the shell, keep its output
 * in a scratch folder and compare exit codes and report lines. Saves live in a separate data
 * folder, which carries progress from one launch to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Replay.h"
#include "support/TempDataDir.h"

namespace {

// A file that cannot be opened reads as an empty string, which callers see as no output.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Empty lines are dropped, so the size of the result counts only lines that say something.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// One launch of the game binary; its exit code, stdout and stderr.
struct Launched {
    int code = -1;
    std::string out, err;
};
// The binary is found relative to the working directory, so the tests must run from the folder
// that holds app/. The call blocks until the game has ended. Both output files are overwritten by
// the next launch with the same scratch folder, which is why they are read into the result here.
Launched Launch(const testsupport::TempDataDir& scratch, const std::string& args) {
    const std::string out = scratch.file("stdout.txt"), err = scratch.file("stderr.txt");
    int rc = std::system(("app/fliptide " + args + " >" + out + " 2>" + err).c_str());
    Launched r;
    // system() returns a wait status, not an exit code; the code can only be taken from it when
    // the process exited normally.
    r.code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
}

// An empty result means that no race was reported, and callers test for exactly that.
std::string RaceLine(const Launched& r) {
    for (const std::string& line : Lines(r.out))
        if (line.find("\"race_end\"") != std::string::npos) return line;
    return "";
}

// Serves both as the content line of the record and as the version passed to the reader, so the
// two agree unless a case changes the record.
const char* kContent = "00112233aabbccdd";

// Builds a small complete record with no frames, whose one save is the 3 bytes "abc", and swaps
// one piece of its text on request.
std::string Header(const std::string& replace = "", const std::string& with = "") {
    std::string h =
        std::string("fliptide-record 1\ncontent ") + kContent +
        "\nseed 77\nlevel 4\ntutorial-done 1\nno-ads 0\ndate 638000000000000000 2\nscreen 540 960\nads desktop\n"
        "file saveData.bin 3\nabc\nframes\nend 0\n";
    // The text to replace must occur in the header: otherwise find gives npos and replace throws.
    // Only its first occurrence is changed.
    if (!replace.empty()) h.replace(h.find(replace), replace.size(), with);
    return h;
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Replay, ARecordSetsTheLaunchItWasMadeWith) {
    ReplaySession session;
    LaunchOptions o;
    // A different seed is set beforehand to show that the one in the record, 77, wins.
    o.seed = 5;
    std::string error;
    ASSERT_TRUE(ReadReplay(Bytes(Header()), kContent, session, o, error)) << error;
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 77u);
    ASSERT_TRUE(o.level.has_value());
    EXPECT_EQ(*o.level, 4);
    EXPECT_TRUE(o.tutorialDone);
    ASSERT_TRUE(o.date.has_value());
    EXPECT_EQ(o.date->ticks, 638000000000000000);
    EXPECT_EQ(session.screenWidth, 540);
    EXPECT_EQ(session.screenHeight, 960);
    EXPECT_EQ(session.ads, AdsBridgeKind::Desktop);

    LaunchOptions fromSave;
    // Set beforehand so that the record has something to clear: "level none" has to empty the
    // option, not leave the 9 in it.
    fromSave.level = 9;
    ASSERT_TRUE(ReadReplay(Bytes(Header("level 4", "level none")), kContent, session, fromSave, error)) << error;
    EXPECT_FALSE(fromSave.level.has_value()) << "the level then comes from the recorded save";
}

TEST(Replay, ARecordThatDoesNotFitThisBuildIsRefused) {
    struct Case {
        std::string bytes;
        const char* says;
    };
    // Each case spoils one thing in a good record and names a fragment of the error it must give.
    // The seed is tried on both sides of its range: -1 is below zero, and 99999999999 is more than
    // 32 bits can hold.
    const std::vector<Case> cases = {
        {Header(std::string("content ") + kContent, "content ffffffffffffffff"), "other game content"},
        {Header(std::string("content ") + kContent + "\n", ""), "no content version"},
        {Header("seed 77", "seed -1"), "seed"},
        {Header("seed 77", "seed 99999999999"), "seed"},
        {Header("level 4", "level x"), "level"},
        {Header("tutorial-done 1", "tutorial-done yes"), "switches"},
        {Header("date 638000000000000000 2", "date 638000000000000000 7"), "date"},
        {Header("date 638000000000000000 2", "date -5 2"), "date"},
        {Header("screen 540 960", "screen 0 960"), "screen"},
        {Header("ads desktop", "ads phone"), "ads"},
        {Header("file saveData.bin", "file notes.txt"), "no save of the game"},
        {Header("fliptide-record 1", "fliptide-record 0"), "version"},
    };
    for (const Case& c : cases) {
        ReplaySession session;
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(ReadReplay(Bytes(c.bytes), kContent, session, o, error)) << c.bytes;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(Replay, SavesAreRestoredOnlyIntoAFolderWithoutAny) {
    ReplaySession session;
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(ReadReplay(Bytes(Header()), kContent, session, o, error)) << error;
    testsupport::TempDataDir empty;
    ASSERT_TRUE(RestoreDataFiles(session, empty.path(), error)) << error;
    EXPECT_EQ(ReadText(empty.file("saveData.bin")), "abc");

    testsupport::TempDataDir played;
    // The record holds no prefs.json, so nothing would be overwritten, yet its presence alone has
    // to stop the restore before the first file is written.
    WriteText(played.file("prefs.json"), "{\"mine\":1}");
    EXPECT_FALSE(RestoreDataFiles(session, played.path(), error));
    EXPECT_NE(error.find("prefs.json"), std::string::npos) << error;
    EXPECT_EQ(ReadText(played.file("prefs.json")), "{\"mine\":1}") << "the player's file is left as it was";
    EXPECT_FALSE(std::filesystem::exists(played.file("saveData.bin")));
}

// A second launch on a played data folder is recorded; its replay starts from the saves the
// first launch left (the tutorial done), not from a fresh install, and ends in the same race.
TEST(Replay, ARecordedRacePlaysBackToTheSameLineFromItsSaves) {
    testsupport::TempDataDir install, scratch;
    const std::string rec = scratch.file("race.rec");
    // The first launch starts on an empty data folder, so it plays the tutorial and leaves a save
    // that has it done.
    Launched tutorial =
        Launch(scratch, "--headless --autopilot --seed 2 --data-dir " + install.path() + " --report json");
    ASSERT_EQ(tutorial.code, 0) << tutorial.err;
    ASSERT_NE(RaceLine(tutorial).find("\"tutorial\":true"), std::string::npos) << tutorial.out;

    Launched recorded = Launch(
        scratch, "--headless --autopilot --seed 4 --data-dir " + install.path() + " --report json --record " + rec);
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    const std::string line = RaceLine(recorded);
    ASSERT_NE(line, "") << recorded.out;
    // No tutorial this time, which shows that the recorded launch really began from the saves of
    // the first one.
    EXPECT_EQ(line.find("\"tutorial\":true"), std::string::npos) << line;

    // No seed, autopilot or data folder is given: the record has to supply all that decides the
    // race.
    Launched replayed = Launch(scratch, "--replay " + rec + " --headless --report json");
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(RaceLine(replayed), line);
    EXPECT_EQ(Lines(replayed.out).size(), 1u) << replayed.out;

    // Into a folder of its own, it leaves the player's saves alone.
    Launched intoPlayed = Launch(scratch, "--replay " + rec + " --headless --report json --data-dir " + install.path());
    // The folder already holds saves, so the replay is refused with exit code 2 and no race is
    // run.
    EXPECT_EQ(intoPlayed.code, 2);
    EXPECT_EQ(RaceLine(intoPlayed), "");
}

TEST(Replay, AFileThisBuildCannotReplaySaysSoInOneLine) {
    testsupport::TempDataDir install, scratch;
    const std::string rec = scratch.file("race.rec");
    Launched recorded =
        Launch(scratch, "--headless --autopilot --seed 1 --level 0 --tutorial-done --frames 120 --data-dir " +
                            install.path() + " --record " + rec);
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    const std::string good = ReadText(rec);
    // Makes sure the recording has real content, so that cutting it in half below gives a
    // truncated file and not a nearly empty one.
    ASSERT_GT(good.size(), 1000u);
    std::string otherContent = good;
    // Skips the 8 characters of "content " and overwrites the first 4 of the value, which keeps
    // the length and the rest of the file intact.
    otherContent.replace(otherContent.find("content ") + 8, 4, "zzzz");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The version case keeps everything from the first line break on, so only the opening line
    // differs from the good record.
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"other_version", "fliptide-record 9" + good.substr(good.find('\n'))},
        {"other_content", otherContent},
        {"garbage", std::string(3000, '\x7f')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.file(std::string(c.name) + ".rec");
        WriteText(path, c.bytes);
        Launched r = Launch(scratch, "--replay " + path + " --headless --report json");
        EXPECT_EQ(r.code, 2) << c.name << ": " << r.err;
        const std::vector<std::string> said = Lines(r.err);
        // Exactly one line on the error stream, even for 3000 bytes of garbage, and nothing on the
        // output stream.
        ASSERT_EQ(said.size(), 1u) << c.name << ": " << r.err;
        EXPECT_NE(said[0].find("cannot replay " + path), std::string::npos) << said[0];
        EXPECT_EQ(r.out, "") << c.name;
    }
    // This file was never written, and a missing record ends with the same exit code as a bad one.
    Launched missing = Launch(scratch, "--replay " + scratch.file("none.rec") + " --headless --report json");
    EXPECT_EQ(missing.code, 2) << missing.err;
}

}  // namespace
