/*
 * Declares the pool entry for sounds and the settings that fit it out for one play. A user calls
 * Play and then ReturnAfterUsed.
 */
#pragma once
#include "game/presentation/GameSound.h"
#include "game/presentation/ObjectPooling.h"

// A pooled sound object: a GameSound with its source, played once and handed back.
class AudioPooledObject : public PooledObject {
    ENG_COMPONENT(AudioPooledObject)
public:
    // Travels as a base pointer; Initialize casts it back to reach the sound fields.
    struct PooledObjectAudioSettings : PooledObjectSettings {
        GameSound::AudioSettings audioSettings;
        float spatialBlend = 0.0f;
        bool loop = false;
        PooledObjectAudioSettings(const eng::Vector3& position, bool enabled, float spatialBlend, bool loop,
                                  const GameSound::AudioSettings& audioSettings)
            : PooledObjectSettings(position, enabled),
              audioSettings(audioSettings),
              spatialBlend(spatialBlend),
              loop(loop) {}
        // For sounds whose place does not matter: no position is passed to the base settings.
        PooledObjectAudioSettings(bool enabled, float spatialBlend, bool loop,
                                  const GameSound::AudioSettings& audioSettings)
            : PooledObjectSettings(enabled), audioSettings(audioSettings), spatialBlend(spatialBlend), loop(loop) {}
    };

    // Set by OnCreate; while it is null, Play does nothing.
    eng::Ref<GameSound> gameSound;

    void Initialize(const PooledObjectSettings* settings) override;
    void OnCreate() override;
    void Play();
    // Does nothing for a looping source or when there is no pool. `useTimeScale` is passed on to
    // the pool's delayed return.
    void ReturnAfterUsed(bool useTimeScale = true);
};
