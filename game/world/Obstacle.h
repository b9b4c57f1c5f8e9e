#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "game/presentation/AudioGroup.h"
#include "game/world/LevelData.h"

namespace eng {
class Rigidbody;
class MeshFilter;
class MeshRenderer;
}  // namespace eng
class TrackPiece;

// A barrel, buoy, pole or net on the track (its collider is tagged "Obstacle"). At creation it
// takes the current level's look, and an obstacle with a physical body keeps its piece alive
// until the body is passed.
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

    // The level's restyling entry for an obstacle kind.
    static const LevelData::ObstacleData& EntryFor(const LevelData::ObstacleDataList& list, Type type);
    // Takes the look `level` gives this obstacle's kind.
    void SetGraphics(const LevelData& level);
};

// An obstacle that can be thrown; it floats where it lands on the water.
class ThrowableObstacle : public Obstacle {
    ENG_COMPONENT(ThrowableObstacle)
public:
    AudioGroupPtr splashSounds;
    AudioGroupPtr throwSounds;
    bool thrown = false;

    void Throw(const eng::Vector3& vel, const eng::Vector3& angVel);
    void FixedUpdate() override;
};

// Shows one random variant among its list (or none when ten draws hit only empty slots).
class SpawnRandomObjects : public eng::Component {
    ENG_COMPONENT(SpawnRandomObjects)
public:
    std::vector<eng::Ref<eng::GameObject>> templateList;
    void Start() override;
};

// Shows all variants of its list but one random one.
class SpawnRandomObjectsButOne : public eng::Component {
    ENG_COMPONENT(SpawnRandomObjectsButOne)
public:
    std::vector<eng::Ref<eng::GameObject>> templateList;
    void Start() override;
};

// Clones a template on creation, before its first frame, or when asked.
class TemplateSpawner : public eng::Component {
    ENG_COMPONENT(TemplateSpawner)
public:
    enum class SpawnType : int32_t { OnAwake = 0, OnStart = 1, Manually = 2 };
    enum class TransformType : int32_t { Spawner = 0, Original = 1, Reset = 2 };

    SpawnType spawn = SpawnType::OnAwake;
    eng::Ref<eng::Transform> template_;  // "template" is a C++ keyword
    std::vector<eng::Ref<eng::Transform>> templateList;
    bool replace = false;
    eng::Ref<eng::Transform> spawnTransform;
    bool setSparent = false;
    TransformType position = TransformType::Spawner;
    TransformType rotation = TransformType::Spawner;
    TransformType scale = TransformType::Spawner;

    void Awake() override;
    void Start() override;

    eng::Transform* Spawn();
    eng::Transform* Spawn(int id);
    eng::Transform* SpawnTransform(eng::Transform* t);
};
