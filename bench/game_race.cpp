// How fast the headless game runs a whole race: the autopilot plays level 0 from the start line
// to the race's end, on one core. "game_s_per_wall_s" is the figure that matters: game seconds
// simulated per second of wall time (scene build included), with effects and sounds on.
// "sound_objects_made_in_race" counts sound objects the pool had to make after the first frame
// (0 while no more than 30 play at once; "most_sounds_playing" says how many did).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "content/GameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/presentation/ObjectPooling.h"
#include "game/progression/Var.h"

namespace {

std::string TempDataFolder() {
    char pattern[] = "/tmp/fliptide-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

struct RaceFigures {
    double gameSeconds = 0;
    int soundObjectsCreatedInRace = 0;  // by the pool after the first frame
    int mostSoundsOut = 0;              // sound objects playing at once
};

// One race; returns the game seconds it lasted and what the sound pool did.
RaceFigures Race(uint32_t seed) {
    Var::ResetToInitialValues();
    GameLogic::afterLoad = [] { Var::tutorialCompleted = true; };
    eng::Random::InitState(seed);
    eng::Engine engine;
    Autopilot autopilot;
    eng::Input::SetSource(autopilot.input());
    content::RegisterGameScenes(engine);
    engine.LoadSceneNow("GameScene");
    bool started = false;
    double start = 0;
    RaceFigures out;
    int createdAfterFirstFrame = -1;
    for (long i = 0; i < 60L * 600; ++i) {
        if (ObjectPooling* pool = ObjectPooling::Instance.get(); pool && i > 0) {
            if (createdAfterFirstFrame < 0) createdAfterFirstFrame = pool->createdCount();
            out.soundObjectsCreatedInRace = pool->createdCount() - createdAfterFirstFrame;
            out.mostSoundsOut =
                std::max(out.mostSoundsOut, pool->createdCount() - static_cast<int>(pool->availableCount()));
        }
        GameLogic* logic = The::gameLogic.get();
        if (!logic) break;
        if (!started && logic->gameState == GameState::Gameplay) {  // the autopilot pressed play
            started = true;
            start = eng::Time::time();
        }
        if (started && logic->gameState == GameState::GameOver) break;
        autopilot.Drive();
        engine.Frame(1.0f / 60.0f);
    }
    GameLogic::afterLoad = nullptr;
    out.gameSeconds = eng::Time::time() - start;
    return out;
}

void FullRace(benchmark::State& state) {
    eng::Log::SetEcho(false);
    static const std::string folder = TempDataFolder();
    eng::Application::SetPersistentDataPath(folder);
    uint32_t seed = static_cast<uint32_t>(state.range(0));
    double gameSeconds = 0;
    int created = 0, mostOut = 0;
    for (auto _ : state) {
        RaceFigures f = Race(seed);
        gameSeconds += f.gameSeconds;
        created = std::max(created, f.soundObjectsCreatedInRace);
        mostOut = std::max(mostOut, f.mostSoundsOut);
    }
    state.counters["sound_objects_made_in_race"] = created;
    state.counters["most_sounds_playing"] = mostOut;
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(FullRace)
    ->Name("full_race/seed")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_MAIN();
