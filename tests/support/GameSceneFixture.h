#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "support/TempDataDir.h"

namespace testsupport {

// Runs the real game scene headless: a fresh data folder, a fixed seed, and an engine whose
// clock only moves when the test says so.
class GameSceneFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds "GameScene" (or `scene`) now. Call after preparing the data folder.
    void LoadScene(const std::string& scene = "GameScene");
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
