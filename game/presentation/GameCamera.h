#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/LayerMask.h"
#include "engine/sequence/Routine.h"

namespace eng {
class Camera;
}
class GameEffect;

// The race camera: follows the player's boat with a framing chosen by the game state, never
// backs up far, holds still over a sinking boat, and widens its view briefly on a boost.
class GameCamera : public eng::Component {
    ENG_COMPONENT(GameCamera)
public:
    eng::Ref<GameEffect> levelUpEffect;
    eng::Ref<GameEffect> challengeCompleteEffect;
    eng::Ref<GameEffect> finishlineEffect;
    eng::AnimationCurve speedUpCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);  // over 0..1
    eng::Ref<eng::Transform> boostEffect1;
    eng::Ref<eng::Transform> boostEffect2;
    eng::Ref<eng::Transform> boostEffect3;
    eng::Ref<eng::Camera> cam;
    std::vector<float> lockPoints;
    float maxBackPoint = -50.0f;
    eng::Vector3 position{0.0f};
    eng::Vector3 targetPosition{0.0f};
    eng::Vector3 target{0.0f};
    eng::Vector3 offset{0.0f};
    eng::Vector3 offsetTarget{0.0f};
    eng::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Quaternion targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float distance = 10.0f;
    float targetDistance = 10.0f;
    float targetSpeed = 18.0f;
    eng::RoutineHandle zoomFovSequence;
    float defaultFov = 60.0f;
    // Layers of the solid scenery the camera keeps out of (walls, towers, banks); 0: no check.
    eng::LayerMask sceneryMask = 0;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnPreCull() override;
    void OnDisable() override;

    void ResetCamPosition();
    void BoostParticles(int level);
    void EnableBoostEffect(int level);
    void SpeedUpEffect(float amount);
    void CreateEffect(GameEffect* effect);
    void FinishlineEffects();
    void LevelUpEffects();
    void ChallengeCompleteEffects();
    void AddLockPoint(float point);
    void RemoveLockPoint(float point);
    void GameOverState();

    // The field of view: the camera's when there is one, else the value the camera would have.
    float fieldOfView() const;
    void SetFieldOfView(float fov);
    // The matrix the camera culls with (last computed just before culling).
    eng::Matrix4x4 cullingMatrix{1.0f};
    bool customCulling = false;

    // Distance from the look point the camera keeps after clearing the scenery.
    float clearDistance() const { return clearDistance_; }
    // Room kept between the lens and any scenery.
    static constexpr float kLensClearance = 0.5f;
    // A hard crash of the player's boat shakes the picture this long, this far at first.
    static constexpr float kShakeTime = 0.35f;
    static constexpr float kShakeSize = 0.3f;
    bool shaking() const { return shake_ > 0.0f; }

private:
    eng::Routine SpeedUpSequence(float amount);
    eng::Vector3 ClearView(const eng::Vector3& lookPoint, const eng::Vector3& eye, float dt);
    eng::Routine BoostTimer();
    float fov_ = 60.0f;
    float clearDistance_ = -1.0f;  // below 0: nothing in the way
    float shake_ = 0.0f;           // seconds of shake left
    float shakeClock_ = 0.0f;
    bool wasWrecked_ = false;
};
