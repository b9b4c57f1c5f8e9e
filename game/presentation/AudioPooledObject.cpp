/*
 * Builds a pooled sound object once and refits it for each play. OnCreate adds the source and the
 * GameSound and links them, Initialize loads the settings of one play, Play starts the source and
 * ReturnAfterUsed books the way back to the pool. Initialize has to come before Play, as it passes
 * on the clip and volume.
 */
#include "game/presentation/AudioPooledObject.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace {
// The source's own defaults.
constexpr float kMinDistance = 1.0f;
constexpr float kMaxDistance = 500.0f;
}  // namespace

void AudioPooledObject::OnCreate() {
    PooledObject::OnCreate();
    auto* src = gameObject()->AddComponent<eng::AudioSource>();
    src->playOnAwake = false;
    GameSound* sound = gameObject()->AddComponent<GameSound>();
    // The object is meant for reuse, so it must not be destroyed when its clip ends.
    sound->destroyAfterPlayed = false;
    sound->audioSource = src;
    gameSound = sound;
}

void AudioPooledObject::Initialize(const PooledObjectSettings* settings) {
    // Settings of another kind, or null, fail the cast; the error is logged and the object stays
    // as it was.
    auto* audio = dynamic_cast<const PooledObjectAudioSettings*>(settings);
    if (!audio) {
        eng::Log::Error("Audio settings got invalid settings");
        return;
    }
    PooledObject::Initialize(settings);
    GameSound* sound = gameSound.get();
    if (!sound) return;
    sound->Initialize(audio->audioSettings);
    if (eng::AudioSource* src = sound->source()) {
        src->playOnAwake = false;
        // A reused object forgets what the previous user set on its source.
        src->pitch = 1.0f;
        src->minDistance = kMinDistance;
        src->maxDistance = kMaxDistance;
        src->loop = audio->loop;
        src->spatialBlend = audio->spatialBlend;
    }
}

void AudioPooledObject::Play() {
    if (GameSound* sound = gameSound.get())
        if (eng::AudioSource* src = sound->source()) src->Play();
}

void AudioPooledObject::ReturnAfterUsed(bool useTimeScale) {
    GameSound* sound = gameSound.get();
    eng::AudioSource* src = sound ? sound->source() : nullptr;
    if (src && src->loop) return;  // a looping sound stays out until its user hands it back
    ObjectPooling* pool = ObjectPooling::Instance.get();
    if (!pool) return;
    // The wait is the clip's length at normal pitch, which Initialize restores. Without a source
    // or clip it is 0, so the object still goes back.
    float length = src && src->clip ? src->clip->length() : 0.0f;
    pool->ReturnObject(this, length, useTimeScale);
}
