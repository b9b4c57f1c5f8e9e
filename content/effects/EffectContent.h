#pragma once
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "game/core/ResourceManager.h"

namespace eng {
class Engine;
class GameObject;
class ParticleSystem;
class RibbonTrail;
}  // namespace eng
class GameEffect;

namespace content {

// The celebration bursts shown in front of the race camera.
struct CelebrationEffects {
    GameEffect* finishline = nullptr;
    GameEffect* levelUp = nullptr;
    GameEffect* challengeComplete = nullptr;
};

// Builds the shared effect templates (bow wave, splashes, smoke, explosions) into `out` and
// returns the camera's celebrations.
CelebrationEffects BuildEffects(eng::Engine& e, ResourceManager::Effects& out);

// A boat's wake at its stern: droplets thrown up and back, a foam strip that fans out on the water
// behind the hull, and flat foam patches churned along it.
struct WakeParts {
    eng::ParticleSystem* spray = nullptr;
    eng::RibbonTrail* foam = nullptr;
    eng::ParticleSystem* churn = nullptr;
};
// `stern` is where the wake starts, in `parent`'s space; `sprayRate` droplets a second.
WakeParts BuildWake(eng::Engine& e, eng::GameObject* parent, const eng::Vector3& stern, float sprayRate);

// Foam drawn in code: a strip that repeats along its length (bright edges, broken churn between),
// and a ragged patch.
eng::TexturePtr FoamStripTexture();
eng::TexturePtr FoamPatchTexture();

}  // namespace content
