// What the race's interface costs per frame: layout and draw list of the screen canvas with the
// in-race display (place label, boost message, a coin pop-up) or the result screen after a win
// (confetti, crown, cup, buttons) open, on the 1080 x 1920 reference at 540 x 960 pixels.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchScene.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/gfx/UIDraw.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/CanvasSystem.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/progression/MissionObjectUI.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"

namespace {

std::unique_ptr<eng::Engine> Scene(bool result) {
    auto engine = LoadedGameScene();
    GameLogic* logic = The::gameLogic.get();
    logic->gameState = GameState::Gameplay;
    engine->Frame(1.0f / 60.0f);
    if (result) {
        // The day's missions done: the race end goes straight to the result.
        if (MissionScreen* missions = The::missionScreen.get())
            for (auto& card : missions->missions)
                if (card) card->challangeCurrentValue = card->challangeCompleteValue;
        Var::scoreInRun = 150;
        The::player->racePosition = 1;
        logic->GameOver(GameOverType::WinRace, 0.0f);
        for (int i = 0; i < 90; ++i) engine->Frame(1.0f / 60.0f);  // open, counting, confetti falling
    } else if (auto* display = dynamic_cast<InGameScreen*>(The::gameUI->inGameScreen.get())) {
        display->ShowActionMessage(InGameScreen::ActionMessageType::LandingPerfect, 2);
        display->CreateCurrencyAddEffect(24, CurrencyType::Primary);
        engine->Frame(1.0f / 60.0f);
    }
    return engine;
}

void InterfaceFrame(benchmark::State& state) {
    auto engine = Scene(state.range(0) == 1);
    eng::CanvasSystem* canvases = eng::CanvasSystem::Get();
    eng::UIDrawList list;
    size_t batches = 0;
    for (auto _ : state) {
        canvases->UpdateLayout();
        canvases->BuildDrawList(540, 960, list);
        batches = list.batches.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["batches"] = static_cast<double>(batches);
    state.SetLabel(state.range(0) == 1 ? "result after a win" : "in-race display");
}

}  // namespace

BENCHMARK(InterfaceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
