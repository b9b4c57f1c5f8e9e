/*
 * Turns a polled input source into two snapshots, this frame's and the last one's, and answers the
 * game's input questions from them. BeginFrame polls the source, swaps the snapshots and refills
 * the current one with cleaned values. The static Input functions look up the current engine's
 * InputSystem on each call and fall back to an empty snapshot without one. Down and up events are
 * not stored: they come from comparing the two snapshots.
 */
#include "engine/input/Input.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace eng {

namespace {
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }
float axisValue(float v) {
    // NaN has to go before the clamp, since both comparisons are false for it and it would pass
    // through. So 1.5 reads 1, and NaN or infinity reads 0.
    v = finiteOr0(v);
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}
Vector2 finite(Vector2 v) { return Vector2(finiteOr0(v.x), finiteOr0(v.y)); }
}  // namespace

// ---------------------------------------------------------------- InputSystem

InputSystem::InputSystem(Engine& engine) : engine_(engine), source_(std::make_shared<NullInput>()) {}

void InputSystem::SetSource(std::shared_ptr<InputSource> source) {
    // source_ is never left null, which lets BeginFrame and source() use it without a check.
    source_ = source ? std::move(source) : std::make_shared<NullInput>();
}

void InputSystem::BeginFrame() {
    const Engine::Clock& clock = engine_.clock();
    // Keep the source alive through the poll even if a callback swaps it.
    std::shared_ptr<InputSource> src = source_;
    // The poll runs before the swap, so code called from inside it still reads the last complete
    // pair of snapshots.
    src->Poll(InputPollContext{clock.time, clock.unscaledTime, clock.frameCount});

    // After the swap now_ holds the snapshot from two frames ago, so each field must be written
    // again below. A field added to Snapshot but not filled here would show stale values.
    std::swap(before_, now_);
    Snapshot& s = now_;
    s.keys = src->Keys();
    // validKey refuses code 0, but anyKey tests the whole bitset, so a stray bit here would report
    // a key that GetKey can't find.
    s.keys[0] = false;
    for (int b = 0; b < kMouseButtons; ++b) s.mouse[static_cast<size_t>(b)] = src->MouseButton(b);
    s.pointer = finite(src->PointerPosition());
    s.touches.clear();
    int touches = src->TouchCount();
    // At most 32 touches are kept, whatever count the source reports.
    for (int i = 0; i < touches && i < 32; ++i) {
        Touch t = src->GetTouch(i);
        t.position = finite(t.position);
        t.deltaPosition = finite(t.deltaPosition);
        s.touches.push_back(t);
    }
    s.horizontal = axisValue(src->Axis("Horizontal"));
    s.vertical = axisValue(src->Axis("Vertical"));
}

void InputSystem::ReportUnknownAxis(std::string_view name) {
    // The set compares with std::less<>, so this lookup builds no string for a name already
    // reported.
    if (unknownAxes_.count(name)) return;
    unknownAxes_.emplace(name);
    Log::Error("Input axis '" + std::string(name) + "' is not set up; it reads 0");
}

// ---------------------------------------------------------------- facade

namespace {
InputSystem* inputSystem() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<InputSystem>() : nullptr;
}
const InputSystem::Snapshot& none() {
    // One shared static, so the reference stays valid after the call.
    static const InputSystem::Snapshot empty;
    return empty;
}
const InputSystem::Snapshot& now() {
    InputSystem* s = inputSystem();
    return s ? s->current() : none();
}
const InputSystem::Snapshot& before() {
    InputSystem* s = inputSystem();
    return s ? s->previous() : none();
}
bool validButton(int b) { return b >= 0 && b < InputSystem::kMouseButtons; }
bool validKey(KeyCode k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCodeCount; }
bool key(const InputSystem::Snapshot& s, KeyCode k) { return validKey(k) && s.keys[static_cast<size_t>(k)]; }
}  // namespace

void Input::SetSource(std::shared_ptr<InputSource> source) {
    if (InputSystem* s = inputSystem()) s->SetSource(std::move(source));
}

bool Input::GetMouseButton(int button) { return validButton(button) && now().mouse[static_cast<size_t>(button)]; }
bool Input::GetMouseButtonDown(int button) {
    return validButton(button) && now().mouse[static_cast<size_t>(button)] &&
           !before().mouse[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) {
    return validButton(button) && !now().mouse[static_cast<size_t>(button)] &&
           before().mouse[static_cast<size_t>(button)];
}
Vector2 Input::mousePosition() { return now().pointer; }

int Input::touchCount() { return static_cast<int>(now().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = now().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) {
        Log::Error("Input.GetTouch: index " + std::to_string(index) + " is out of range (touchCount " +
                   std::to_string(t.size()) + ")");
        return Touch{};
    }
    return t[static_cast<size_t>(index)];
}

bool Input::GetKey(KeyCode k) { return key(now(), k); }
// Held now but not in the previous snapshot, so it is true for just the first frame of a press.
bool Input::GetKeyDown(KeyCode k) { return key(now(), k) && !key(before(), k); }
bool Input::GetKeyUp(KeyCode k) { return !key(now(), k) && key(before(), k); }

bool Input::anyKey() {
    const auto& s = now();
    return s.keys.any() || s.mouse[0] || s.mouse[1] || s.mouse[2];
}

float Input::GetAxis(std::string_view axisName) {
    if (axisName == "Horizontal") return now().horizontal;
    if (axisName == "Vertical") return now().vertical;
    if (InputSystem* s = inputSystem()) s->ReportUnknownAxis(axisName);
    return 0.0f;
}

}  // namespace eng
