#pragma once
#include "engine/core/Engine.h"
#include "game/world/LevelData.h"

namespace eng {
class Rigidbody;
class MeshFilter;
class MeshRenderer;
}  // namespace eng
class TrackPiece;

// A barrel, buoy, pole or net on the track (its collider is tagged "Obstacle"). The level's
// restyling comes with the obstacles themselves; today an obstacle with a physical body keeps
// its piece alive until the body is passed.
class Obstacle : public eng::Component {
    ENG_COMPONENT(Obstacle)
public:
    enum class Type : int32_t { Barrel = 0, BigBouy = 1, Pole = 2, Net = 3, SmallTriangleBouy = 4, SmallRoundBouy = 5 };

    Type type = Type::Barrel;
    bool autoSetGraphics = false;
    bool pushPawnsOnCollision = true;
    eng::Ref<eng::Rigidbody> body;
    eng::Ref<eng::MeshFilter> filter;
    eng::Ref<eng::MeshRenderer> rend;
    eng::Ref<TrackPiece> parentTrack;
    LevelData::ObstacleData obstacleData;

    void Awake() override;
};
