// What the boat shop costs: opening it the first time (every boat's card built, each with a copy
// of the boat's model turning live on it), and a frame with the shop open: the whole headless
// frame, the interface's layout and draw list on the 1080 x 1920 reference at 540 x 960 pixels,
// the CPU half of a drawn frame (layout, draw list and the cards' 3D passes, no GL), and a whole
// frame drawn offscreen at 540 x 960 on whatever GL the machine has (Mesa's software renderer
// here: real_time includes waiting for the picture).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchScene.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/gfx/UIDraw.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Offscreen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UIModelView.h"
#include "engine/ui/CanvasSystem.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/progression/Var.h"
#include "game/shop/ShopMenu.h"

namespace {

std::unique_ptr<eng::Engine> Scene() { return LoadedGameScene(); }

void OpenShopFirstTime(benchmark::State& state) {
    size_t cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = Scene();
        ShopMenu* shop = The::shopMenu.get();
        state.ResumeTiming();
        MenuScreen::Open(shop, true);
        state.PauseTiming();
        cards = 0;
        for (const auto& c : shop->cards())
            if (c->graphics() && c->graphicsHolder && c->graphicsHolder->GetComponent<eng::UIModelView>()) ++cards;
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["live_model_cards"] = static_cast<double>(cards);
}

// The last one draws the same frame with the cards' models switched off, for their share.
enum FrameKind { kHeadless = 0, kInterfaceOnly = 1, kCpuHalf = 2, kDrawnOffscreen = 3, kDrawnWithoutModels = 4 };

void FrameWithShopOpen(benchmark::State& state) {
    auto engine = Scene();
    MenuScreen::Open(The::shopMenu.get(), true);
    for (int i = 0; i < 30; ++i) engine->Frame(1.0f / 60.0f);  // past the fade-in
    eng::CanvasSystem* canvases = eng::CanvasSystem::Get();
    eng::UIDrawList list;
    const auto kind = static_cast<FrameKind>(state.range(0));
    eng::RenderSystem* rs = nullptr;
    if (kind == kCpuHalf)
        rs = engine->AddSystem<eng::RenderSystem>(*engine, std::make_unique<eng::NullRenderBackend>(true, 540, 960));
    if (kind == kDrawnWithoutModels)
        for (const auto& c : The::shopMenu->cards())
            if (c->graphics()) c->graphics()->gameObject()->SetActive(false);
    if (kind >= kDrawnOffscreen) {
        eng::Picture first;
        std::string why;
        if (!eng::RenderFrameOffscreen(*engine, 540, 960, first, &why)) {
            state.SkipWithError(("no GL: " + why).c_str());
            return;
        }
        rs = engine->GetSystem<eng::RenderSystem>();
    }
    for (auto _ : state) {
        switch (kind) {
            case kInterfaceOnly:
                canvases->UpdateLayout();
                canvases->BuildDrawList(540, 960, list);
                benchmark::DoNotOptimize(list);
                break;
            case kCpuHalf: benchmark::DoNotOptimize(rs->BuildFrame(540, 960)); break;
            case kDrawnOffscreen:
            case kDrawnWithoutModels: rs->RenderOffscreen(540, 960, true); break;
            default: engine->Frame(1.0f / 60.0f); break;
        }
    }
    if (kind == kInterfaceOnly) state.counters["batches"] = static_cast<double>(list.batches.size());
    if (rs) {
        state.counters["draw_calls"] = rs->stats().drawCalls;
        state.counters["ui_draw_calls"] = rs->stats().uiDrawCalls;
        state.counters["card_models"] = rs->stats().uiModelViews;
    }
    const char* labels[] = {"whole headless frame", "interface layout + draw list", "CPU half of a drawn frame",
                            "frame drawn offscreen (GL)", "frame drawn offscreen (GL), cards' models off"};
    state.SetLabel(labels[kind]);
}

}  // namespace

BENCHMARK(OpenShopFirstTime)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FrameWithShopOpen)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
