// Per-frame cost of the timed sequences and tweens at the loads the game can reach
// (the tween capacity the UI asks for is 1500).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/sequence/Routine.h"
#include "engine/sequence/Tween.h"

using namespace eng;

namespace {
struct Host : Component {
    ENG_COMPONENT(Host)
};

Routine Forever(float* sink) {
    for (;;) {
        *sink += 1.0f;
        co_await next_frame();
    }
}

Routine Waiting() {
    for (;;) co_await wait_seconds(1000.0f);
}
}  // namespace

// Tweens that update every frame (a float value tween with a callback each).
static void BM_TweensPerFrame(benchmark::State& state) {
    Engine engine;
    Tween::Init(static_cast<int>(state.range(0)) + 1);
    float sink = 0;
    GameObject* go = engine.CreateObject("owner");
    for (int64_t i = 0; i < state.range(0); ++i)
        Tween::Value(go, 0.0f, 1.0f, 1e9f).SetOnUpdate([&sink](float v) { sink += v; });
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweensPerFrame)->Arg(100)->Arg(1500);

// Sequences resumed every frame, and sequences that only wait (checked, not resumed).
static void BM_RoutinesPerFrame(benchmark::State& state) {
    Engine engine;
    Host* host = engine.CreateObject("host")->AddComponent<Host>();
    float sink = 0;
    bool resumeEveryFrame = state.range(1) != 0;
    for (int64_t i = 0; i < state.range(0); ++i) {
        if (resumeEveryFrame) StartRoutine(host, Forever(&sink));
        else StartRoutine(host, Waiting());
    }
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesPerFrame)->Args({100, 1})->Args({1000, 1})->Args({1000, 0});

// Starting and stopping: a delayed call made and cancelled, a sequence started and stopped.
static void BM_StartAndCancel(benchmark::State& state) {
    Engine engine;
    Host* host = engine.CreateObject("host")->AddComponent<Host>();
    for (auto _ : state) {
        int id = Tween::DelayedCall(host, 1.0f, [] {}).id();
        Tween::Cancel(id);
        StopRoutine(StartRoutine(host, Waiting()));
    }
}
BENCHMARK(BM_StartAndCancel);

BENCHMARK_MAIN();
