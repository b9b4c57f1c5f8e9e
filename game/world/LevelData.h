#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

class TrackPiece;
class Cloud;
class ShipSkin;
class Obstacle;

// The description of one level: its pieces, lengths, sky, light, water and splash colours,
// clouds, the skins of the computer-driven racers and the look of its obstacles. Read-only
// once the scene is built; colours are (r, g, b, a) in 0..1.
struct LevelData {
    enum class Type : int32_t { Normal = 0 };

    struct ObstacleData {
        enum class ReplaceType : int32_t { KeepOriginal = 0, Mesh = 1, Template = 2 };
        ReplaceType replaceType = ReplaceType::KeepOriginal;
        eng::MeshPtr mesh;
        eng::Ref<Obstacle> template_;  // "template" is a C++ keyword
    };
    struct ObstacleDataList {
        ObstacleData barrel;
        ObstacleData pole;
        ObstacleData net;
        ObstacleData bigBouy;
        ObstacleData smallBouy1;
        ObstacleData smallBouy2;
    };

    std::string name;  // for log lines
    Type type = Type::Normal;
    eng::Ref<TrackPiece> environment;
    std::vector<eng::Ref<TrackPiece>> levelTrackPieces;
    eng::Color GradientTopColor{0.0f, 0.0f, 1.0f, 1.0f};
    eng::Color GradientBotColor{1.0f, 1.0f, 1.0f, 1.0f};
    int length = 0;
    eng::Color ambientLight{0.54f, 0.56f, 0.62f, 1.0f};
    float ambientIntensity = 1.0f;
    eng::Color sunLight{1.0f, 0.98f, 0.95f, 1.0f};
    float sunIntensity = 0.75f;
    eng::Vector3 sunDirection{49.92f, 353.08f, 46.61f};
    eng::Color waterColor{0.0f, 0.0f, 1.0f, 1.0f};
    eng::Color foamColor{0.0f, 1.0f, 1.0f, 1.0f};
    eng::Color shoreFoamColor{1.0f, 1.0f, 1.0f, 1.0f};
    eng::MaterialPtr waterMaterial;
    eng::Color ParticleColor1{0.78f, 0.91f, 1.0f, 1.0f};
    eng::Color ParticleColor2{0.93f, 0.97f, 1.0f, 1.0f};
    std::vector<eng::Ref<Cloud>> clouds;
    std::vector<eng::Ref<ShipSkin>> regularRacers;
    eng::Ref<ShipSkin> bossRacer;
    eng::MaterialPtr obstacleMaterial;
    ObstacleDataList obstacles;
};
using LevelDataPtr = std::shared_ptr<LevelData>;
