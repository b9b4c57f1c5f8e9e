#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/InputSource.h"

namespace eng {

// Everything one poll of an input source reported, as the input module reads it, plus the
// screen size the frame ran at (layout and steering follow it).
struct InputFrame {
    std::bitset<kKeyCodeCount> keys;
    std::array<bool, 3> mouse{};
    Vector2 pointer{0.0f};
    std::vector<Touch> touches;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    int screenWidth = 0;
    int screenHeight = 0;

    // What `source` reports now (after its poll); the screen size is Screen's.
    static InputFrame Capture(const InputSource& source);
};

// One frame of a recorded run: the real time it took and what the input said.
struct RecordedFrame {
    float deltaTime = 0.0f;
    InputFrame input;
};

// A recorded run. The file, one text header line, then fields, files and frames:
//   fliptide-record 1
//   seed 1234                       any "key value" lines the recorder chose, in order
//   file prefs.json 57              a file of the run's start: name, size, a newline, the bytes, a newline
//   frames
//   <one line per frame>            floats as their 8 hex digit bit patterns, so they come back exact
//   end 3600                        the frame count: a file without it was cut short
struct InputRecord {
    static constexpr const char* kMagic = "fliptide-record";
    static constexpr int kVersion = 1;
    // Bounds on what a reader takes from a file.
    static constexpr std::size_t kMaxFileBytes = 8u << 20;
    static constexpr std::size_t kMaxFiles = 16;
    static constexpr std::size_t kMaxFields = 64;
    static constexpr std::size_t kMaxTouches = 32;

    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    std::vector<RecordedFrame> frames;

    // The value of a field; null when the record has none.
    const std::string* Field(const std::string& key) const;
};

// Parses a whole record. On any fault returns false with `error` saying what is wrong in a few
// words ("not a record", "version 7, this build reads 1", "cut short after frame 12", ...).
bool ParseInputRecord(const std::vector<unsigned char>& bytes, InputRecord& out, std::string& error);

// Writes a record as the run goes: the header, fields and files at Open, a line per frame, the
// end line at Close. Field keys are single words and values single lines; file names have no
// spaces (the caller checks what it passes).
class InputRecordWriter {
public:
    InputRecordWriter() = default;
    ~InputRecordWriter();
    InputRecordWriter(const InputRecordWriter&) = delete;
    InputRecordWriter& operator=(const InputRecordWriter&) = delete;

    bool Open(const std::string& path, const InputRecord& start, std::string& error);
    void Frame(float deltaTime, const InputFrame& input);
    // False when any write failed (disk full, ...), with `error` saying so.
    bool Close(std::string& error);
    bool open() const { return file_ != nullptr; }
    long framesWritten() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    long frames_ = 0;
    bool failed_ = false;
};

// Reports one InputFrame to the engine; the base of the recording and the replay sources.
class FrameInputSource : public InputSource {
public:
    const InputFrame& frame() const { return frame_; }
    bool MouseButton(int button) const override {
        return button >= 0 && button < 3 && frame_.mouse[static_cast<size_t>(button)];
    }
    Vector2 PointerPosition() const override { return frame_.pointer; }
    int TouchCount() const override { return static_cast<int>(frame_.touches.size()); }
    Touch GetTouch(int index) const override;
    bool Key(KeyCode key) const override;
    float Axis(std::string_view name) const override;

protected:
    InputFrame frame_;
};

// Wraps a real source (SDL's, or a script) and keeps what each poll reported, which is also
// what the game is given: the recording is exactly what the run saw.
class RecordingInput final : public FrameInputSource {
public:
    explicit RecordingInput(std::shared_ptr<InputSource> inner) : inner_(std::move(inner)) {}
    void Poll(const InputPollContext& context) override;
    InputSource& inner() const { return *inner_; }

private:
    std::shared_ptr<InputSource> inner_;
};

// Plays recorded frames back: the frame given with Next is what the following poll reports,
// and the screen takes its size.
class ReplayInput final : public FrameInputSource {
public:
    void Next(const InputFrame& frame) { next_ = frame; }
    void Poll(const InputPollContext& context) override;

private:
    InputFrame next_;
};

}  // namespace eng
