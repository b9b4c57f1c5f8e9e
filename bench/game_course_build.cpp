// What laying out a race costs: the whole course of a level (every piece, shore and cloud
// instantiated, switched off) and the world's templates the scene builds every load.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/Tuning.h"
#include "content/world/WorldContent.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "game/progression/Var.h"
#include "game/world/Cloud.h"
#include "game/world/World.h"

namespace {

// Times World::Start alone. Each iteration gets a new engine and world, because Start fills the
// world it is called on.
void LayCourse(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    eng::Log::SetEcho(false);
    content::Tuning tuning = content::LoadTuning();
    size_t pieces = 0, clouds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<eng::Engine>();
        // The reset has to come before the two assignments, or it would overwrite them. Reseeding
        // in each iteration makes every pass draw from the same random sequence.
        Var::ResetToInitialValues();
        Var::tutorialCompleted = true;
        Var::startingLevel = level;
        eng::Random::InitState(1);
        content::WorldScene scene = content::BuildWorld(*engine, tuning, nullptr);
        for (eng::GameObject* root : scene.roots) root->SetActive(true);  // wakes; setup waits for Start
        state.ResumeTiming();

        scene.world->Start();

        state.PauseTiming();
        // Read while the engine still holds the world. Each iteration overwrites the counts, so
        // the counters show the last one.
        pieces = scene.world->generatedPieces.size();
        clouds = scene.world->clouds.size();
        // Torn down by hand while the clock is paused; left to the end of the loop body, the
        // destructor would run in timed code.
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["clouds"] = static_cast<double>(clouds);
}

// The reverse of LayCourse: BuildWorld is timed and Start is never called.
void WorldTemplates(benchmark::State& state) {
    eng::Log::SetEcho(false);
    content::Tuning tuning = content::LoadTuning();
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<eng::Engine>();
        state.ResumeTiming();
        content::WorldScene scene = content::BuildWorld(*engine, tuning, nullptr);
        benchmark::DoNotOptimize(scene.world);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}

}  // namespace

// The argument is the starting level, so the runs cover levels 0 and 20.
BENCHMARK(LayCourse)
    ->Name("course_build/level")
    ->Arg(0)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(WorldTemplates)
    ->Name("world_templates")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
