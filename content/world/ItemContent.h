#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/render/Material.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng
struct LevelData;
class TrackPiece;
class JumpRamp;
class Obstacle;
class ThrowableObstacle;
class CurrencyItem;
class GameEffect;

namespace content {

struct Tuning;

// Where the ramps and coin lines of one course piece stand (content/data/levels.json, "items").
struct RampPlace {
    int type = 0;  // RampSpawner::Type
    float x = 0.0f, z = 14.0f;
    float scaleX = 1.0f, scaleZ = 1.0f;  // big ramps only
};
struct CoinLine {
    float x = 0.0f, z = 4.0f, y = 0.6f;
    int count = 5;
    float step = 3.0f;
};
struct PieceItems {
    std::vector<RampPlace> ramps;
    std::vector<CoinLine> coins;
};
// One level's restyling word per obstacle kind: "keep", "mesh" or "template".
struct ObstacleStyle {
    std::map<std::string, std::string> byEntry;  // barrel, bigBouy, pole, net, smallBouy1, smallBouy2
};
struct ItemLayout {
    std::map<std::string, PieceItems> pieces;
    std::vector<ObstacleStyle> levels;
};

// Reads the "items" section; every fault is one log line and the built-in layout stays.
ItemLayout LoadItemLayout(const std::string& fileName = "levels.json");

// The shared templates of the ramps, the obstacles and the coin, with the look each level's
// restyling can give an obstacle.
struct ItemTemplates {
    JumpRamp* smallRamp = nullptr;
    JumpRamp* bigRamp = nullptr;
    Obstacle* barrel = nullptr;
    Obstacle* bigBouy = nullptr;
    Obstacle* pole = nullptr;
    Obstacle* net = nullptr;
    Obstacle* smallTriangleBouy = nullptr;
    ThrowableObstacle* throwableBarrel = nullptr;
    CurrencyItem* coin = nullptr;
    GameEffect* coinCollectEffect = nullptr;
    // Alternative meshes per restyling entry name, and the obstacle a "template" entry puts in.
    std::map<std::string, eng::MeshPtr> styleMeshes;
    std::map<std::string, Obstacle*> styleTemplates;
};
ItemTemplates BuildItemTemplates(eng::Engine& e, const Tuning& tuning);

// A coin built straight into a template hierarchy (piece templates hold their own coins).
CurrencyItem* MakeCoin(eng::Engine& e, eng::GameObject* parent, const eng::Vector3& localPos, const ItemTemplates& t);

// Ramp placeholders and coin groups for one piece template.
void DecoratePiece(eng::Engine& e, TrackPiece* piece, const PieceItems& items, const ItemTemplates& t);

// Fills `level.obstacles` from the style words of that level (missing: keep everything).
void StyleLevelObstacles(LevelData& level, const ObstacleStyle& style, const ItemTemplates& t);

}  // namespace content
