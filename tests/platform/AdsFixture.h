#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "game/platform/AdsManager.h"
#include "game/platform/ExternalMessage.h"
#include "game/platform/NativeMessageQueue.h"
#include "platform/RecordingAdsBridge.h"

// What a handler was told, and how often.
struct Answers {
    std::vector<bool> got;
    AdsManager::Handler Handler() {
        return [this](bool ok) { got.push_back(ok); };
    }
    std::optional<bool> only() const { return got.size() == 1 ? std::optional<bool>(got[0]) : std::nullopt; }
};

// An engine with the message pump and the scene object the plug-in answers to; a fresh
// AdsManager for every test.
class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativeMessageQueue::Clear();
        AdsManager::DestroyInstance();
        engine.AddSystem<NativeMessagePump>(engine);
        receiver = engine.CreateObject(kNativeReceiverName);
        receiver->AddComponent<ExternalMessage>();
        eng::Log::StartCapture();
    }
    void TearDown() override {
        eng::Log::StopCapture();
        AdsManager::DestroyInstance();
        NativeMessageQueue::Clear();
    }

    AdsManager& ads() { return AdsManager::Instance(); }
    RecordingBridge& UseRecordingBridge() {
        auto bridge = std::make_unique<RecordingBridge>();
        RecordingBridge& b = *bridge;
        ads().SetBridge(std::move(bridge));
        return b;
    }
    void Frame(float dt = 0.1f) { engine.Frame(dt); }
    // Frames of `dt` until the engine's real clock reads `t` seconds.
    void RunUntil(double t, float dt = 0.1f) {
        while (eng::Time::unscaledTime() + 1e-4 < t)
            engine.Frame(static_cast<float>(std::min<double>(dt, t - eng::Time::unscaledTime())));
    }

    eng::Engine engine;
    eng::GameObject* receiver = nullptr;
};
