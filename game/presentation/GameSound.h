#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/sequence/Routine.h"

namespace eng {
class Transform;
}  // namespace eng

// The sound component of a sound object: volume (with optional fading by the distance to the
// main camera), following a moving object, and removal of scene-placed one-shots once played.
//
// Volume: every sound plays at volume x distanceVolume, recomputed every frame, or silent
// while the sound switch is off. Owners that change a loop's loudness (the boats' engine and
// wind) write `volume`, never the source's own volume, which this component overwrites.
class GameSound : public eng::Component {
    ENG_COMPONENT(GameSound)
public:
    struct AudioSettings {
        float volume = 1.0f;
        bool isAmbient = false;
        float distanceVolume = 1.0f;
        eng::Ref<eng::Transform> attachedToTransform;
        eng::Vector3 localOffset{0.0f};
        eng::Vector3 offset{0.0f};
        eng::AudioClipPtr audioClip;
    };

    eng::Ref<eng::AudioSource> audioSource;
    bool isAmbient = false;
    float distanceVolume = 1.0f;
    bool destroyAfterPlayed = true;
    float volume = 1.0f;
    eng::Ref<eng::Transform> attachedToTransform;
    eng::Vector3 localOffset{0.0f};
    eng::Vector3 offset{0.0f};

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void Initialize(const AudioSettings& audioSettings);
    void SetVolume();
    // The source on this object (or the one set by the content). Read several times a frame.
    eng::AudioSource* source() {
        if (eng::AudioSource* s = audioSource.get()) return s;
        return FindSource();
    }

private:
    eng::AudioSource* FindSource();
    eng::Routine RemovalTimer();
    float elapsed_ = 0.0f;
};
