#pragma once
#include <array>
#include <bitset>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/input/InputSource.h"

namespace eng {

class Engine;

// The engine module that polls the input source once per frame (in BeginFrame) and keeps
// this frame's and the previous frame's snapshot. Everything read through Input during one
// frame, in FixedUpdate, Update, LateUpdate or a timed sequence, sees the same snapshot.
class InputSystem : public EngineSystem {
public:
    static constexpr int kMouseButtons = 3;

    struct Snapshot {
        std::bitset<kKeyCodeCount> keys;
        std::array<bool, kMouseButtons> mouse{};
        Vector2 pointer{0.0f};
        std::vector<Touch> touches;
        float horizontal = 0.0f;
        float vertical = 0.0f;
    };

    explicit InputSystem(Engine& engine);

    // Null means NullInput. Takes effect at the next poll.
    void SetSource(std::shared_ptr<InputSource> source);
    InputSource& source() const { return *source_; }

    const Snapshot& current() const { return now_; }
    const Snapshot& previous() const { return before_; }

    void BeginFrame() override;
    // Logs an unknown axis name once per name (asked every frame, it would flood the log).
    void ReportUnknownAxis(std::string_view name);

private:
    Engine& engine_;
    std::shared_ptr<InputSource> source_;
    Snapshot now_, before_;
    std::set<std::string, std::less<>> unknownAxes_;
};

// Static facade over the current engine's input snapshot. With no engine (or no poll yet)
// nothing reads as pressed.
class Input {
public:
    static void SetSource(std::shared_ptr<InputSource> source);

    static bool GetMouseButton(int button);      // held this frame
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButtonUp(int button);    // went up this frame
    static Vector2 mousePosition();              // pixels, origin bottom-left, y up

    static int touchCount();
    static Touch GetTouch(int index);  // out of range: logged, a default touch

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();  // any key, joystick button or mouse button held

    // "Horizontal" or "Vertical", in -1..1 as the source reports it (no smoothing).
    static float GetAxis(std::string_view axisName);
};

}  // namespace eng
