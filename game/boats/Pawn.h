#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/sequence/Routine.h"
#include "game/core/GameState.h"

namespace eng {
class Rigidbody;
class CapsuleCollider;
class Renderer;
class ParticleSystem;
class RibbonTrail;
}  // namespace eng
class ShipSkin;
class RewardObject;
class GameSound;
class FrontWaveEffect;
class JumpRamp;
class Obstacle;
class TrackPiece;

// Base of every racing boat: keeps the hull on the water, probes the surface at bow and stern,
// drives toward its target speed, animates the model and handles collisions and crashes.
class Pawn : public eng::Component {
    ENG_COMPONENT(Pawn)
public:
    enum class CrashType : int32_t { None = 0, Generic = 1, Sinking = 2 };
    enum class SpecificCrashType : int32_t { None = 0, SolidCrash = 1, ObstacleCrash = 2, Sinking = 3 };

    // Shared by every boat.
    static inline int maxAngle = 60;
    static inline float drag = 1.52f;
    static inline float speedMultiplier = 6.0f;
    static inline float distanceBoostMax = 2.5f;
    static inline float baseNormalSpeed = 6.0f;
    static inline float acceleration = 1176.0f;

    bool cheapMode = false;
    int racePosition = 0;
    bool inAir = false;
    float baseFastSpeed = 7.0f;
    float boostCancelDistance = 0.0f;
    float normalSpeed = 0.0f;
    float fastSpeed = 0.0f;
    float speed = 0.0f;
    float perfectBoost = 0.0f;
    float direction = 0.0f;
    bool accelerating = false;
    bool grounded = false;
    double distance = 0;
    int flipCount = 0;
    int preCrashFlipCount = 0;
    bool reviving = false;
    bool finishedTrack = false;
    bool canCrash = true;
    eng::Ref<eng::Rigidbody> body;
    eng::Ref<eng::CapsuleCollider> capsuleCollider;
    eng::Ref<eng::Transform> front;
    eng::Ref<eng::Transform> back;
    eng::Ref<eng::Transform> infoPoint;
    float infoPointHeight = 1.6f;
    eng::Ref<eng::Transform> pivot;
    eng::Ref<eng::Transform> contents;
    eng::Ref<eng::Transform> graphicsHolder;
    eng::Ref<eng::Transform> localParticleSpace;
    eng::Ref<eng::Renderer> shadow;
    eng::Ref<eng::ParticleSystem> sinkingParticles;
    eng::Ref<eng::ParticleSystem> backWaveParticles;
    // The foam the stern leaves on the water: a strip and flat patches, wider and thicker with speed.
    eng::Ref<eng::RibbonTrail> foamTrail;
    eng::Ref<eng::ParticleSystem> foamChurn;
    float particleAmount = 1.0f;
    std::vector<eng::Ref<eng::ParticleSystem>> boostParticles;
    std::vector<eng::Ref<eng::ParticleSystem>> specialBoostParticles;
    eng::Ref<RewardObject> rewardObject;
    eng::Ref<ShipSkin> currentSkin;
    eng::Ref<GameSound> waterSource;
    float enginePitchMinimum = 1.0f;
    float enginePitchIncrease = 0.75f;
    bool canStartRot = true;
    bool canMove = true;
    float yOffset = 0.0f;
    bool canBob = true;
    eng::Vector3 bob{0.0f};
    eng::Vector3 bobSpeed{0.0f};
    eng::Ref<FrontWaveEffect> frontWaveParticles;
    bool frontGrounded = false;
    bool backGrounded = false;
    float roll = 0.0f;
    float yaw = 0.0f;
    bool canFlip = false;
    CrashType crashType = CrashType::None;
    bool crashed = false;
    float Xdamp = 0.0f;
    float maxJumpSpeed = 16.0f;
    bool rampJump = false;
    float groundHeight = 0.0f;
    eng::Vector3 groundNormal{0.0f};
    eng::Ref<JumpRamp> currentJumpRamp;
    eng::RoutineHandle rewardDisableSequence;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCollisionEnter(const eng::Collision& collision) override;

    virtual void StartMoving();
    virtual void Crash(CrashType targetType, bool modifyCrashType = false);
    virtual void Jump();
    virtual void RotationBehaviour();
    virtual void Landing();
    virtual void SetPosition(int newPos);
    virtual void CrossFinishline();
    virtual void GenerateRewardObject(RewardObject* rewardTemplate);
    virtual void ToggleRewardObject(bool toggle);
    virtual void ResetPlayer(float dist = 0.0f);
    virtual void ObstacleCollision(const eng::Collision& collision, Obstacle* obstacle);
    virtual bool IsPlayer() const { return false; }

    void ResetFlipCount();
    void EnableCheapMode();
    void DisableCheapMode();
    float GetForceSpeed() const;
    void SetSkin(const std::string& newSkinName);
    void SetSkin(ShipSkin* newSkin);

    void PlayOtherImpactSound(float minPower, float maxPower, float magnitude);
    void EnableCrashedPhysics();
    void IgnoreWaterCollisions();
    void DetectCeiling();
    static TrackPiece* GetTrackPiece(eng::GameObject* obj);

    float capsuleRadius() const;
    float capsuleHeight() const;

    // Euler(x, y, z) of the angles asked for last: a heading often holds for many steps.
    class EulerMemo {
    public:
        const eng::Quaternion& operator()(float x, float y, float z);

    private:
        uint32_t angles_[3] = {};
        bool valid_ = false;
        eng::Quaternion rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    };

protected:
    // The game logic's state; `MainMenu` while there is no game logic.
    static GameState State();
    // Forward coordinate of the race camera; with no camera everything counts as ahead of it.
    static float CameraZ();

    // Collisions of every collider of the boat with the water pieces' meshes, on or off.
    void SetWaterCollisions(bool ignore);
    eng::Routine RewardDisableSequence();

private:
    // The steps of OnCollisionEnter.
    void HardBump(bool sideWall, float m);
    void WreckImpact(const eng::Collision& collision, TrackPiece* piece, float m);
    void TouchInAir(TrackPiece* piece, Pawn* other);
    bool RampPush();
    void TouchDown(const eng::Collision& collision, float m);

    void SurfaceRay(float dt);
    void Probes();
    void MaintainFrontWave(bool bowOnWater);
    void LayFoam(bool onWater);
    void HeadingAndRoll(float dt);
    void Bobbing(float dt);
    // Where the model's holder sits: on the boat, bobbing and lifted by the skin's offset.
    eng::Vector3 BobbedHolderPosition() const;
    void SpeedTarget(float dt);
    void Drive(float dt);

    EulerMemo driveHeading_;
    EulerMemo modelTurn_;
};
