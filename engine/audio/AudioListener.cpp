/*
 * Enters the listener in its own engine's audio system while it is enabled. The static volume
 * calls have no object to start from, so they use the current audio system instead.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {
namespace {
AudioSystem* SystemOf(const Component& c) {
    GameObject* go = c.gameObject();
    return go && go->engine() ? go->engine()->GetSystem<AudioSystem>() : nullptr;
}
}  // namespace

float AudioListener::volume() {
    AudioSystem* sys = AudioSystem::Current();
    // Without an audio system the volume reads as full.
    return sys ? sys->masterVolume() : 1.0f;
}

void AudioListener::SetVolume(float volume) {
    if (AudioSystem* sys = AudioSystem::Current()) sys->SetMasterVolume(volume);
}

void AudioListener::OnEnable() {
    if (AudioSystem* sys = SystemOf(*this)) sys->AddListener(this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* sys = SystemOf(*this)) sys->RemoveListener(this);
}

}  // namespace eng
