#pragma once
#include <vector>

#include "content/Tuning.h"
#include "content/world/WorldData.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng
class GameLogic;
class TrackPiece;
class Tutorial;
class World;

namespace content {

// The world's part of "GameScene": the track generator with its piece templates and levels,
// the race camera, the sky, the sun and the tutorial's course pieces. Every object is built
// switched off and is switched on by the scene builder, in the order of `roots`.
struct WorldScene {
    World* world = nullptr;
    eng::GameObject* camera = nullptr;
    Tutorial* tutorial = nullptr;
    std::vector<eng::GameObject*> roots;
};

// Builds the piece templates first, then the world objects with their fields filled.
// `logic` gives the skins the levels name for their racers (may be null).
WorldScene BuildWorld(eng::Engine& e, const Tuning& tuning, GameLogic* logic);

// The piece templates alone (tests and the course benchmark use them).
struct PieceTemplates {
    TrackPiece* flat = nullptr;
    TrackPiece* finishline = nullptr;
    TrackPiece* simpleJump = nullptr;
    std::map<std::string, TrackPiece*> byName;
};
PieceTemplates BuildPieceTemplates(eng::Engine& e, const Tuning& tuning, const WorldData& data);

}  // namespace content
