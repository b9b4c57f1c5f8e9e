// What the loop around the race costs: one scene reload between races (the whole course and
// interface destroyed and built again, up to its first frame) and the interface's work per
// frame (layout and draw list) with every screen built, on the main menu, in a race and with
// the developer panel open.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "content/GameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/CanvasSystem.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/progression/Var.h"
#include "game/ui/DeveloperPanel.h"
#include "game/ui/GuiControl.h"

namespace {

std::string TempDataFolder() {
    char pattern[] = "/tmp/fliptide-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

void Prepare() {
    eng::Log::SetEcho(false);
    static const std::string folder = TempDataFolder();
    eng::Application::SetPersistentDataPath(folder);
    Var::ResetToInitialValues();
    GameLogic::afterLoad = [] {
        Var::tutorialCompleted = true;
        Var::firstRunInSession = false;  // no loading screen between races
    };
    eng::Random::InitState(1);
}

void SceneReload(benchmark::State& state) {
    Prepare();
    eng::Engine engine;
    content::RegisterGameScenes(engine);
    engine.LoadSceneNow("GameScene");
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) {
        engine.LoadSceneNow("GameScene");
        engine.Frame(1.0f / 60.0f);  // creation and first frame: the course is laid out here
    }
    GameLogic::afterLoad = nullptr;
}

// 0: main menu, 1: in a race, 2: developer panel over the menu.
void InterfaceFrame(benchmark::State& state) {
    Prepare();
    eng::Screen::SetSize(540, 960);
    eng::Engine engine;
    content::RegisterGameScenes(engine);
    engine.LoadSceneNow("GameScene");
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);
    GuiControl* ui = The::gameUI.get();
    if (state.range(0) == 1 && ui) ui->StartGame();
    if (state.range(0) == 2 && ui)
        if (auto* panel = ui->GetComponent<DeveloperPanel>()) panel->Toggle();
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);
    eng::CanvasSystem* canvases = engine.GetSystem<eng::CanvasSystem>();
    eng::UIDrawList list;
    size_t triangles = 0, batches = 0;
    for (auto _ : state) {
        canvases->BuildDrawList(540, 960, list);  // lays out every canvas first
        benchmark::DoNotOptimize(list);
    }
    for (auto& b : list.batches) triangles += b.indices.size() / 3;
    batches = list.batches.size();
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["batches"] = static_cast<double>(batches);
    GameLogic::afterLoad = nullptr;
    eng::Screen::SetSize(1080, 1920);
}

}  // namespace

BENCHMARK(SceneReload)
    ->Name("scene_reload")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(InterfaceFrame)
    ->Name("ui_frame/screen")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
