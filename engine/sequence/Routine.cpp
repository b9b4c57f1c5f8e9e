/*
 * Runs timed sequences written as coroutines on behalf of owning components. Start runs a sequence
 * at once up to its first wait, where Suspend records what it waits for; AfterUpdate and
 * EndOfFrame later resume those whose wait is over. Nested sequences share one task, whose leaf
 * handle names the innermost frame to resume. Stopping only marks tasks and frees frames, and the
 * list itself shrinks in Leave once no pass or call is still using it. The free functions at the
 * end forward to the sequencer of the current engine.
 */
#include "engine/sequence/Routine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace eng {

namespace detail {
// One running sequence with its nested children. The root owns the outermost frame, while leaf is
// a plain handle into the chain and is no longer valid once the root is freed.
struct RoutineTask {
    uint64_t id = 0;
    Sequencer* sequencer = nullptr;
    Component* owner = nullptr;
    std::shared_ptr<ObjectLife> ownerLife;  // owner may be freed: test this before touching it
    Routine root;
    Routine::Handle leaf;  // the innermost sequence, the one that waits
    RoutineWait wait;
    double target = 0;  // clock value a seconds wait ends at
    long frame = 0;     // frame the wait began in
    uint64_t pass = 0;  // last pass before the wait began
    bool running = false;
    bool stopped = false;
    bool failed = false;
};
}  // namespace detail

namespace {
// Frame times are floats summed in double; a wait of 0.3 s must end after three 0.1 s frames.
constexpr double kTimeEpsilon = 1e-5;
// Shared by all sequencers, so ids don't repeat between engines. It starts at 1 because 0 marks an
// empty handle.
uint64_t g_nextRoutineId = 1;

float sanitizeSeconds(float s) { return s > 0.0f ? s : 0.0f; }  // NaN and negatives: no wait
}  // namespace

// ---------------------------------------------------------------- coroutine plumbing

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A finished child hands control directly to the parent that awaited it, within the same
    // resume call. After a failure, or at the root, the no-op handle returns control to Resume
    // instead, so a parent never continues past a child that threw.
    if (p.task && p.continuation && !p.task->failed) {
        p.task->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    Log::Error("A timed sequence raised an exception and was stopped");
    // The exception goes no further than this. Resume sees the flag once control returns and kills
    // the whole task, parents included.
    if (task) task->failed = true;
}

// Links the child into the parent's task before it runs, so that a wait inside it can find the
// sequencer. Returning the child starts it immediately, without waiting for a frame.
std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    detail::RoutineTask* task = parent.promise().task;
    child.promise().task = task;
    child.promise().continuation = parent;
    if (task) task->leaf = child;
    return child;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    detail::RoutineTask* task = h.promise().task;
    if (task && task->sequencer) task->sequencer->Suspend(task, h, std::move(wait));
}

WaitAwaiter wait_seconds(float seconds) {
    return WaitAwaiter{RoutineWait{RoutineWait::Kind::Seconds, sanitizeSeconds(seconds), {}}};
}
WaitAwaiter wait_real_seconds(float seconds) {
    return WaitAwaiter{RoutineWait{RoutineWait::Kind::RealSeconds, sanitizeSeconds(seconds), {}}};
}
WaitAwaiter next_frame() { return WaitAwaiter{RoutineWait{RoutineWait::Kind::NextFrame, 0.0f, {}}}; }
WaitAwaiter end_of_frame() { return WaitAwaiter{RoutineWait{RoutineWait::Kind::EndOfFrame, 0.0f, {}}}; }
WaitAwaiter wait_until(std::function<bool()> predicate) {
    return WaitAwaiter{RoutineWait{RoutineWait::Kind::Until, 0.0f, std::move(predicate)}};
}
WaitAwaiter wait_while(std::function<bool()> predicate) {
    return WaitAwaiter{RoutineWait{RoutineWait::Kind::While, 0.0f, std::move(predicate)}};
}

// ---------------------------------------------------------------- Sequencer

Sequencer::Sequencer(Engine& engine) : engine_(engine) {}

Sequencer::~Sequencer() {
    // Frames may run destructors of their locals: take the list out first.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks) {
        t->stopped = true;
        t->wait.predicate = nullptr;
        Routine dead = std::move(t->root);
    }
}

