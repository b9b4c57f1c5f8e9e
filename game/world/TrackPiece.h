#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class MeshRenderer;
class MeshCollider;
}  // namespace eng

// One piece of course or shore. The generator clones the templates, switched off; once shown
// a piece watches the camera and switches itself off for good when it is far enough behind.
class TrackPiece : public eng::Component {
    ENG_COMPONENT(TrackPiece)
public:
    enum class UsageType : int32_t { Track = 0, Environment = 1 };
    enum class pieceType : int32_t { Jump = 0, Obstacle = 1, Finishline = 2 };

    UsageType usageType = UsageType::Track;
    pieceType Type = pieceType::Jump;
    bool isWater = false;
    bool destroyWhenBehind = true;
    eng::Ref<eng::Transform> endPoint;
    int buffersNeeded = 0;
    bool raiseWave = false;
    eng::Ref<eng::MeshRenderer> rend;          // water surface: level material and wave height
    eng::Ref<eng::MeshCollider> meshCollider;  // wave collider, scaled vertically with the wave
    bool batchMeshes = true;
    bool canHaveRacer = false;                        // run time, set by the generator
    bool killed = false;                              // run time
    bool shown = false;                               // run time
    std::vector<eng::Ref<eng::Transform>> endPoints;  // run time: bodies pushed off the piece
    bool lowerWave = false;

    // Kept open (the course's own tuning and what tests read).
    float destroyDist = 40.0f;
    float waveHeight = 0.0f;
    float endZ = 0.0f;
    // Last value written to the water material's "_Height" (also without a renderer).
    float heightParam = 0.0f;

    void Start() override;
    void LateUpdate() override;

    void Kill();

private:
    void UpdateWave();
};
