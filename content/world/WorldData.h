#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace content {

// One kind of course piece as the designers describe it (content/data/levels.json).
struct PieceSpec {
    std::string name;
    std::string kind = "flat";  // flat, wave, barrels, buoys, poles, sandbar, net
    std::string type = "Jump";  // Jump or Obstacle: the chooser alternates the two
    int buffersNeeded = 0;
    float height = 3.0f;   // waves: crest height at full rise
    float length = 16.0f;  // waves: length of the rising face
    float side = 1.0f;     // sandbars: +1 right half of the track, -1 left
    float gap = 5.0f;      // poles and nets: width of the opening
};

struct LevelSpec {
    std::string name;
    int length = 40;
    std::vector<std::string> pool;
    std::string shore = "meadow";  // meadow, beach, snow, desert, rocks
    eng::Color skyTop{0.2f, 0.5f, 0.95f, 1.0f};
    eng::Color skyBottom{0.85f, 0.94f, 1.0f, 1.0f};
    eng::Color water{0.12f, 0.55f, 0.85f, 1.0f};
    eng::Color foam{0.85f, 0.97f, 1.0f, 1.0f};
    eng::Color shoreFoam{1.0f, 1.0f, 1.0f, 1.0f};
    eng::Color sun{1.0f, 0.98f, 0.95f, 1.0f};
    float sunIntensity = 0.75f;
    eng::Vector3 sunDirection{49.92f, 353.08f, 46.61f};
    eng::Color ambient{0.54f, 0.56f, 0.62f, 1.0f};
    float ambientIntensity = 1.0f;
    eng::Color particle1{0.78f, 0.91f, 1.0f, 1.0f};
    eng::Color particle2{0.93f, 0.97f, 1.0f, 1.0f};
    eng::Color ground{0.45f, 0.75f, 0.35f, 1.0f};
    eng::Color accent{0.95f, 0.45f, 0.2f, 1.0f};
    eng::Color cloud{1.0f, 1.0f, 1.0f, 1.0f};
    int clouds = 3;  // cloud templates of the level (0: a clear sky)
    std::string bossRacer;
    std::vector<std::string> regularRacers;
};

struct WorldData {
    int finishBufferLength = 8;
    float waterHalfWidth = 20.0f;  // the water surface reaches under the shores
    float wallHeight = 1.4f;
    float shoreLength = 56.0f;
    float shoreWidth = 60.0f;
    float cameraFieldOfView = 60.0f;
    float fogStart = 140.0f;
    float fogEnd = 520.0f;
    int skyLayer = 30;
    std::map<std::string, PieceSpec> pieces;
    std::string simpleJump = "SimpleJump";
    std::vector<std::vector<std::string>> bonusPieces;  // up to six groups
    std::vector<LevelSpec> levels;
};

// The built-in course: one level and the pieces it needs. Used as it stands when the data file
// is missing, and field by field wherever the file is wrong.
WorldData BuiltInWorldData();

// Loads and checks the world's data file; every fault is one log line naming the file and the
// field, and keeps the built-in value. The result always has at least one playable level.
WorldData LoadWorldData(const std::string& fileName = "levels.json");

}  // namespace content
