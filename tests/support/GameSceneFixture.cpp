/*
 * Builds a real scene in an engine that the test then steps by hand. SetUp makes the data folder
 * and resets the statics, PrepareDrawing may choose a renderer, LoadScene creates the engine, and
 * Frames and Seconds advance it. The engine exists only from LoadScene to TearDown, so LoadScene
 * must come before any stepping.
 */
#include "support/GameSceneFixture.h"

#include <cmath>

#include "content/GameScene.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/core/The.h"
#include "game/platform/NativeMessageQueue.h"
#include "game/progression/MissionObjectUI.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"

namespace testsupport {

void GameSceneFixture::SetUp() {
    data = std::make_unique<TempDataDir>();
    Var::ResetToInitialValues();  // statics outlive scenes, and so tests
    eng::Log::StartCapture();
    eng::Log::SetEcho(false);
}

void GameSceneFixture::TearDown() {
    // The engine goes first, while log capture and the data folder still exist.
    engine.reset();
    eng::Log::SetEcho(true);
    eng::Log::StopCapture();
    data.reset();
}

void GameSceneFixture::PrepareDrawing(const DrawCase& drawing) {
    prepare = nullptr;
    if (!drawing.renderer) return;
    const bool draws = drawing.drawsFrames;
    // Captures a copy of the flag, so the drawing case need not outlive this call.
    prepare = [draws](eng::Engine& e) {
        e.AddSystem<eng::RenderSystem>(e, std::make_unique<eng::NullRenderBackend>(draws));
    };
}

void GameSceneFixture::LoadScene(const std::string& scene) {
    eng::Random::InitState(seed);
    engine = std::make_unique<eng::Engine>();
    // As the game runs: the plug-in's answers and their timeouts are handled at each frame start.
    engine->AddSystem<NativeMessagePump>(*engine);
    content::RegisterGameScenes(*engine);
    if (prepare) prepare(*engine);
    ASSERT_TRUE(engine->LoadSceneNow(scene));
}

void GameSceneFixture::MissionsAllDone() {
    if (MissionScreen* screen = The::missionScreen.get())
        for (auto& card : screen->missions)
            if (card) {
                card->challangeCurrentValue = card->challangeCompleteValue;
                card->complete = true;
            }
}

void GameSceneFixture::Frames(int count, float frameSeconds) {
    for (int i = 0; i < count; ++i) engine->Frame(frameSeconds);
}

void GameSceneFixture::Seconds(float seconds, float frameSeconds) {
    // Rounds up to whole frames: 0.02 s at 1/60 s is 1.2, so 2 frames. The small subtraction keeps
    // a quotient such as 60.000004 from becoming 61.
    Frames(static_cast<int>(std::ceil(seconds / frameSeconds - 1e-4f)), frameSeconds);
}

}  // namespace testsupport
