#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"

namespace eng {
class ParticleSystem;
class Animator;
}  // namespace eng

// A boat skin: the visual model with its racing details and price. Identified by its
// object name everywhere.
class ShipSkin : public eng::Component {
    ENG_COMPONENT(ShipSkin)
public:
    int price = 100;
    static inline float tutorialSlowdown = -1.5f;
    bool IsUnlockFromVideo = false;
    std::string shipTitle;
    eng::Ref<eng::Transform> front;
    eng::Ref<eng::Transform> back;
    float yOffset = 0.0f;
    std::vector<eng::Ref<eng::ParticleSystem>> localParticles;
    float uiScale = 1.0f;
    eng::Vector3 uiOffset{0.0f};
    float bobFactor = 1.0f;
    std::vector<eng::Ref<eng::ParticleSystem>> boostParticles;
    std::vector<eng::Ref<eng::ParticleSystem>> specialBoostParticles;
    std::vector<eng::AudioClipPtr> boostSounds;
    eng::AudioClipPtr customEngineSound;
    eng::Ref<eng::Animator> animator;  // the model's own (optional)
    eng::Ref<eng::GameObject> colliderHolder;

    // What the model's animator has been told ("Appear", "Crashed", "Grounded", ...), kept also
    // without an animator so that headless runs and tests can read it.
    std::vector<std::string> firedTriggers;
    std::map<std::string, bool> animatorBools;
    std::map<std::string, float> animatorFloats;

    void FireTrigger(const std::string& trigger);
    void SetAnimatorBool(const std::string& name, bool value);
    void SetAnimatorFloat(const std::string& name, float value);
    bool AnimatorBool(const std::string& name) const {
        auto it = animatorBools.find(name);
        return it != animatorBools.end() && it->second;
    }
};
