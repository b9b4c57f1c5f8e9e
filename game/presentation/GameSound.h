#pragma once
#include "engine/core/Engine.h"

namespace eng {
class AudioSource;
}

// The sound component of a sound object (engine, wind, water loops on the boats). Volume
// fading, following and the pooled one-shots come with the sound system; the boats only
// switch the source and set its volume and pitch.
class GameSound : public eng::Component {
    ENG_COMPONENT(GameSound)
public:
    eng::Ref<eng::AudioSource> audioSource;

    void Awake() override;
    // The source on this object (or the one set by the content).
    eng::AudioSource* source();
};
