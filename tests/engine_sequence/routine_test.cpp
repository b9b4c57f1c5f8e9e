/*
 * Exercises timed sequences written as coroutines: when they resume within a frame, and what ends
 * them. StartRoutine runs the body up to its first wait and engine.Frame drives the rest, so the
 * tests count frames to predict what has happened. The evidence is the lines pushed to the shared
 * g_log, which the fixture clears before a test, and counters raised when a coroutine frame is
 * destroyed. Such a counter must outlive its sequence, since destroying the frame writes through
 * the pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/sequence/Routine.h"
#include "support/CaseName.h"

using namespace eng;

namespace {

std::vector<std::string> g_log;

// Logs its own frame callbacks, so sequences can be placed among them.
struct Host : Component {
    ENG_COMPONENT(Host)
public:
    bool logFrames = false;
    void Update() override {
        if (logFrames) g_log.push_back("Update");
    }
    void LateUpdate() override {
        if (logFrames) g_log.push_back("LateUpdate");
    }
};

// Counts how many frames of a sequence were freed.
struct FrameGuard {
    int* freed;
    // Runs both when the body finishes and when a suspended frame is destroyed, so one count
    // covers normal ends, stops and exceptions.
    ~FrameGuard() { ++*freed; }
};

Routine WaitOnce(WaitAwaiter wait, long* resumedAt) {
    co_await std::move(wait);
    *resumedAt = Time::frameCount();
}

// The name is a by-value parameter because the loop uses it after suspending; a reference could
// dangle by then. The loop has no exit, so the guard is released only when something outside ends
// the sequence. The first line is logged at the start, before any frame.
Routine LogEveryFrame(std::string name, int* freed) {
    FrameGuard guard{freed};
    for (;;) {
        g_log.push_back(name);
        co_await next_frame();
    }
}

Routine Child(int* freed) {
    FrameGuard guard{freed};
    g_log.push_back("child begins");
    co_await next_frame();
    co_await next_frame();
    g_log.push_back("child ends");
}

Routine Parent(int* freed) {
    FrameGuard guard{freed};
    g_log.push_back("parent begins");
    // Awaiting the child starts it at once and holds the parent here until it ends; the parent
    // then goes on in the same frame as the child's last step.
    co_await Child(freed);
    g_log.push_back("parent continues");
    co_await next_frame();
    g_log.push_back("parent ends");
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        host = engine.CreateObject("host")->AddComponent<Host>();
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    Engine engine;
    Host* host = nullptr;
};

}  // namespace

struct WaitCase {
    const char* name;
    int kind;  // 0 game seconds, 1 real seconds, 2 next frame, 3 until (true from frame 4)
    float seconds;
    float dt;
    float timeScale;
    long expectedFrame;  // -1: still waiting after 60 frames
};
TESTSUPPORT_PRINT_CASE_NAME(WaitCase)

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesInTheRightFrame) {
    const WaitCase& c = GetParam();
    engine.SetTimeScale(c.timeScale);
    WaitAwaiter wait = c.kind == 0   ? wait_seconds(c.seconds)
                       : c.kind == 1 ? wait_real_seconds(c.seconds)
                       : c.kind == 2 ? next_frame()
                                     : wait_until([] { return Time::frameCount() >= 4; });
    long resumedAt = -1;
    RoutineHandle h = StartRoutine(host, WaitOnce(std::move(wait), &resumedAt));
    ASSERT_TRUE(h);
    // The loop stops at the first resume, so the count recorded is the frame of that resume. A
    // case expecting -1 runs the full 60 frames and must leave the handle still running.
    for (int i = 0; i < 60 && resumedAt < 0; ++i) engine.Frame(c.dt);
    EXPECT_EQ(resumedAt, c.expectedFrame);
    EXPECT_EQ(IsRoutineRunning(h), c.expectedFrame < 0);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(WaitCase{"GameSeconds", 0, 0.3f, 0.1f, 1.0f, 3},  // float sums: 3 x 0.1 < 0.3f
                      WaitCase{"GameSecondsPartialFrame", 0, 0.25f, 0.1f, 1.0f, 3},
                      WaitCase{"GameSecondsHalfSpeed", 0, 0.2f, 0.1f, 0.5f, 4},
                      WaitCase{"GameSecondsPaused", 0, 0.3f, 0.1f, 0.0f, -1},
                      WaitCase{"RealSecondsPaused", 1, 0.3f, 0.1f, 0.0f, 3},
                      WaitCase{"RealSecondsAt60Hz", 1, 0.5f, 1.0f / 60.0f, 1.0f, 30},
                      WaitCase{"ZeroSecondsStillWaitsAFrame", 0, 0.0f, 0.1f, 1.0f, 1},
                      WaitCase{"NegativeSecondsActLikeZero", 0, -5.0f, 0.1f, 1.0f, 1},
                      WaitCase{"NextFrame", 2, 0.0f, 0.1f, 1.0f, 1},
                      WaitCase{"NextFramePaused", 2, 0.0f, 0.1f, 0.0f, 1}, WaitCase{"Until", 3, 0.0f, 0.1f, 1.0f, 4}),
    testsupport::CaseName());

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenBetweenUpdateAndLateUpdate) {
    host->logFrames = true;
    // The lambda captures nothing and takes the name as a parameter: parameters are kept in the
    // coroutine frame, whereas captures stay in the lambda object.
    auto seq = [](std::string name) -> Routine {
        g_log.push_back(name + " starts");
        co_await next_frame();
        g_log.push_back(name + " resumes");
        co_await end_of_frame();
        g_log.push_back(name + " end of frame");
        // Awaited during the end-of-frame step itself, so it waits for the end of the following
        // frame rather than resuming at once.
        co_await end_of_frame();
        g_log.push_back(name + " next end of frame");
    };
    StartRoutine(host, seq("a"));
    StartRoutine(host, seq("b"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"a starts", "b starts"}));
    g_log.clear();
    Frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Update", "a resumes", "b resumes", "LateUpdate", "a end of frame",
                                               "b end of frame", "Update", "LateUpdate", "a next end of frame",
                                               "b next end of frame"}));
}

TEST_F(RoutineTest, EndOfFrameAwaitedDuringUpdateResumesThatSameFrame) {
    struct Starter : Component {
        ENG_COMPONENT(Starter)
    public:
        bool started = false;
        void Update() override {
            if (started) return;
            // Set before starting, so later Updates do not start another; a second sequence would
            // add an "eof 2" line.
            started = true;
            StartRoutine(this, []() -> Routine {
                co_await end_of_frame();
                g_log.push_back("eof " + std::to_string(Time::frameCount()));
            }());
        }
    };
    engine.CreateObject("starter")->AddComponent<Starter>();
    Frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"eof 1"}));
}

TEST_F(RoutineTest, SwitchingTheObjectOffEndsItForGood) {
    GameObject* parent = engine.CreateObject("parent");
    host->transform()->SetParent(parent->transform());
    int freed = 0;
    RoutineHandle h = StartRoutine(host, LogEveryFrame("tick", &freed));
    Frames(1);
    parent->SetActive(false);  // a parent switched off takes the owner out of the hierarchy
    // Checked without running a frame: the switch itself ends the sequence and frees its frame.
    EXPECT_FALSE(IsRoutineRunning(h));
    EXPECT_EQ(freed, 1);
    parent->SetActive(true);
    g_log.clear();
    Frames(3);
    EXPECT_TRUE(g_log.empty()) << "switching the owner on again does not bring the old sequence back";
}

TEST_F(RoutineTest, SwitchingItsOwnObjectOffFromInsideFinishesTheStepThenEnds) {
    int freed = 0;
    RoutineHandle h = StartRoutine(host, [](Host* self, int* freed) -> Routine {
        FrameGuard guard{freed};
        co_await next_frame();
        // The coroutine frame cannot be destroyed under the step that is running in it, so the end
        // is held back until the next co_await gives control back.
        self->gameObject()->SetActive(false);
        g_log.push_back("the step goes on");
        co_await next_frame();
        g_log.push_back("never");
    }(host, &freed));
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"the step goes on"}));
    EXPECT_FALSE(IsRoutineRunning(h));
    EXPECT_EQ(freed, 1);
    host->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItRunning) {
    int freed = 0;
    RoutineHandle h = StartRoutine(host, LogEveryFrame("tick", &freed));
    host->SetEnabled(false);
    g_log.clear();
    Frames(2);
    EXPECT_EQ(g_log.size(), 2u);
    EXPECT_TRUE(IsRoutineRunning(h));
    // Switched off while disabled: the engine does not report it, but it must still end.
    host->gameObject()->SetActive(false);
    g_log.clear();
    Frames(2);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(freed, 1);
}

TEST_F(RoutineTest, DestroyedOwnerNeverResumesAndItsFrameIsFreed) {
    struct Case {
        const char* what;
        bool wholeObject;
    };
    for (Case c : {Case{"object", true}, Case{"component", false}}) {
        SCOPED_TRACE(c.what);
        Host* owner = engine.CreateObject("owner")->AddComponent<Host>();
        int freed = 0;
        StartRoutine(owner, LogEveryFrame("tick", &freed));
        if (c.wholeObject) Destroy(owner->gameObject());
        else Destroy(owner);
        g_log.clear();
        Frames(1);  // the destroy lands at the end of this frame
        EXPECT_EQ(freed, 1);
        // Drops anything the sequence logged during the frame in which its owner was still alive.
        g_log.clear();
        Frames(3);
        EXPECT_TRUE(g_log.empty());
    }
}

TEST_F(RoutineTest, StopByHandleLeavesTheOthersRunning) {
    int freedA = 0, freedB = 0;
    RoutineHandle a = StartRoutine(host, LogEveryFrame("a", &freedA));
    RoutineHandle b = StartRoutine(host, LogEveryFrame("b", &freedB));
    StopRoutine(a);
    StopRoutine(a);                // twice: nothing more
    StopRoutine(RoutineHandle{});  // empty: nothing
    EXPECT_EQ(freedA, 1);
    g_log.clear();
    Frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b", "b"}));
    EXPECT_TRUE(IsRoutineRunning(b));
    StopAllRoutines(host);
    EXPECT_EQ(freedB, 1);
}

TEST_F(RoutineTest, StoppingItselfEndsAtTheNextWait) {
    // Static, so the lambda can use it without a capture. The handle is assigned only after
    // StartRoutine returns, and the body runs up to its first wait inside that call, so the wait
    // must come before StopRoutine(self).
    static RoutineHandle self;
    self = StartRoutine(host, []() -> Routine {
        co_await next_frame();
        StopRoutine(self);
        g_log.push_back("rest of the step still runs");
        co_await next_frame();
        g_log.push_back("never");
    }());
    Frames(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"rest of the step still runs"}));
    EXPECT_FALSE(IsRoutineRunning(self));
}

TEST_F(RoutineTest, NestedSequenceRunsInsideItsParent) {
    int freed = 0;
    RoutineHandle h = StartRoutine(host, Parent(&freed));
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent begins", "child begins"}));
    // The child has two waits: frame 1 ends the first and logs nothing, frame 2 ends the second
    // and lets the parent continue, frame 3 ends the parent's own wait.
    Frames(1);
    EXPECT_EQ(g_log.size(), 2u);
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent continues"}));
    EXPECT_EQ(freed, 1) << "the child's frame is freed as soon as it ends";
    Frames(1);
    EXPECT_EQ(g_log.back(), "parent ends");
    EXPECT_FALSE(IsRoutineRunning(h));
    EXPECT_EQ(freed, 2);
}

TEST_F(RoutineTest, StoppingTheParentFreesTheNestedChild) {
    int freed = 0;
    RoutineHandle h = StartRoutine(host, Parent(&freed));
    Frames(1);  // the child is waiting
    StopRoutine(h);
    // Two, because the waiting child's frame goes with the parent's.
    EXPECT_EQ(freed, 2);
    Frames(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent begins", "child begins"}));
}

TEST_F(RoutineTest, RefusedOnAnInactiveOrMissingOwner) {
    Log::StartCapture();
    host->gameObject()->SetActive(false);
    bool ran = false;
    auto body = [](bool* ran) -> Routine {
        *ran = true;
        co_return;
    };
    // Calling body only creates the coroutine; since the start is refused, not even the part
    // before a first wait may run.
    EXPECT_FALSE(StartRoutine(host, body(&ran)));
    EXPECT_FALSE(StartRoutine(nullptr, body(&ran)));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Log::Contains("Couldn't start a timed sequence because the game object 'host' is inactive"));
    EXPECT_TRUE(Log::Contains("a timed sequence needs a live owner"));
    Log::StopCapture();
}

TEST_F(RoutineTest, SceneLoadEndsTheSequencesOfItsObjects) {
    int freed = 0;
    engine.RegisterScene("a", [&](Engine& e) {
        StartRoutine(e.CreateObject("scene host")->AddComponent<Host>(), LogEveryFrame("scene", &freed));
    });
    engine.RegisterScene("b", [](Engine&) {});
    engine.LoadSceneNow("a");
    GameObject* keeper = engine.CreateObject("keeper");
    keeper->dontDestroyOnLoad = true;
    static int keptFreed;  // freed with the engine, after this body has returned
    // A static keeps its value when the tests are repeated in one process, so it is reset here.
    keptFreed = 0;
    StartRoutine(keeper->AddComponent<Host>(), LogEveryFrame("kept", &keptFreed));
    engine.LoadSceneNow("b");
    EXPECT_EQ(freed, 1);
    g_log.clear();
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"kept"})) << "objects that survive the load keep theirs";
}

TEST_F(RoutineTest, ExceptionEndsTheSequenceWithALogLine) {
    Log::StartCapture();
    int freed = 0;
    RoutineHandle h = StartRoutine(host, [](int* freed) -> Routine {
        FrameGuard guard{freed};
        co_await next_frame();
        // An int is not a std::exception, so the engine must catch more than that family.
        // Unwinding destroys the guard, which gives freed its 1.
        throw 42;
    }(&freed));
    Frames(1);
    EXPECT_FALSE(IsRoutineRunning(h));
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(Log::Contains("A timed sequence raised an exception and was stopped"));
    Log::StopCapture();
}
