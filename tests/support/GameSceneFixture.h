#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "support/TempDataDir.h"

namespace testsupport {

// How a run stands to drawing: no renderer at all (tools and most tests), a renderer that draws
// frames, or one that never draws (a headless race). Looks are built in the first two only.
struct DrawCase {
    const char* name;
    bool renderer, drawsFrames, built;
};
inline constexpr DrawCase kDrawCases[] = {{"no renderer", false, false, true},
                                          {"a renderer that draws", true, true, true},
                                          {"a renderer that never draws", true, false, false}};

// Runs the real game scene headless: a fresh data folder, a fixed seed, and an engine whose
// clock only moves when the test says so.
class GameSceneFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds "GameScene" (or `scene`) now. Call after preparing the data folder.
    void LoadScene(const std::string& scene = "GameScene");
    // The next scene build gets the renderer of `drawing` (a null backend), or none.
    void PrepareDrawing(const DrawCase& drawing);
    // Marks the day's missions reached, so that a race end goes straight to its result screen
    // instead of the missions screen first.
    void MissionsAllDone();
    // Advances frame by frame with the given frame time.
    void Frames(int count, float frameSeconds = 1.0f / 60.0f);
    // Advances by game seconds (frames of `frameSeconds`).
    void Seconds(float seconds, float frameSeconds = 1.0f / 60.0f);

    template <class T>
    T* Find(bool includeInactive = true) const {
        return engine->FindObjectOfType<T>(includeInactive);
    }
    eng::GameObject* Named(const std::string& name) const { return engine->Find(name); }

    uint32_t seed = 1;
    std::function<void(eng::Engine&)> prepare;  // runs on the new engine before the scene is built
    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<eng::Engine> engine;
};

}  // namespace testsupport
