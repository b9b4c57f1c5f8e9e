#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "game/world/LevelData.h"
#include "game/world/ParticleGradient.h"
#include "game/world/TrackPiece.h"

class Cloud;

// The scene's track generator. Before the race's first frame it picks the level, applies its
// colours and light, lays out the whole course (inactive) from the start line to four pieces
// past the finish line, the shore beside it and clouds above it, and places the first racers.
// Every frame it switches on what has come into view of the race camera.
class World : public eng::Component {
    ENG_COMPONENT(World)
public:
    std::vector<LevelDataPtr> normalLevels;
    int finishBufferLength = 8;
    eng::Ref<TrackPiece> flatPiece;
    eng::Ref<TrackPiece> finishlinePiece;
    eng::Ref<TrackPiece> simpleJump;
    std::vector<eng::Ref<TrackPiece>> bonusPieces1;
    std::vector<eng::Ref<TrackPiece>> bonusPieces2;
    std::vector<eng::Ref<TrackPiece>> bonusPieces3;
    std::vector<eng::Ref<TrackPiece>> bonusPieces4;
    std::vector<eng::Ref<TrackPiece>> bonusPieces5;
    std::vector<eng::Ref<TrackPiece>> bonusPieces6;
    float finishPosition = std::numeric_limits<float>::infinity();
    ParticleGradient particleGradient;
    int pieceCount = 0;
    eng::Ref<eng::Transform> trackParent;
    eng::Ref<eng::Transform> cloudParent;
    int buffersNeeded = 0;
    int currentLevelId = 0;
    float enemySpwanDistance = 0.0f;
    // Approach fraction (1 far, 0 near) to a sink factor (1 sunk, 0 risen).
    eng::AnimationCurve objectAppearCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    eng::Vector3 endPoint{0.0f};
    eng::Vector3 envEndPoint{0.0f};
    eng::Vector3 cloudEndPoint{0.0f};
    LevelDataPtr currentlevel;
    std::vector<eng::Ref<TrackPiece>> waterPieces;
    int levelLength = 75;
    float cloudTrigger = 0.0f;
    std::vector<eng::Ref<TrackPiece>> allTrackPieces;
    std::vector<eng::Ref<Cloud>> clouds;
    TrackPiece::pieceType lastPieceType = TrackPiece::pieceType::Jump;
    std::vector<eng::Ref<TrackPiece>> generatedPieces;
    bool hasFinish = false;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void SetCurrentLevel();
    TrackPiece* GeneratePiece(TrackPiece* piece, bool canHaveRacer = true);
    void GenerateTrackPieces();
    void GenerateEnvironmentPieces();
    void GenerateEnv(TrackPiece* piece);
    TrackPiece* GetTrackPiece();
    TrackPiece* GetEnvPiece();
    void GenerateCloud();
    void CheckClouds();
    void BatchChildren(eng::GameObject* parent);
    // The indices of generatedPieces that hold track pieces (shore pieces), in list order;
    // `inCourseOrder` tells whether their z never falls along it.
    const std::vector<uint32_t>& PieceOrder(TrackPiece::UsageType usage, bool& inCourseOrder);
    eng::Vector3 GetHorizonAppearPosition(const eng::Vector3& globalPos, float offset = -300.0f,
                                          float nearDistance = 100.0f, float farDistance = 2000.0f) const;

private:
    void ApplyLevelLook();
    void LayTutorialCourse();
    void RequestRacer(const eng::Vector3& position);

    // Every entry of generatedPieces (clouds) before this one is gone, killed or shown (gone or
    // killed): the frame's walks start here.
    size_t piecesSettled_ = 0;
    size_t cloudsSettled_ = 0;
    // The indices of generatedPieces by kind (track, shore), and whether each kind lies in
    // course order (z never falls along the list); worked out again when the list grows.
    void OrderPieces();
    std::vector<uint32_t> pieceOrder_[2];
    size_t kindSettled_[2] = {0, 0};  // like piecesSettled_, in each kind's order
    size_t piecesOrderedFor_ = static_cast<size_t>(-1);
    bool piecesInOrder_ = false;
    size_t cloudsOrderedFor_ = static_cast<size_t>(-1);
    bool cloudsInOrder_ = false;
    size_t cloudsShown_ = 0;  // clouds before this one are gone, killed or shown
    void CheckCloud(Cloud* cloud, float cz, float reach);
};
