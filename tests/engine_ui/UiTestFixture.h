#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuilder.h"

// An engine with scripted input and a 1080 x 1920 screen (restored afterwards).
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Screen::SetSize(1080, 1920);
        eng::Input::SetSource(input);
    }
    void TearDown() override { eng::Screen::SetSize(1080, 1920); }

    eng::CanvasSystem& ui() { return *engine.GetSystem<eng::CanvasSystem>(); }
    void Frame(float dt = 0.02f) { engine.Frame(dt); }
    // Press at a screen point (pixels, origin bottom-left), then release at `to`.
    void Tap(eng::Vector2 at, eng::Vector2 to) {
        input->HoldPointer(at.x, at.y);
        Frame();
        input->MovePointer(to.x, to.y);
        Frame();
        input->ReleasePointer();
        Frame();
    }
    void Tap(eng::Vector2 at) { Tap(at, at); }

    eng::Engine engine;
    std::shared_ptr<eng::ScriptedInput> input = std::make_shared<eng::ScriptedInput>();
};
