#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vector.h"

class GameSound;

// One-shot sound player of the game. The pooled sound objects and the audio backend come
// with the sound system; until then plays are recorded (and silent).
class Audio {
public:
    static inline bool enabled = false;

    struct Played {
        std::string clip;
        float volume;
        bool loop;
    };
    static constexpr size_t kPlayedKept = 64;  // the latest plays, for tests
    static inline std::vector<Played> played;

    static GameSound* PlayClip(const eng::AudioClipPtr& clip, float volume = 1.0f, bool loop = false) {
        if (!clip) return nullptr;
        if (played.size() >= kPlayedKept) played.erase(played.begin());
        played.push_back({clip->name, volume, loop});
        return nullptr;
    }
};
