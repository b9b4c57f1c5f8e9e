/*
 * Keeps a sound's loudness and place up to date and destroys its object after a one-shot has run
 * its length. Initialize copies the settings in, then SetVolume derives the source's volume from
 * them every frame. LateUpdate moves the object after the frame's updates, so it follows where its
 * target has ended up.
 */
#include "game/presentation/GameSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/sequence/Routine.h"
#include "game/presentation/Audio.h"

void GameSound::Awake() { source(); }

eng::AudioSource* GameSound::FindSource() {
    audioSource = GetComponent<eng::AudioSource>();
    return audioSource.get();
}

void GameSound::Start() {
    source();
    if (destroyAfterPlayed) eng::StartRoutine(this, RemovalTimer());
    SetVolume();
}

void GameSound::Update() { SetVolume(); }

void GameSound::LateUpdate() {
    // Owners may have set their source's volume during the frame; the switch has the last word.
    if (!Audio::enabled) SetVolume();
    eng::Transform* t = attachedToTransform.get();
    if (!t) return;
    transform()->SetPosition(t->position() + t->rotation() * localOffset + offset);
}

void GameSound::Initialize(const AudioSettings& s) {
    source();
    volume = s.volume;
    isAmbient = s.isAmbient;
    distanceVolume = s.distanceVolume;
    attachedToTransform = s.attachedToTransform;
    localOffset = s.localOffset;
    offset = s.offset;
    if (eng::AudioSource* src = source()) src->clip = s.audioClip;
    SetVolume();
}

void GameSound::SetVolume() {
    eng::AudioSource* src = source();
    if (!src) return;
    if (!Audio::enabled) {
        src->volume = 0.0f;
        return;
    }
    if (isAmbient) {
        if (eng::Camera* cam = eng::Camera::main()) {
            float d = eng::Distance(cam->transform()->position(), transform()->position());
            float range = src->maxDistance - src->minDistance;
            // With minDistance 10, maxDistance 50 and the camera 20 away, this gives 1 - 10/40 =
            // 0.75. An empty range would divide by zero, so it becomes a plain step: full up to
            // minDistance, silent beyond. Without a main camera the last value stays.
            distanceVolume = range > 0.0f ? eng::Mathf::Clamp01(1.0f - (d - src->minDistance) / range)
                                          : (d <= src->minDistance ? 1.0f : 0.0f);
        }
    }
    src->volume = volume * distanceVolume;
}

eng::Routine GameSound::RemovalTimer() {
    for (;;) {
        // Waiting before the first check lets a clip assigned later in the starting frame count,
        // since an object without a clip is destroyed.
        co_await eng::end_of_frame();
        eng::AudioSource* src = source();
        if (!src || !src->clip) {
            eng::Destroy(gameObject());
            co_return;
        }
        // Looping sources collect no time and so stay. Real time is counted, so slowed or paused
        // game time does not delay the removal.
        if (!src->loop && destroyAfterPlayed) {
            elapsed_ += eng::Time::unscaledDeltaTime();
            if (elapsed_ > src->clip->length()) {
                eng::Destroy(gameObject());
                co_return;
            }
        }
    }
}
