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

    // Null for an empty list; a random variant for Random groups, else the first clip.
    eng::AudioClipPtr GetClip() const;
    // The clip at `id` clamped into the list.
    eng::AudioClipPtr GetClip(int id) const;
    // The clip whose share of minVelocity ... maxVelocity holds `velocity`.
    eng::AudioClipPtr GetClip(float velocity) const;
    int GetClipIndex() const;
    int GetRandomId() const;
};
using AudioGroupPtr = std::shared_ptr<AudioGroup>;
