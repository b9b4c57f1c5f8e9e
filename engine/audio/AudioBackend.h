#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vector.h"

namespace eng {

// What one voice should sound like this frame. The audio system does all the spatial maths
// itself: the backend only places the voice around a listener that sits at the origin
// looking down -z (right-handed, as OpenAL has it) and applies the final gain.
struct VoiceParams {
    float gain = 1.0f;   // final, 0 ... 1, master volume not included
    float pitch = 1.0f;  // > 0; a paused voice is paused instead
    bool loop = false;
    bool positioned = false;               // false: centred, no panning
    Vector3 direction{0.0f, 0.0f, -1.0f};  // listener space, unit length, when positioned
};

// A small set of voices on one output. Voices are numbered 0 ... voiceCount() - 1; the audio
// system decides which playback gets which. Every call must be safe on any voice number and
// any buffer id, including after the device went away: failures are logged by the backend
// once and otherwise ignored.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string name() const = 0;
    virtual int voiceCount() const = 0;
    // False once the output device is gone (unplugged, server died).
    virtual bool healthy() const { return true; }

    // 0 when the clip cannot be uploaded.
    virtual uint32_t CreateBuffer(const AudioClip& clip) = 0;
    virtual void DeleteBuffer(uint32_t buffer) = 0;

    virtual void StartVoice(int voice, uint32_t buffer, const VoiceParams& params, float offsetSeconds) = 0;
    virtual void UpdateVoice(int voice, const VoiceParams& params) = 0;
    virtual void SetVoicePaused(int voice, bool paused) = 0;
    virtual void SeekVoice(int voice, float offsetSeconds) = 0;
    // Stops the voice and lets go of its buffer.
    virtual void StopVoice(int voice) = 0;

    virtual void SetMasterGain(float gain) = 0;

    // Devices that mix only when asked: `frames` interleaved stereo frames. False otherwise.
    virtual bool Render(int16_t* /*out*/, int /*frames*/) { return false; }
};

// The null twin: no voices, so every playback is silent and runs on the game clock alone.
class NullAudioBackend final : public AudioBackend {
public:
    std::string name() const override { return "silent"; }
    int voiceCount() const override { return 0; }
    uint32_t CreateBuffer(const AudioClip&) override { return 0; }
    void DeleteBuffer(uint32_t) override {}
    void StartVoice(int, uint32_t, const VoiceParams&, float) override {}
    void UpdateVoice(int, const VoiceParams&) override {}
    void SetVoicePaused(int, bool) override {}
    void SeekVoice(int, float) override {}
    void StopVoice(int) override {}
    void SetMasterGain(float) override {}
};

// OpenAL Soft outputs. Both return null and fill `error` when the device cannot be used.
// deviceName empty: the system's default output.
std::unique_ptr<AudioBackend> OpenOpenALDevice(const std::string& deviceName, int maxVoices, std::string* error);
// A device that mixes only in Render(): 16-bit stereo at `sampleRate`, deterministic.
std::unique_ptr<AudioBackend> OpenOpenALLoopback(int sampleRate, int maxVoices, std::string* error);

}  // namespace eng
