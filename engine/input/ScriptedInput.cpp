/*
 * Plays pointer, key and axis changes to the engine, made either by direct calls or by timed
 * events. LoadScript turns each good line of text into an action queued with At, and Poll runs the
 * due actions, which call the same setters a test would. Keys and the pointer each have a wanted
 * state, a note of presses since the last poll, and a seen state that the getters report; only
 * Poll moves the first two into the third. The touch is then derived from the pointer by comparing
 * this poll with the previous one.
 */
#include "engine/input/ScriptedInput.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/log/Log.h"

namespace eng {

namespace {
// An event at 0.5 still runs in a poll whose summed clock reads 0.499995, instead of slipping a
// frame.
constexpr double kTimeEpsilon = 1e-5;  // frame times are floats summed in double

bool validKey(KeyCode k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCodeCount; }
size_t bit(KeyCode k) { return static_cast<size_t>(k); }

// The whole word must be a number, so "1.5x" fails. from_chars takes no leading plus, hence the
// strip, and it does accept "inf" and "nan", hence the finite check.
bool parseNumber(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Carriage returns count as blanks, so scripts with Windows line ends parse alike. The views point
// into the given line and are valid only as long as its text.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}
}  // namespace

void ScriptedInput::HoldPointer(float x, float y) {
    pointer_ = Vector2(x, y);
    pointerWanted_ = true;
    // Remembers the press separately, so a release before the next poll cannot hide it.
    pointerPressedSincePoll_ = true;
}

void ScriptedInput::MovePointer(float x, float y) { pointer_ = Vector2(x, y); }

void ScriptedInput::ReleasePointer() { pointerWanted_ = false; }

void ScriptedInput::PressKey(KeyCode key) {
    if (!validKey(key)) return;
    keysWanted_.set(bit(key));
    keysPressedSincePoll_.set(bit(key));
}

void ScriptedInput::ReleaseKey(KeyCode key) {
    if (validKey(key)) keysWanted_.reset(bit(key));
}

// Marks the press without wanting the key, so the next poll sees it held and the one after sees it
// up. Tapping a key that is already held also ends that hold.
void ScriptedInput::TapKey(KeyCode key) {
    if (!validKey(key)) return;
    keysWanted_.reset(bit(key));
    keysPressedSincePoll_.set(bit(key));
}

void ScriptedInput::SetAxis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end()) axes_.emplace(std::string(name), value);
    else it->second = value;
}

// Presses made since the last poll stay noted, so they are still seen once. Queued events stay
// too.
void ScriptedInput::ReleaseAll() {
    keysWanted_.reset();
    pointerWanted_ = false;
    axes_.clear();
}

bool ScriptedInput::Key(KeyCode key) const { return validKey(key) && keysSeen_.test(bit(key)); }

std::bitset<kKeyCodeCount> ScriptedInput::Keys() const {
    std::bitset<kKeyCodeCount> keys = keysSeen_;
    keys.reset(0);
    return keys;
}

float ScriptedInput::Axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void ScriptedInput::At(double time, std::function<void(ScriptedInput&)> action) {
    if (!action) return;
    if (!std::isfinite(time)) {
        Log::Error("Scripted input: an event time must be a finite number; event dropped");
        return;
    }
    timeline_.emplace(time, std::move(action));
}

