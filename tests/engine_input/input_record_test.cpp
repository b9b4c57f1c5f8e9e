/*
 * Writes a record of player input to disk, reads the bytes back and parses them. WriteSample takes
 * the writer through Open, Frame and Close and returns a three-frame record; one test expects
 * equal values from the parse, another damages the bytes and expects a fitting message. The
 * remaining tests cover a writer that cannot write, and a recorder whose polled frame is handed to
 * a replay source. That last test changes the global Screen size and leaves it at 1080x1920.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/InputRecord.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"

namespace {

using eng::InputFrame;
using eng::InputRecord;
using eng::KeyCode;

// Files are kept apart by name alone, so tests that may run at the same time need different names.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("fliptide-record-test-" + name)).string();
}

std::vector<unsigned char> ReadAll(const std::string& path) {
    // Binary mode and stream-buffer iterators keep zero bytes, newlines and spaces as they are. A
    // file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A frame with something in every field, touches and odd floats included.
InputFrame BusyFrame() {
    InputFrame f;
    f.keys[static_cast<size_t>(KeyCode::UpArrow)] = true;
    f.keys[static_cast<size_t>(KeyCode::JoystickButton3)] = true;
    f.mouse = {true, false, true};
    // Negative zero equals plain zero under ==, which is why ExpectSameFrame also compares the
    // sign bit.
    f.pointer = eng::Vector2(270.25f, -0.0f);
    f.horizontal = -1.0f;
    f.vertical = 1e-30f;
    f.screenWidth = 540;
    f.screenHeight = 960;
    eng::Touch a;
    a.fingerId = 0;
    a.position = eng::Vector2(1.0f / 3.0f, 959.5f);
    a.deltaPosition = eng::Vector2(-2.5f, 0.1f);
    a.phase = eng::TouchPhase::Moved;
    eng::Touch b = a;
    b.fingerId = 7;
    b.phase = eng::TouchPhase::Ended;
    f.touches = {a, b};
    return f;
}

void ExpectSameFrame(const InputFrame& a, const InputFrame& b) {
    EXPECT_EQ(a.keys, b.keys);
    EXPECT_EQ(a.mouse, b.mouse);
    // Bit for bit: -0 stays -0, thirds stay thirds.
    EXPECT_EQ(std::signbit(a.pointer.y), std::signbit(b.pointer.y));
    EXPECT_EQ(a.pointer.x, b.pointer.x);
    EXPECT_EQ(a.horizontal, b.horizontal);
    EXPECT_EQ(a.vertical, b.vertical);
    EXPECT_EQ(a.screenWidth, b.screenWidth);
    EXPECT_EQ(a.screenHeight, b.screenHeight);
    // A failed ASSERT leaves this helper, not the calling test; it keeps the loop from indexing
    // past a shorter touch list.
    ASSERT_EQ(a.touches.size(), b.touches.size());
    for (size_t i = 0; i < a.touches.size(); ++i) {
        EXPECT_EQ(a.touches[i].fingerId, b.touches[i].fingerId);
        EXPECT_EQ(a.touches[i].position.x, b.touches[i].position.x);
        EXPECT_EQ(a.touches[i].position.y, b.touches[i].position.y);
        EXPECT_EQ(a.touches[i].deltaPosition.x, b.touches[i].deltaPosition.x);
        EXPECT_EQ(a.touches[i].deltaPosition.y, b.touches[i].deltaPosition.y);
        EXPECT_EQ(a.touches[i].phase, b.touches[i].phase);
    }
}

// Writes a small record (fields, a file holding newlines and a zero byte, three frames).
std::vector<unsigned char> WriteSample(const std::string& name) {
    InputRecord start;
    start.fields = {{"seed", "42"}, {"level", "none"}};
    // The newline and the zero byte show that contents are taken by their stated length, here 4,
    // not by line or terminator. The second file covers length zero.
    start.files = {{"saveData.bin", {'a', '\n', 0, 'b'}}, {"prefs.json", {}}};
    eng::InputRecordWriter w;
    std::string error;
    const std::string path = TempPath(name);
    // ASSERT macros need a void function, so a failure in this value-returning helper is noted and
    // the run goes on.
    EXPECT_TRUE(w.Open(path, start, error)) << error;
    w.Frame(1.0f / 60.0f, InputFrame{});
    w.Frame(0.0123f, BusyFrame());
    w.Frame(0.25f, InputFrame{});
    // ReadAll has to wait for Close, since until then output may still sit in a buffer.
    EXPECT_TRUE(w.Close(error)) << error;
    std::vector<unsigned char> bytes = ReadAll(path);
    std::filesystem::remove(path);
    return bytes;
}

TEST(InputRecord, WhatIsWrittenReadsBackExactly) {
    InputRecord r;
    std::string error;
    ASSERT_TRUE(eng::ParseInputRecord(WriteSample("roundtrip"), r, error)) << error;
    // ASSERT, because the next line dereferences the pointer; Field answers null for a name the
    // record lacks, as with date below.
    ASSERT_NE(r.Field("seed"), nullptr);
    EXPECT_EQ(*r.Field("seed"), "42");
    EXPECT_EQ(*r.Field("level"), "none");
    EXPECT_EQ(r.Field("date"), nullptr);
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[0].first, "saveData.bin");
    EXPECT_EQ(r.files[0].second, (std::vector<unsigned char>{'a', '\n', 0, 'b'}));
    EXPECT_TRUE(r.files[1].second.empty());
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[0].deltaTime, 1.0f / 60.0f);
    EXPECT_EQ(r.frames[1].deltaTime, 0.0123f);
    ExpectSameFrame(r.frames[1].input, BusyFrame());
    // A blank frame after the busy one shows that keys and touches do not carry over.
    ExpectSameFrame(r.frames[2].input, InputFrame{});
}

TEST(InputRecord, BadFilesSayWhatIsWrong) {
    const std::vector<unsigned char> sample = WriteSample("bad");
    const std::string good(sample.begin(), sample.end());
    // The frames line is 7 characters with its newline, so frames + 7 is where the first frame
    // line starts.
    const size_t frames = good.find("frames\n");
    const size_t end = good.rfind("end 3");
    ASSERT_NE(frames, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Skips the first frame line; the next statement cuts the rest down to the second, the
    // BusyFrame one.
    std::string frameTwo = good.substr(good.find('\n', frames + 7) + 1);
    frameTwo = frameTwo.substr(0, frameTwo.find('\n'));
    // Changes the first match in a copy of the good record. The check matters because a text that
    // is not found would leave nothing damaged to test.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The cut points are counted from the sample. The file line with its newline is 20 characters,
    // so + 22 leaves two of the four content bytes. Cutting 20 characters into the first frame
    // line leaves no whole frame, hence frame 0, while an empty line after the third is reported
    // as bad frame 4. In the mouse case 17 characters cover the delta time, 540 and 960 with their
    // spaces (9 + 4 + 4); the 5 after them is buttons 0 and 2, 1 + 4.
    const std::vector<Case> cases = {
        {"empty", "", "not a record"},
        {"garbage", "\x89PNG\r\n\x1a\n....", "not a record"},
        {"other magic", replaced("fliptide-record", "flipside-record"), "not a record"},
        {"no version", replaced("fliptide-record 1", "fliptide-record x"), "not a record"},
        {"newer version", replaced("fliptide-record 1", "fliptide-record 2"), "record version 2, this build reads 1"},
        {"cut in the header", good.substr(0, 30), "cut short before its frames"},
        {"cut in a file", good.substr(0, good.find("file saveData.bin 4\n") + 22), "cut short in file 'saveData.bin'"},
        {"file longer than said", replaced("file saveData.bin 4", "file saveData.bin 5"), "saveData.bin"},
        {"file bigger than allowed", replaced("file saveData.bin 4", "file saveData.bin 999999999"), "too large"},
        {"file name with a path", replaced("file saveData.bin", "file ../saveData.bin"), "bad file line"},
        {"hidden file name", replaced("file saveData.bin", "file .bashrc"), "bad file line"},
        {"same file twice", replaced("file prefs.json", "file saveData.bin"), "twice"},
        {"bad header line", replaced("seed 42", "Seed=42"), "bad header line"},
        {"cut after a frame", good.substr(0, end), "cut short after frame 3"},
        {"cut inside a frame", good.substr(0, frames + 7 + 20), "cut short after frame 0"},
        {"no end line", good.substr(0, end) + "\n", "bad frame 4"},
        {"end count wrong", replaced("end 3", "end 4"), "end line does not match its 3 frames"},
        {"bytes after the end", good + "x", "bytes after its end line"},
        {"bad float", replaced(frameTwo, "3c4985f0 540 960 1 zz"), "bad frame 2"},
        {"unknown key", replaced("UpArrow", "UpArow"), "bad frame 2"},
        {"mouse out of range", replaced(frameTwo.substr(0, 17) + "5", frameTwo.substr(0, 17) + "9"), "bad frame 2"},
        {"touch phase out of range", replaced(",1;", ",9;"), "bad frame 2"},
    };
    for (const Case& c : cases) {
        InputRecord r;
        std::string error;
        EXPECT_FALSE(eng::ParseInputRecord(Bytes(c.bytes), r, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": one line";
    }
}

TEST(InputRecord, AWriterThatCannotWriteSaysSo) {
    eng::InputRecordWriter w;
    std::string error;
    EXPECT_FALSE(w.Open("/nonexistent-folder/x.rec", InputRecord{}, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.rec"), std::string::npos) << error;
    // On Linux /dev/full opens normally but fails writes for lack of space; other systems may not
    // have it.
    if (std::filesystem::exists("/dev/full")) {
        ASSERT_TRUE(w.Open("/dev/full", InputRecord{}, error)) << error;
        // Enough data to overrun an ordinary stream buffer, so a write fails during the loop and
        // Close still has to report it.
        for (int i = 0; i < 2000; ++i) w.Frame(0.016f, BusyFrame());
        EXPECT_FALSE(w.Close(error));
    }
}

// The recorder hands the game what the real source said at its poll and keeps it; the replay
// source gives the same back and puts the screen at the recorded size.
TEST(InputRecord, RecordingAndReplaySourcesReportThePollAsItWas) {
    auto script = std::make_shared<eng::ScriptedInput>();
    eng::RecordingInput recorder(script);
    script->HoldPointer(100.0f, 200.0f);
    script->PressKey(KeyCode::Escape);
    eng::Screen::SetSize(540, 960);
    recorder.Poll({});
    script->ReleasePointer();  // after the poll: not seen until the next one
    EXPECT_TRUE(recorder.MouseButton(0));
    EXPECT_TRUE(recorder.Key(KeyCode::Escape));
    EXPECT_FALSE(recorder.Key(KeyCode::UpArrow));
    EXPECT_EQ(recorder.TouchCount(), 1);
    EXPECT_EQ(recorder.GetTouch(0).position.x, 100.0f);
    EXPECT_EQ(recorder.GetTouch(5).fingerId, -1);
    const InputFrame seen = recorder.frame();
    EXPECT_EQ(seen.screenWidth, 540);

    eng::ReplayInput replay;
    // Differs from the recorded size, so 540x960 after the replay poll must come from the frame.
    eng::Screen::SetSize(1080, 1920);
    // Next queues the frame; Poll makes it current and applies its screen size.
    replay.Next(seen);
    EXPECT_FALSE(replay.MouseButton(0)) << "the frame shows at the next poll";
    replay.Poll({});
    EXPECT_TRUE(replay.MouseButton(0));
    EXPECT_TRUE(replay.Key(KeyCode::Escape));
    EXPECT_EQ(replay.PointerPosition().y, 200.0f);
    EXPECT_EQ(eng::Screen::width, 540);
    EXPECT_EQ(eng::Screen::height, 960);

    InputFrame minimised = seen;
    minimised.screenWidth = 0;
    replay.Next(minimised);
    replay.Poll({});
    EXPECT_EQ(eng::Screen::width, 540) << "a frame without a size keeps the last one";
    eng::Screen::SetSize(1080, 1920);
}

}  // namespace
