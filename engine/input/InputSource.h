#pragma once
#include <bitset>
#include <string_view>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vector2 position{0.0f};       // pixels, origin bottom-left, y up (see Screen)
    Vector2 deltaPosition{0.0f};  // since the previous poll
    TouchPhase phase = TouchPhase::Canceled;
};

// The engine's clocks at the moment of a poll.
struct InputPollContext {
    double time = 0;          // scaled game time
    double unscaledTime = 0;  // game time before the time scale
    long frame = 0;
};

// A device backend: the real one (SDL, windowed builds), the scripted one (tests, headless
// runs, replays) or the null one. The engine polls it once per frame, first thing, and reads
// the levels below into the frame's snapshot; the Input facade derives the per-frame
// Down / Up edges from two snapshots.
//
// Contract for sources:
// - Poll brings the state up to date with what happened since the last poll. A press that
//   was released again before the poll must still read as held for this one poll (and released
//   at the next), so that a tap shorter than a frame is seen.
// - Positions are pixels in Screen coordinates: origin at the bottom-left corner, y up.
// - Axis values are in -1..1; unknown axis names read 0. "Horizontal" is left/right
//   (keys or stick), "Vertical" up/down.
// - The primary pointer (button 0) is the mouse's left button or the first touch.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(const InputPollContext& /*context*/) {}
    virtual bool MouseButton(int button) const = 0;  // 0 primary, 1 secondary, 2 middle
    virtual Vector2 PointerPosition() const = 0;
    virtual int TouchCount() const = 0;
    virtual Touch GetTouch(int index) const = 0;
    virtual bool Key(KeyCode key) const = 0;
    // Every key at once (bit k is Key(k); bit 0 is never set). Sources that hold their keys
    // as bits answer in one step rather than one call a key.
    virtual std::bitset<kKeyCodeCount> Keys() const {
        std::bitset<kKeyCodeCount> keys;
        for (int k = 1; k < kKeyCodeCount; ++k) keys[static_cast<size_t>(k)] = Key(static_cast<KeyCode>(k));
        return keys;
    }
    virtual float Axis(std::string_view name) const = 0;
};

// Nothing is ever pressed.
class NullInput final : public InputSource {
public:
    bool MouseButton(int) const override { return false; }
    Vector2 PointerPosition() const override { return Vector2(0.0f); }
    int TouchCount() const override { return 0; }
    Touch GetTouch(int) const override { return Touch{}; }
    bool Key(KeyCode) const override { return false; }
    float Axis(std::string_view) const override { return 0.0f; }
};

}  // namespace eng
