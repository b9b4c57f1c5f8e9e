#pragma once
// Timed sequences: C++20 coroutines that wait between steps over several frames.
//
//   Routine PlayerControl::ReviveSequence(float posZ) {
//       co_await wait_seconds(0.2f);     // game time
//       ...
//       co_await wait_real_seconds(0.5f); // real time, runs while the game is paused
//       co_await next_frame();
//       co_await FlyCoins();             // a nested sequence: runs now, continues when it ends
//   }
//   handle = StartRoutine(this, ReviveSequence(z));
//
// Rules of the road:
// - A sequence belongs to a component (its owner). It ends when the owner's object leaves the
//   active hierarchy (SetActive(false) on it or a parent), when the owner is destroyed, and so on
//   scene unload for every owner the load destroys. Switching the owner off does not pause it:
//   the sequence is gone, and switching the owner on again does not bring it back.
// - Setting only the component's enabled flag to false does NOT stop its sequences (the usual
//   engine behaviour): they keep running while the object stays active.
// - StartRoutine runs the sequence at once up to its first wait. Every wait except
//   end_of_frame lasts at least until the next frame; waits resume after all Update callbacks
//   (before LateUpdate), end_of_frame waits after rendering, each pass in start order.
// - Game-time waits use the scaled clock and never finish while the time scale is 0; real-time
//   waits use the unscaled clock (frame times before the time scale, clamped like every frame).
// - Write sequences as member functions or free functions taking their data as parameters
//   (parameters are copied into the coroutine). Never write a coroutine lambda with captures:
//   the captures live in the lambda object, not in the coroutine, and are gone after the first wait.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/EngineSystem.h"

namespace eng {

class Component;
class Engine;
class Sequencer;
struct ObjectLife;

namespace detail {
struct RoutineTask;
}

// The coroutine type of a timed sequence. A Routine does nothing until it is started with
// StartRoutine or awaited by another Routine; dropping an unstarted one frees it.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<promise_type> continuation;  // the sequence awaiting this one

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }

    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    // Awaiting a nested sequence runs it at once, up to its first wait, and continues the
    // awaiting one when it has ended. The Routine object keeps owning the nested frame.
    Awaiter operator co_await() & noexcept { return Awaiter{h_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

private:
    friend class Sequencer;
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// What a suspended sequence waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, While };
    Kind kind = Kind::None;
    float seconds = 0.0f;
    std::function<bool()> predicate;
};

// The awaitable behind every wait_* function.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Seconds of game time (scaled by the time scale).
WaitAwaiter wait_seconds(float seconds);
// Seconds of real time (unaffected by the time scale).
WaitAwaiter wait_real_seconds(float seconds);
// Resumes in the next frame, after its Update callbacks.
WaitAwaiter next_frame();
// Resumes at the end of this frame, after LateUpdate and rendering (or of the next one when
// awaited during the end-of-frame pass itself).
WaitAwaiter end_of_frame();
// Checked once per frame after the Update callbacks, from the next frame on.
WaitAwaiter wait_until(std::function<bool()> predicate);
WaitAwaiter wait_while(std::function<bool()> predicate);

// Names a started sequence. Empty (false) when nothing was started; ids are never reused.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The engine module that runs timed sequences.
class Sequencer : public EngineSystem {
public:
    explicit Sequencer(Engine& engine);
    ~Sequencer() override;
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t runningCount() const;

    void AfterUpdate() override;
    void EndOfFrame() override;
    void OnComponentDisabled(Component* c, bool objectDeactivated) override;
    void OnComponentDestroyed(Component* c) override;
    void OnSceneUnloaded() override;

    // Used by the awaitables.
    void Suspend(detail::RoutineTask* task, Routine::Handle leaf, RoutineWait wait);

private:
    detail::RoutineTask* Find(uint64_t id) const;
    bool OwnerRunnable(const detail::RoutineTask* t) const;
    void Resume(detail::RoutineTask* t);
    void Kill(detail::RoutineTask* t);
    void Leave();  // end of a public entry: drop finished tasks when nothing is iterating

    Engine& engine_;
    std::vector<std::unique_ptr<detail::RoutineTask>> tasks_;
    int busy_ = 0;
    // A task was stopped since Leave last dropped them (one stopped while it runs is stopped
    // again when it suspends, so it is dropped then).
    bool killed_ = false;
    uint64_t pass_ = 0;
};

// Facade over the current engine's Sequencer.
// Starts `routine` on `owner` and runs it up to its first wait. Refused, with a log line, when
// the owner is null, destroyed, a template, or not active in the hierarchy.
RoutineHandle StartRoutine(Component* owner, Routine routine);
// Stops the sequence (nothing happens for an empty or finished handle). A sequence that stops
// itself ends at its next wait.
void StopRoutine(RoutineHandle handle);
void StopAllRoutines(Component* owner);
bool IsRoutineRunning(RoutineHandle handle);

}  // namespace eng
