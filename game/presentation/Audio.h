#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vector.h"
#include "game/presentation/AudioGroup.h"

class GameSound;

// The game's one-shot sound player: every play takes an idle sound object from the pool,
// starts it and hands it back once the clip has had time to finish.
class Audio {
public:
    // The global sound switch ("AudioEnabled" in the preferences).
    static inline bool enabled = false;
    // Flips the switch and applies it to everything that sounds, running loops included: off
    // silences the whole mix at once.
    static void SetEnabled(bool on);
    // The mix's loudness for a wanted level: nothing while the switch is off.
    static float MixVolume(float wanted) { return enabled ? wanted : 0.0f; }

    // The latest clips that really started, oldest first (read by tests and the headless report).
    struct Played {
        std::string clip;
        float volume;
        bool loop;
    };
    static constexpr size_t kPlayedKept = 64;
    static inline std::vector<Played> played;

    static GameSound* PlayClipAt(const eng::AudioClipPtr& clip, const eng::Vector3& pos, float vol = 1.0f,
                                 float spacBl = 1.0f, bool useTimeScale = true, bool loop = false);
    static GameSound* PlayClipAt(const AudioGroupPtr& group, const eng::Vector3& pos, float vol = 1.0f,
                                 float spacBl = 1.0f, bool useTimeScale = true, bool loop = false);
    static GameSound* PlayClipAt(const std::vector<eng::AudioClipPtr>& clip, const eng::Vector3& pos, float vol = 1.0f,
                                 float spacBl = 1.0f, bool loop = false);

    // Flat interface sounds; `loop` is passed on as the time-scale flag, the sound never loops.
    static GameSound* PlayClip(const eng::AudioClipPtr& clip, float vol = 1.0f, bool loop = false);
    static GameSound* PlayClip(const std::vector<eng::AudioClipPtr>& clips, float vol = 1.0f, bool loop = false);
    static GameSound* PlayClip(const AudioGroupPtr& group, float vol = 1.0f, bool loop = false);
};
