#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineSystem.h"
#include "engine/math/Vector.h"

namespace eng {

class AudioListener;
class Engine;

// The audio module: the output device, the pool of voices, the clip buffers, the listener and
// the master volume. Every engine has one; it starts silent (no device at all, which is what
// tests and the headless runner want) until the app opens an output.
//
// Per frame: at the start of the frame every playing source advances on the engine clock and
// clips that reached their end stop; at the end of the frame (after LateUpdate, so positions
// are final) voices are started and updated from the sources' settings.
class AudioSystem final : public EngineSystem {
public:
    static constexpr int kDefaultVoices = 32;

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current engine's audio system (null without an engine).
    static AudioSystem* Current();

    // Opens an output device (empty name: the system's default) in place of the current output.
    // Without one (no sound card, CI) it writes one log line, goes silent and returns false;
    // everything keeps working.
    bool OpenDevice(const std::string& deviceName = {}, int maxVoices = kDefaultVoices);
    // An output that mixes only when Render() is called: deterministic, for tests and captures.
    bool OpenLoopback(int sampleRate = 44100, int maxVoices = kDefaultVoices);
    // Any backend (a test's stand-in); null means silent.
    void UseBackend(std::unique_ptr<AudioBackend> backend);
    // Back to silence. Playing sources go on playing, silently.
    void CloseDevice();

    bool silent() const { return backend_->voiceCount() == 0; }
    std::string outputName() const { return backend_->name(); }
    int voiceCount() const { return backend_->voiceCount(); }
    int voicesInUse() const { return backend_->voiceCount() - static_cast<int>(freeVoices_.size()); }
    size_t bufferCount() const { return buffers_.size(); }
    // Mixes `frames` interleaved stereo frames from a loopback output; false for other outputs.
    bool Render(int16_t* out, int frames);

    // Master volume (the listener's gain), 0 ... 1.
    void SetMasterVolume(float volume);
    float masterVolume() const { return master_; }

    // The listener in use, if any.
    AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
    // Loudness of a source before the master volume: volume x volumeScale, faded by distance
    // as far as its spatial blend says.
    float ComputeGain(const AudioSource& source, float volumeScale = 1.0f) const;
    // Distance fade alone: 1 up to minDistance; linear reaches 0 at maxDistance.
    static float DistanceGain(float distance, float minDistance, float maxDistance, AudioRolloffMode mode);

    void BeginFrame() override;
    void EndOfFrame() override;
    void OnComponentDestroyed(Component* c) override;
    void OnSceneUnloaded() override;

private:
    friend class AudioSource;
    friend class AudioListener;
    using Playback = AudioSource::Playback;

    void Install(std::unique_ptr<AudioBackend> backend);
    void DropBackendState();
    void CheckDevice();

    void Track(AudioSource* s);
    void Untrack(AudioSource* s);
    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);

    // False (and one log line per clip) for clips that cannot be played.
    bool Playable(const AudioClipPtr& clip);
    uint32_t BufferFor(const AudioClipPtr& clip);
    void SweepBuffers();
    int AcquireVoice();
    void ReleaseVoice(Playback& p);
    void EndPlayback(Playback& p);
    void Advance(AudioSource& s, double realDt, double scaledDt);
    void Sync(AudioSource& s, const Vector3& listenerPos, const Quaternion& listenerRot);
    void SyncPlayback(Playback& p, bool loop, const VoiceParams& base, float gain, bool paused);

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<int> freeVoices_;
    std::vector<AudioSource*> sources_;  // sources with a playback (or paused)
    std::vector<AudioSource*> walk_;     // the copy of sources_ a frame walks
    std::vector<AudioListener*> listeners_;
    bool warnedListeners_ = false;
    bool warnedLostDevice_ = false;

    struct CachedBuffer {
        std::weak_ptr<AudioClip> clip;
        uint32_t id = 0;
    };
    std::unordered_map<const AudioClip*, CachedBuffer> buffers_;
    std::unordered_map<const AudioClip*, std::weak_ptr<AudioClip>> reportedClips_;
    int uploadsSinceSweep_ = 0;

    float master_ = 1.0f;
    double lastRealtime_ = 0.0;
};

}  // namespace eng