// Turns a wait into an end time on the matching clock: a 0.5 second wait begun at time 10 ends at
// 10.5. The frame and pass numbers keep a wait from ending in the same frame or pass it began in.
void Sequencer::Suspend(detail::RoutineTask* task, Routine::Handle leaf, RoutineWait wait) {
    const Engine::Clock& clock = engine_.clock();
    task->leaf = leaf;
    task->frame = clock.frameCount;
    task->pass = pass_;
    if (wait.kind == RoutineWait::Kind::Seconds) task->target = clock.time + wait.seconds;
    else if (wait.kind == RoutineWait::Kind::RealSeconds) task->target = clock.unscaledTime + wait.seconds;
    task->wait = std::move(wait);
}

// The sequence may finish before this returns, in which case the handle already reports as not
// running. Refused sequences are logged and give an empty handle.
RoutineHandle Sequencer::Start(Component* owner, Routine routine) {
    if (!routine.valid() || routine.done()) {
        Log::Error("StartRoutine: the sequence is empty or has already run");
        return {};
    }
    if (!owner || !owner->alive()) {
        Log::Error("StartRoutine: a timed sequence needs a live owner; not started");
        return {};
    }
    GameObject* go = owner->gameObject();
    if (!go || go->isTemplate() || !go->activeInHierarchy()) {
        Log::Error("Couldn't start a timed sequence because the game object '" + owner->name() + "' is inactive");
        return {};
    }
    // Holds off removal from the list while the new sequence runs, since it may stop itself or
    // others.
    ++busy_;
    auto task = std::make_unique<detail::RoutineTask>();
    detail::RoutineTask* t = task.get();
    t->id = g_nextRoutineId++;
    t->sequencer = this;
    t->owner = owner;
    t->ownerLife = owner->life();
    t->root = std::move(routine);
    t->root.h_.promise().task = t;
    t->leaf = t->root.h_;
    tasks_.push_back(std::move(task));
    RoutineHandle handle{t->id};
    Resume(t);
    Leave();
    return handle;
}

// A stopped task counts as gone even while its entry is still in the list.
detail::RoutineTask* Sequencer::Find(uint64_t id) const {
    if (id == 0) return nullptr;
    for (auto& t : tasks_)
        if (t->id == id) return t->stopped ? nullptr : t.get();
    return nullptr;
}

bool Sequencer::IsRunning(RoutineHandle handle) const { return Find(handle.id) != nullptr; }

size_t Sequencer::runningCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->stopped; }));
}

void Sequencer::Stop(RoutineHandle handle) {
    ++busy_;
    if (detail::RoutineTask* t = Find(handle.id)) Kill(t);
    Leave();
}

void Sequencer::StopAll(Component* owner) {
    if (!owner || tasks_.empty()) return;
    ++busy_;
    // Walks by index, since freeing a frame runs destructors of its locals, and those may start
    // sequences and grow the list.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        detail::RoutineTask* t = tasks_[i].get();
        if (t->owner == owner && !t->stopped) Kill(t);
    }
    Leave();
}

// A sequence that stops itself is still executing in its frame, so the frame can't be freed here.
// It is only marked, and Resume calls Kill again after control has come back.
void Sequencer::Kill(detail::RoutineTask* t) {
    t->stopped = true;
    killed_ = true;
    if (t->running) return;  // it is on the stack: Resume frees it when it suspends
    t->wait.predicate = nullptr;
    Routine dead = std::move(t->root);  // frees the whole chain of nested frames
}

bool Sequencer::OwnerRunnable(const detail::RoutineTask* t) const {
    // The life record is tested first because the owner pointer may already dangle.
    if (!t->ownerLife || !t->ownerLife->alive) return false;
    GameObject* go = t->owner->gameObject();
    return go && go->activeInHierarchy();
}

void Sequencer::Resume(detail::RoutineTask* t) {
    t->running = true;
    // The old wait is dropped before resuming, because the resumed code may record a new one
    // through Suspend.
    t->wait = RoutineWait{};
    Routine::Handle leaf = t->leaf;
    leaf.resume();
    // Cleared before Kill, which would otherwise take the task for one still on the stack and
    // leave its frames alive.
    t->running = false;
    if (t->stopped || t->failed || t->root.done()) Kill(t);
}

