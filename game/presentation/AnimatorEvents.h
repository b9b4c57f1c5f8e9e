#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

// Hooks that animation clips call to play sounds (flat, or here with full spatial blend).
class AnimatorEvents : public eng::Component {
    ENG_COMPONENT(AnimatorEvents)
public:
    eng::AudioClipPtr audioClip;
    std::vector<eng::AudioClipPtr> audioClips;

    void PlaySound();
    void PlayRandomSound();
    void PlaySoundFromArray(int id);
    void PlaySpecificAudioClip(const eng::AudioClipPtr& clip);
    void PlaySoundHere();
    void PlayRandomSoundHere();
    void PlaySoundHereFromArray(int id);
    void PlaySpecificAudioClipHere(const eng::AudioClipPtr& clip);
};

// The scene's catalogue of clips (registered in The::sound); the game plays from the resource
// holder and reads nothing from here.
class Sound : public eng::Component {
    ENG_COMPONENT(Sound)
public:
    using Clips = std::vector<eng::AudioClipPtr>;
    Clips drownSounds, flips;
    eng::AudioClipPtr perfectSound, waterSound, midAir;
    Clips upgradeSounds;
    eng::AudioClipPtr takeOff, jumpRamp;
    Clips boostStartSounds;
    eng::AudioClipPtr getCrown, loseCrown;
    Clips touchWaterSounds, impactSounds, impactOtherSounds, crashSounds;
    eng::AudioClipPtr coinCollect, gemCollect, fuelCollect, luckyFindCollect, challengeCompletedPopup, confettiBurst,
        coinExplosion, click, popup, coinCount;

    void Awake() override;
};
