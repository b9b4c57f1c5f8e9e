#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

// Variants of one sound; GetClip picks one.
struct AudioGroup {
    enum class Type : int32_t { One = 0, Random = 1, Sequence = 2, Velocity = 3 };
    enum class PlaybackType : int32_t { Loop = 0, PingPong = 1 };
    Type type = Type::One;
    PlaybackType playbackType = PlaybackType::Loop;
    bool reverse = false;
    float minVelocity = 0.0f;
    float maxVelocity = 1.0f;
    std::vector<eng::AudioClipPtr> clipList;
};
using AudioGroupPtr = std::shared_ptr<AudioGroup>;
