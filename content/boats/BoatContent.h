#pragma once
#include "content/Tuning.h"

#include "engine/audio/AudioClip.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng
class GameLogic;
class GameSound;
class Pawn;
class ResourceManager;
class ShipSkin;

namespace content {

// The boats' part of "GameScene".
//
// The skin catalogue: one template per skin of content/data/skins.json, appended to
// `logic->shipSkins` in shop order. Call before anything looks skins up by name (the levels do).
void BuildSkinCatalogue(eng::Engine& e, GameLogic* logic, const Tuning& tuning);

// The player's boat: its template (kept as the resource holder's `player`), the crown template
// (`crownPawnReward`) and the scene's boat "Player", built switched off.
eng::GameObject* BuildPlayerBoat(eng::Engine& e, const Tuning& tuning, ResourceManager* resources);

struct BoatSpec;
// The hull every boat shares: its rigid body (pitch only turns) and capsule collider.
void AddBoatHull(eng::GameObject* root, const BoatSpec& spec, float mass);

// The skeleton every boat shares, on the boat `pawn` sits on: bow, stern and info points, the
// contents holder with graphics holder, pivot, particle space, blob shadow (off) and the wake
// particles (`wakeRate` a second). Returns the contents holder for the boat's own parts.
eng::GameObject* AddBoatSkeleton(eng::Engine& e, Pawn* pawn, const BoatSpec& spec, float wakeRate);
// Closes the skeleton once the boat's own parts are on: the water sound at `waterVolume`, then
// the whole boat on `layer`.
void FinishBoatSkeleton(eng::Engine& e, Pawn* pawn, float waterVolume, int layer);

// A looping positional sound that a boat carries (engine, water, wind): it stays with its object.
GameSound* AddBoatLoop(eng::GameObject* g, const eng::AudioClipPtr& clip, float volume);

}  // namespace content
