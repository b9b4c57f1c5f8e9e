#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSystem;

// How a positional sound fades between minDistance and maxDistance.
enum class AudioRolloffMode {
    Linear,       // full volume up to minDistance, silent from maxDistance, a straight line between
    Logarithmic,  // minDistance / distance, held from maxDistance on
};

// A sound emitter on an object. The settings are plain fields, read every frame, so they may be
// changed while the sound plays.
//
// Playback runs on the engine clock, not on the sound card: a playing clip advances by the
// frame's real time x pitch (or, with useTimeScale, by the scaled game time x pitch) and ends
// when it reaches the clip's length. So isPlaying() and time() read the same with or without an
// output device, and game code that waits for a clip to finish behaves the same on a silent CI
// machine. A playback that gets no voice from the device (all taken, or no device) is silent but
// otherwise plays as usual; a looping one keeps asking for a voice every frame.
class AudioSource final : public Component {
    ENG_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    // Copies the settings; the copy starts stopped.
    AudioSource(const AudioSource&) = default;

    AudioClipPtr clip;    // a new clip stops the old one; Play() starts it
    float volume = 1.0f;  // 0 ... 1
    float pitch = 1.0f;   // 0 ... 3, also the playback speed; 0 holds the sound
    bool loop = false;
    bool playOnAwake = true;    // plays the clip every time the source becomes enabled
    float spatialBlend = 0.0f;  // 0 flat, 1 fully positional; between, both mixed
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Linear;
    bool useTimeScale = false;  // pitch and playback follow Time::timeScale (0 holds the sound)

    // Starts the clip from its beginning (also when it was playing or paused).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Holds the clip and every one-shot where they are; UnPause() goes on from there.
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever is playing, with this source's settings and
    // volume x volumeScale; the source's own clip is not touched.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

    // The clip or a one-shot is playing (not paused).
    bool isPlaying() const;
    bool isPaused() const { return state_.paused && hasPlayback(); }
    // Seconds into the clip (0 when stopped).
    float time() const;
    // Moves the playing (or paused) clip to `seconds`, clamped into the clip.
    void SetTime(float seconds);

    // What the source's volume, spatial blend and distance to the listener make of its
    // loudness, 0 ... 1, before the master volume.
    float ComputedGain() const;
    // The clip holds a voice of the output device (false when silent).
    bool hasVoice() const { return state_.main.voice >= 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;

    struct Playback {
        AudioClipPtr clip;
        double time = 0.0;
        float volumeScale = 1.0f;
        int voice = -1;
        bool active = false;
        bool askedForVoice = false;
        bool voicePaused = false;
    };
    // Runtime state: never copied, so clones start stopped and own no voices.
    struct State {
        State() = default;
        State(const State&) {}
        State& operator=(const State&) = delete;
        Playback main;
        std::vector<Playback> oneShots;
        bool paused = false;
        bool tracked = false;  // in the audio system's list of sounding sources
    };

    bool hasPlayback() const { return state_.main.active || !state_.oneShots.empty(); }
    AudioSystem* system() const;

    State state_;
};

}  // namespace eng
