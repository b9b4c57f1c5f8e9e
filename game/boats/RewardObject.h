#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {
class Animator;
}

// The crown shown above the race leader; its animator plays "Enable" and "Disable".
class RewardObject : public eng::Component {
    ENG_COMPONENT(RewardObject)
public:
    eng::Ref<eng::Animator> animator;
    eng::AudioClipPtr getSound;
    eng::AudioClipPtr loseSound;

    // Triggers fired so far (also without an animator; tests read them).
    std::vector<std::string> firedTriggers;

    void FireTrigger(const std::string& trigger);
};
