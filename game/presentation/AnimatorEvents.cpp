/*
 * Turns calls from animation clips into sounds played through Audio at full volume. The flat hooks
 * give no position, while the Here hooks read this object's position at the moment of the call.
 * Hooks that take an id check it through At, and the random ones leave the draw and the empty list
 * to Audio.
 */
#include "game/presentation/AnimatorEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"

namespace {
// Ids come from the animation data: one outside the array is reported and skipped.
const eng::AudioClipPtr* At(const std::vector<eng::AudioClipPtr>& clips, int id) {
    // With three clips, ids 0 to 2 pass; -1 and 3 are logged and give null, on which the callers
    // play nothing.
    if (id < 0 || id >= static_cast<int>(clips.size())) {
        eng::Log::Error("AnimatorEvents: no clip " + std::to_string(id));
        return nullptr;
    }
    // Points into the caller's vector, so it must be used before that vector changes.
    return &clips[static_cast<size_t>(id)];
}
}  // namespace

void AnimatorEvents::PlaySound() { Audio::PlayClip(audioClip, 1.0f, false); }
void AnimatorEvents::PlayRandomSound() { Audio::PlayClip(audioClips, 1.0f, false); }
void AnimatorEvents::PlaySoundFromArray(int id) {
    if (const auto* c = At(audioClips, id)) Audio::PlayClip(*c, 1.0f, false);
}
void AnimatorEvents::PlaySpecificAudioClip(const eng::AudioClipPtr& clip) { Audio::PlayClip(clip, 1.0f, false); }
void AnimatorEvents::PlaySoundHere() { Audio::PlayClipAt(audioClip, transform()->position(), 1.0f, 1.0f, true, false); }
void AnimatorEvents::PlayRandomSoundHere() {
    Audio::PlayClipAt(audioClips, transform()->position(), 1.0f, 1.0f, false);
}
void AnimatorEvents::PlaySoundHereFromArray(int id) {
    if (const auto* c = At(audioClips, id)) Audio::PlayClipAt(*c, transform()->position(), 1.0f, 1.0f, true, false);
}
void AnimatorEvents::PlaySpecificAudioClipHere(const eng::AudioClipPtr& clip) {
    Audio::PlayClipAt(clip, transform()->position(), 1.0f, 1.0f, true, false);
}

void Sound::Awake() { The::sound = this; }
