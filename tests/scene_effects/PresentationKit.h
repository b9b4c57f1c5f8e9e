#pragma once
// A small scene for the presentation tests: an engine, its pool and a clock the test drives.
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "game/presentation/Audio.h"
#include "game/presentation/AudioPooledObject.h"
#include "game/presentation/ObjectPooling.h"
#include "tests/engine_audio/AudioTestKit.h"

class PresentationTest : public audiotest::AudioTest {
protected:
    void SetUp() override {
        Audio::enabled = true;
        Audio::played.clear();
        eng::GameObject* go = engine.CreateObject("ObjectPooling");
        pool = go->AddComponent<ObjectPooling>();
        engine.Frame(0.0f);  // the pool fills itself before its first frame
    }
    void TearDown() override {
        Audio::enabled = false;
        eng::Time::SetTimeScale(1.0f);
    }
    // Frames of an exact binary fraction of real time.
    void Real(float seconds, float frame = 0.125f) { Run(seconds, frame); }

    ObjectPooling* pool = nullptr;
};
