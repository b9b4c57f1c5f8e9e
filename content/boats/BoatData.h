#pragma once
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace content {

// One boat skin as the designers describe it (content/data/skins.json), in shop order.
struct SkinSpec {
    std::string name;  // the skin's object name: saves and the shop know it by this
    std::string title;
    int price = 100;
    bool unlockFromVideo = false;
    std::string model = "speedboat";
    eng::Color body{0.9f, 0.2f, 0.2f, 1.0f};
    eng::Color trim{0.95f, 0.95f, 0.95f, 1.0f};
    eng::Color detail{0.2f, 0.3f, 0.8f, 1.0f};
    float yOffset = 0.0f;                  // model height on the water
    float bobFactor = 1.0f;                // how much the model bobs
    eng::Vector3 front{0.0f, 0.0f, 1.1f};  // bow probe point
    eng::Vector3 back{0.0f, 0.0f, -1.1f};  // stern probe point
    float frontScale = 1.0f;               // bow wave size
    float backScale = 1.0f;                // wake size
    float uiScale = 1.0f;
    eng::Vector3 uiOffset{0.0f};
};

// The hull of the boats and what a wreck breaks into (content/data/boats.json).
struct BoatSpec {
    float mass = 0.03f;  // light: the drive force is small (see the boat's physics)
    float capsuleRadius = 0.45f;
    float capsuleHeight = 2.4f;  // along the boat, caps included
    float angularDrag = 5.0f;    // how quickly a spin dies down once the player lets go
    float infoPointHeight = 1.6f;
    float particleAmount = 1.0f;
    bool continuousCollision = true;
    eng::Vector3 startPosition{0.0f, 2.0f, 4.0f};  // the player's boat at the start line
    float debrisMass = 0.01f;
    float debrisKick = 4.0f;
    float debrisSpin = 6.0f;
};

// Reads and checks the files. Every fault is one log line naming the file and the field, and
// keeps the built-in value (a skin with an unusable name is left out; the default boat is
// always in the catalogue).
std::vector<SkinSpec> LoadSkinSpecs(const std::string& fileName = "skins.json");
BoatSpec LoadBoatSpec(const std::string& fileName = "boats.json");

// The default boat as built in (used when the catalogue does not list it).
SkinSpec DefaultSkinSpec();

}  // namespace content
