/*
 * Gives the audio tests sine clips, an engine scene with sources and a listener, and an output
 * device that makes no sound. The fake device writes each order from the audio system into a
 * shared FakeOutput, which the test reads after running frames. The fixture starts on the engine's
 * own audio system, and UseFake() swaps the device in when a test needs voices or buffers.
 */
#pragma once
// Shared helpers of the audio tests: tone clips, a scene with sources, and a stand-in output
// device that records what the audio system asked of it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace audiotest {

// A mono-style sine whose length is rounded to the nearest sample. The amplitude is a share of
// full scale: 0.5 peaks near 16384. It starts at zero, and zero seconds gives a clip without
// samples.
inline eng::AudioClipPtr Tone(float seconds, float freq = 440.0f, float amplitude = 0.5f, std::string name = "tone") {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = std::move(name);
    c->samples.resize(static_cast<size_t>(std::lround(seconds * c->sampleRate)));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] =
            static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(6.283185307 * freq * i / c->sampleRate)));
    return c;
}

// What the stand-in device was told; shared so it survives the device being replaced.
struct FakeOutput {
    struct Voice {
        bool playing = false;
        bool paused = false;
        uint32_t buffer = 0;
        float offset = 0.0f;
        eng::VoiceParams params;
    };
    std::vector<Voice> voices;
    bool healthy = true;
    float master = 1.0f;
    // Counts up and never down, so it doubles as the source of buffer ids. buffersLive also falls
    // when a buffer is deleted.
    int buffersMade = 0;
    int buffersLive = 0;
};

class FakeBackend final : public eng::AudioBackend {
public:
    // Reads out_ in the body, since the parameter has been moved from by then. Any voices recorded
    // by an earlier device are replaced by idle ones.
    FakeBackend(std::shared_ptr<FakeOutput> out, int voices) : out_(std::move(out)) { out_->voices.assign(voices, {}); }
    std::string name() const override { return "fake"; }
    int voiceCount() const override { return static_cast<int>(out_->voices.size()); }
    bool healthy() const override { return out_->healthy; }
    uint32_t CreateBuffer(const eng::AudioClip&) override {
        ++out_->buffersLive;
        // Incremented before use, so the first id is 1 and 0 stays the mark of a voice without a
        // buffer.
        return static_cast<uint32_t>(++out_->buffersMade);
    }
    void DeleteBuffer(uint32_t) override { --out_->buffersLive; }
    void StartVoice(int v, uint32_t buffer, const eng::VoiceParams& p, float offset) override {
        // Replaces the whole record, which also clears an old pause. at() throws for a voice
        // number outside the pool, so a wrong index fails the test.
        out_->voices.at(v) = {true, false, buffer, offset, p};
    }
    void UpdateVoice(int v, const eng::VoiceParams& p) override { out_->voices.at(v).params = p; }
    void SetVoicePaused(int v, bool paused) override { out_->voices.at(v).paused = paused; }
    void SeekVoice(int v, float offset) override { out_->voices.at(v).offset = offset; }
    // Back to the defaults, so an idle voice reads as not playing, with buffer 0 and offset 0.
    void StopVoice(int v) override { out_->voices.at(v) = {}; }
    void SetMasterGain(float g) override { out_->master = g; }

private:
    std::shared_ptr<FakeOutput> out_;
};

class AudioTest : public ::testing::Test {
protected:
    eng::Engine engine;
    // Must stay below engine, because members are initialised in order and this pointer is fetched
    // from it.
    eng::AudioSystem* audio = engine.GetSystem<eng::AudioSystem>();

    eng::AudioSource* Source(const eng::AudioClipPtr& clip, const eng::Vector3& position = eng::vec3::zero,
                             const std::string& name = "sound") {
        eng::GameObject* go = engine.CreateObject(name);
        go->transform()->SetPosition(position);
        auto* s = go->AddComponent<eng::AudioSource>();
        // Turned off before the clip is set, so a source stays quiet until a test calls Play().
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    }
    eng::AudioListener* Listener(const eng::Vector3& position = eng::vec3::zero,
                                 const eng::Quaternion& rotation = eng::IdentityQuat()) {
        eng::GameObject* go = engine.CreateObject("camera");
        go->transform()->SetPositionAndRotation(position, rotation);
        return go->AddComponent<eng::AudioListener>();
    }
    std::shared_ptr<FakeOutput> UseFake(int voices) {
        // The test and the device share this record, so it can still be read after the device is
        // closed.
        auto out = std::make_shared<FakeOutput>();
        audio->UseBackend(std::make_unique<FakeBackend>(out, voices));
        return out;
    }
    // Frames of an exact binary fraction, so clip ends land on frame boundaries.
    void Run(float seconds, float frame = 0.125f) {
        for (float t = 0.0f; t < seconds - 1e-6f; t += frame) engine.Frame(frame);
    }
};

}  // namespace audiotest
