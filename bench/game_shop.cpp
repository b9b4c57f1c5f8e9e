// What the boat shop costs: opening it the first time (every boat's card built, each with a copy
// of the boat's model), and a frame with the shop open (the whole headless frame, and the
// interface's layout and draw list on the 1080 x 1920 reference at 540 x 960 pixels).
#include <benchmark/benchmark.h>

#include <memory>

#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/gfx/UIDraw.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/CanvasSystem.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/progression/Var.h"
#include "game/shop/ShopMenu.h"

namespace {

std::unique_ptr<eng::Engine> Scene() {
    eng::Log::SetEcho(false);
    Var::ResetToInitialValues();
    GameLogic::afterLoad = [] { Var::tutorialCompleted = true; };
    eng::Random::InitState(1);
    auto engine = std::make_unique<eng::Engine>();
    content::RegisterGameScenes(*engine);
    engine->LoadSceneNow("GameScene");
    GameLogic::afterLoad = nullptr;
    for (int i = 0; i < 3; ++i) engine->Frame(1.0f / 60.0f);
    return engine;
}

void OpenShopFirstTime(benchmark::State& state) {
    size_t cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = Scene();
        ShopMenu* shop = The::shopMenu.get();
        state.ResumeTiming();
        MenuScreen::Open(shop, true);
        state.PauseTiming();
        cards = shop->cards().size();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double>(cards);
}

void FrameWithShopOpen(benchmark::State& state) {
    auto engine = Scene();
    MenuScreen::Open(The::shopMenu.get(), true);
    engine->Frame(1.0f / 60.0f);
    eng::CanvasSystem* canvases = eng::CanvasSystem::Get();
    eng::UIDrawList list;
    const bool uiOnly = state.range(0) == 1;
    for (auto _ : state) {
        if (uiOnly) {
            canvases->UpdateLayout();
            canvases->BuildDrawList(540, 960, list);
            benchmark::DoNotOptimize(list);
        } else {
            engine->Frame(1.0f / 60.0f);
        }
    }
    state.counters["batches"] = static_cast<double>(list.batches.size());
    state.SetLabel(uiOnly ? "interface layout + draw list" : "whole headless frame");
}

}  // namespace

BENCHMARK(OpenShopFirstTime)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FrameWithShopOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