// Due events must run before the seen state is built, so that their changes show in this same
// poll.
void ScriptedInput::Poll(const InputPollContext& context) {
    double now = clock_ == Clock::Unscaled ? context.unscaledTime : context.time;
    // An action may add further events; the map keeps every iterator valid.
    while (!timeline_.empty() && timeline_.begin()->first <= now + kTimeEpsilon) {
        // The event leaves the timeline before it runs, so its action can add events freely. One
        // added at a time already due runs in this same loop.
        auto node = timeline_.extract(timeline_.begin());
        node.mapped()(*this);
    }

    // Held keys and brief presses are merged, then the notes are cleared, so a short press lasts
    // exactly one poll.
    keysSeen_ = keysWanted_ | keysPressedSincePoll_;
    keysPressedSincePoll_.reset();
    pointerSeen_ = pointerWanted_ || pointerPressedSincePoll_;
    pointerPressedSincePoll_ = false;

    touchCount_ = 0;
    // The extra poll after a release is needed to report Ended. Hold at 540 960, move to 600 960,
    // then release, with a poll after each: Began with no delta, Moved with delta (60, 0), then
    // Ended. The following poll has no touch.
    if (pointerIsTouch && (pointerSeen_ || touchWasHeld_)) {
        touch_.fingerId = 0;
        touch_.position = pointer_;
        touch_.deltaPosition = touchWasHeld_ ? pointer_ - lastTouchPos_ : Vector2(0.0f);
        if (!pointerSeen_) touch_.phase = TouchPhase::Ended;
        else if (!touchWasHeld_) touch_.phase = TouchPhase::Began;
        else touch_.phase = touch_.deltaPosition == Vector2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        touchCount_ = 1;
    }
    // Saved last, since the phase and delta above need the previous poll's values.
    touchWasHeld_ = pointerIsTouch && pointerSeen_;
    lastTouchPos_ = pointer_;
}

bool ScriptedInput::LoadScript(std::string_view text, std::string_view sourceName) {
    bool ok = true;
    int lineNo = 0;
    auto fail = [&](std::string_view line, const std::string& why) {
        ok = false;
        Log::Error(std::string(sourceName) + " line " + std::to_string(lineNo) + ": " + why + " in '" +
                   std::string(line) + "'; line skipped");
    };
    size_t pos = 0;
    // The last line needs no newline: its end is taken as the text size, and pos then passes the
    // size and stops the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::string_view line = raw.substr(0, raw.find('#'));
        auto w = words(line);
        if (w.empty()) continue;
        double t = 0;
        if (!parseNumber(w[0], t) || t < 0) {
            fail(raw, "the time must be a number of seconds, 0 or more");
            continue;
        }
        std::string_view cmd = w.size() > 1 ? w[1] : std::string_view();
        if (cmd == "hold" || cmd == "move") {
            double x = 0, y = 0;
            if (w.size() != 4 || !parseNumber(w[2], x) || !parseNumber(w[3], y)) {
                fail(raw, std::string(cmd) + " needs two pixel coordinates");
                continue;
            }
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (cmd == "hold") At(t, [fx, fy](ScriptedInput& in) { in.HoldPointer(fx, fy); });
            else At(t, [fx, fy](ScriptedInput& in) { in.MovePointer(fx, fy); });
        } else if (cmd == "release") {
            if (w.size() != 2) {
                fail(raw, "release takes no arguments");
                continue;
            }
            At(t, [](ScriptedInput& in) { in.ReleasePointer(); });
        } else if (cmd == "key" || cmd == "tap") {
            size_t want = cmd == "key" ? 4 : 3;
            // An unknown name and the literal "None" both give None, so both are refused below,
            // after the word count is checked.
            KeyCode k = w.size() > 2 ? KeyCodeFromName(w[2]) : KeyCode::None;
            if (w.size() != want) {
                fail(raw, cmd == "key" ? "key needs a key name and down or up" : "tap needs a key name");
                continue;
            }
            if (k == KeyCode::None) {
                fail(raw, "unknown key '" + std::string(w[2]) + "'");
                continue;
            }
            if (cmd == "tap") {
                At(t, [k](ScriptedInput& in) { in.TapKey(k); });
            } else if (w[3] == "down") {
                At(t, [k](ScriptedInput& in) { in.PressKey(k); });
            } else if (w[3] == "up") {
                At(t, [k](ScriptedInput& in) { in.ReleaseKey(k); });
            } else {
                fail(raw, "a key goes down or up");
                continue;
            }
        } else if (cmd == "axis") {
            double v = 0;
            if (w.size() != 4 || !parseNumber(w[3], v) || v < -1 || v > 1) {
                fail(raw, "axis needs a name and a value from -1 to 1");
                continue;
            }
            // The event outlives this call, so it keeps its own copy of the name instead of a view
            // into the script text.
            std::string name(w[2]);
            float fv = static_cast<float>(v);
            At(t, [name, fv](ScriptedInput& in) { in.SetAxis(name, fv); });
        } else {
            fail(raw, "unknown event '" + std::string(cmd) + "'");
        }
    }
    return ok;
}

}  // namespace eng