void Sequencer::Leave() {
    // Entries are erased only at the outermost level. If a sequence resumed by AfterUpdate calls
    // StopRoutine, busy_ goes from 1 to 2 and back to 1 with nothing erased; the Leave at the end
    // of AfterUpdate brings it to 0 and cleans up, so indices stay valid during the loop.
    if (--busy_ > 0 || !killed_) return;
    killed_ = false;
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& t) { return t->stopped && !t->running; }),
                 tasks_.end());
}

void Sequencer::AfterUpdate() {
    if (tasks_.empty()) return;
    ++busy_;
    ++pass_;
    const Engine::Clock& clock = engine_.clock();
    size_t n = tasks_.size();  // sequences started during the pass already ran to their first wait
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineTask* t = tasks_[i].get();
        if (t->stopped || t->running) continue;
        RoutineWait::Kind kind = t->wait.kind;
        if (kind == RoutineWait::Kind::None || kind == RoutineWait::Kind::EndOfFrame) continue;
        // A wait begun in frame 7 is first looked at in frame 8, so even a wait of zero seconds
        // lasts until the next frame.
        if (t->frame >= clock.frameCount) continue;
        if (!OwnerRunnable(t)) {
            Kill(t);
            continue;
        }
        bool ready = false;
        switch (kind) {
            case RoutineWait::Kind::Seconds: ready = clock.time + kTimeEpsilon >= t->target; break;
            case RoutineWait::Kind::RealSeconds: ready = clock.unscaledTime + kTimeEpsilon >= t->target; break;
            case RoutineWait::Kind::NextFrame: ready = true; break;
            case RoutineWait::Kind::Until: ready = !t->wait.predicate || t->wait.predicate(); break;
            case RoutineWait::Kind::While: ready = !t->wait.predicate || !t->wait.predicate(); break;
            default: break;
        }
        if (ready && !t->stopped) Resume(t);
    }
    Leave();
}

void Sequencer::EndOfFrame() {
    // Raised even with no tasks. A wait recorded at pass 4 is resumed when this makes it 5; if the
    // sequence then waits for the end of frame again, it records 5 and is held until a later call.
    ++pass_;
    if (tasks_.empty()) return;
    ++busy_;
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineTask* t = tasks_[i].get();
        if (t->stopped || t->running || t->wait.kind != RoutineWait::Kind::EndOfFrame) continue;
        if (t->pass >= pass_) continue;  // began waiting during this very pass
        if (!OwnerRunnable(t)) {
            Kill(t);
            continue;
        }
        Resume(t);
    }
    Leave();
}

void Sequencer::OnComponentDisabled(Component* c, bool objectDeactivated) {
    // Disabling just the component leaves its sequences running; deactivating its object ends
    // them.
    if (objectDeactivated) StopAll(c);
}

void Sequencer::OnComponentDestroyed(Component* c) { StopAll(c); }

void Sequencer::OnSceneUnloaded() {
    // Owners that the load destroyed have already stopped theirs; this catches any owner that
    // went away without telling (and keeps those on objects that survive the load).
    if (tasks_.empty()) return;
    ++busy_;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        detail::RoutineTask* t = tasks_[i].get();
        if (!t->stopped && !OwnerRunnable(t)) Kill(t);
    }
    Leave();
}

// ---------------------------------------------------------------- facade

namespace {
Sequencer* sequencer() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<Sequencer>() : nullptr;
}
}  // namespace

RoutineHandle StartRoutine(Component* owner, Routine routine) {
    Sequencer* s = sequencer();
    if (!s) {
        Log::Error("StartRoutine: no engine with timed sequences is running");
        return {};
    }
    return s->Start(owner, std::move(routine));
}

void StopRoutine(RoutineHandle handle) {
    if (Sequencer* s = sequencer()) s->Stop(handle);
}

void StopAllRoutines(Component* owner) {
    if (Sequencer* s = sequencer()) s->StopAll(owner);
}

bool IsRoutineRunning(RoutineHandle handle) {
    Sequencer* s = sequencer();
    return s && s->IsRunning(handle);
}

}  // namespace eng
