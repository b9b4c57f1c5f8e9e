#pragma once
#include "engine/core/Component.h"

namespace eng {

// The ears of the scene, usually on the main camera: positional sounds are heard from its
// position and turned with its rotation. With several enabled, the first one enabled is used;
// with none, the ears sit at the world origin looking along +z.
class AudioListener final : public Component {
    ENG_COMPONENT(AudioListener)
public:
    AudioListener() = default;
    AudioListener(const AudioListener&) = default;

    // The master volume of the current engine's audio (0 ... 1).
    static float volume();
    static void SetVolume(float volume);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
