#pragma once
#include <bitset>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/input/InputSource.h"

namespace eng {

// The input source of tests, the headless runner and replays: set directly, or from a
// timeline of events at game times. Changes are seen at the next poll (the start of the next
// frame). A press released again before the poll is still seen held for one poll.
//
// Timeline script, one event per line ('#' starts a comment; times in seconds):
//   0.5 hold 540 960          press the pointer (or move it while held) at x y pixels
//   0.6 move 600 960          move the pointer without pressing
//   1.0 release               release the pointer
//   1.0 key UpArrow down      hold a key (names as KeyCodeName writes them)
//   2.0 key UpArrow up
//   2.5 tap Escape            held for exactly one frame
//   3.0 axis Horizontal -1    set an axis (-1..1)
class ScriptedInput : public InputSource {
public:
    // Which clock the timeline follows. Unscaled by default, so a script can release a hold
    // while the game is paused (time scale 0).
    enum class Clock { Unscaled, Scaled };
    explicit ScriptedInput(Clock clock = Clock::Unscaled) : clock_(clock) {}

    void HoldPointer(float x, float y);
    void MovePointer(float x, float y);
    void ReleasePointer();
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void TapKey(KeyCode key);
    void SetAxis(std::string_view name, float value);
    void ReleaseAll();  // pointer, keys and axes

    // The held pointer also reports touch 0 (as on a phone). On by default.
    bool pointerIsTouch = true;

    // Runs `action` at the first poll at or after `time` on the timeline's clock; events at the
    // same time run in the order they were added.
    void At(double time, std::function<void(ScriptedInput&)> action);
    // Adds the events of a script (format above). Bad lines are logged with `sourceName` and
    // their line number and skipped; the good ones are kept. False when any line was bad.
    bool LoadScript(std::string_view text, std::string_view sourceName = "input script");
    size_t pendingEvents() const { return timeline_.size(); }

    void Poll(const InputPollContext& context) override;
    bool MouseButton(int button) const override { return button == 0 && pointerSeen_; }
    Vector2 PointerPosition() const override { return pointer_; }
    int TouchCount() const override { return touchCount_; }
    Touch GetTouch(int index) const override { return index == 0 && touchCount_ > 0 ? touch_ : Touch{}; }
    bool Key(KeyCode key) const override;
    std::bitset<kKeyCodeCount> Keys() const override;
    float Axis(std::string_view name) const override;

private:
    Clock clock_;
    std::multimap<double, std::function<void(ScriptedInput&)>> timeline_;

    std::bitset<kKeyCodeCount> keysWanted_, keysPressedSincePoll_, keysSeen_;
    bool pointerWanted_ = false, pointerPressedSincePoll_ = false, pointerSeen_ = false;
    Vector2 pointer_{0.0f};
    Vector2 lastTouchPos_{0.0f};
    bool touchWasHeld_ = false;
    int touchCount_ = 0;
    Touch touch_;
    std::map<std::string, float, std::less<>> axes_;
};

}  // namespace eng
