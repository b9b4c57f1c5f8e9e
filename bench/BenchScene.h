#pragma once
// The game scene loaded as a returning player finds it (tutorial done, seed 1), a few frames in:
// where the game-level benchmarks start from.
#include <memory>

#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "game/core/GameLogic.h"
#include "game/progression/Var.h"

inline std::unique_ptr<eng::Engine> LoadedGameScene() {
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
