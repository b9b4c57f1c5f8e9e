#include "game/presentation/GameSound.h"

#include "engine/audio/AudioSource.h"

void GameSound::Awake() { source(); }

eng::AudioSource* GameSound::source() {
    if (!audioSource) audioSource = GetComponent<eng::AudioSource>();
    return audioSource.get();
}
