#pragma once
#include <map>
#include <string>
#include <string_view>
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
    // Looked up by plain name: the boat sets a few of them every physics step.
    std::map<std::string, bool, std::less<>> animatorBools;
    std::map<std::string, float, std::less<>> animatorFloats;

    void FireTrigger(const std::string& trigger);
    void SetAnimatorBool(std::string_view name, bool value);
    void SetAnimatorFloat(std::string_view name, float value);
    // What the boat tells the model every physics step: "Grounded", "Driving", "Speed" and
    // "FlipSpeed", in that order.
    void SetDriveState(bool grounded, bool driving, float speed, float flipSpeed);
    bool AnimatorBool(std::string_view name) const {
        auto it = animatorBools.find(name);
        return it != animatorBools.end() && it->second;
    }

private:
    // The drive state's entries in the maps above, found on a skin's first step (a map's entries
    // stay where they are; nothing erases them). A clone finds its own.
    struct DriveEntries {
        bool* grounded = nullptr;
        bool* driving = nullptr;
        float* speed = nullptr;
        float* flipSpeed = nullptr;
        DriveEntries() = default;
        DriveEntries(const DriveEntries&) {}
        DriveEntries& operator=(const DriveEntries&) {
            grounded = driving = nullptr;
            speed = flipSpeed = nullptr;
            return *this;
        }
    };
    DriveEntries drive_;
};
