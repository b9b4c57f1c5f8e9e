/*
 * Plays sounds on objects borrowed from the pool. The list and group overloads first settle on one
 * clip, and the flat ones use the origin with spatial blend 0. They all end in the first
 * PlayClipAt, which starts the object, books its return and records the clip. Null means that
 * nothing was started, so callers must check the result.
 */
#include "game/presentation/Audio.h"

#include "engine/audio/AudioListener.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "game/presentation/AudioPooledObject.h"
#include "game/presentation/GameSound.h"
#include "game/presentation/ObjectPooling.h"

GameSound* Audio::PlayClipAt(const eng::AudioClipPtr& clip, const eng::Vector3& pos, float vol, float spacBl,
                             bool useTimeScale, bool loop) {
    if (!clip) return nullptr;
    // Checked before the pool is touched, so a muted game borrows no objects and adds nothing to
    // `played`.
    if (!enabled) return nullptr;
    ObjectPooling* pool = ObjectPooling::Instance.get();
    if (!pool) {
        eng::Log::Error("Object Pooling script is not present in the scene!");
        return nullptr;
    }
    GameSound::AudioSettings sound;
    sound.volume = vol;
    sound.audioClip = clip;
    AudioPooledObject::PooledObjectAudioSettings settings(pos, true, spacBl, loop, sound);
    AudioPooledObject* obj = pool->GetAudioObject(&settings);
    if (!obj) return nullptr;
    obj->Play();
    // Books the return for when the clip is over. A looping sound is not booked, so the caller has
    // to hand it back.
    obj->ReturnAfterUsed(useTimeScale);
    // Makes room before adding: with 64 entries the oldest goes, and the list never grows past
    // kPlayedKept here.
    if (played.size() >= kPlayedKept) played.erase(played.begin());
    played.push_back({clip->name, vol, loop});
    return obj->gameSound.get();
}

GameSound* Audio::PlayClipAt(const AudioGroupPtr& group, const eng::Vector3& pos, float vol, float spacBl,
                             bool useTimeScale, bool loop) {
    if (!group || group->clipList.empty()) return nullptr;
    return PlayClipAt(group->GetClip(), pos, vol, spacBl, useTimeScale, loop);
}

GameSound* Audio::PlayClipAt(const std::vector<eng::AudioClipPtr>& clip, const eng::Vector3& pos, float vol,
                             float spacBl, bool loop) {
    if (clip.empty()) return nullptr;
    // Relies on Range leaving out its upper bound: three clips must give 0, 1 or 2.
    const auto& c = clip[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clip.size())))];
    return PlayClipAt(c, pos, vol, spacBl, loop, false);
}

GameSound* Audio::PlayClip(const eng::AudioClipPtr& clip, float vol, bool loop) {
    return PlayClipAt(clip, eng::Vector3(0.0f), vol, 0.0f, loop, false);
}

GameSound* Audio::PlayClip(const std::vector<eng::AudioClipPtr>& clips, float vol, bool loop) {
    if (clips.empty()) return nullptr;
    return PlayClip(clips[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clips.size())))], vol, loop);
}

GameSound* Audio::PlayClip(const AudioGroupPtr& group, float vol, bool loop) {
    if (!group || group->clipList.empty()) return nullptr;
    return PlayClipAt(group, eng::Vector3(0.0f), vol, 0.0f, loop, false);
}

void Audio::SetEnabled(bool on) {
    enabled = on;
    // Must follow the assignment, because MixVolume reads `enabled`: on gives 1, off gives 0.
    eng::AudioListener::SetVolume(MixVolume(1.0f));
}
