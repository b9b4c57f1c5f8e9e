#pragma once
#include "engine/math/Vector.h"
#include "game/boats/CurrencyType.h"
#include "game/boats/Pawn.h"

class GameSound;

// The player's boat: one-finger throttle and steering, flips in the air that pay coins,
// landing boosts, the stuck-boat revive and the coin streaks.
class PlayerControl : public Pawn {
    ENG_COMPONENT(PlayerControl)
public:
    // Width of the screen the steering rate is tuned on, in pixels.
    static constexpr float kReferenceWidth = 1080.0f;
    // Pointer pixels of this screen in pixels of the reference width.
    static float PointerScale();
    enum class RollDirection : int32_t { None = 0, Left = 1, Right = 2 };

    static inline float playerStartingSpeed = 3.0f;
    static inline float boostMultiplier = 5.0f;

    eng::Ref<GameSound> midAirSource;
    float midAirVolume = 0.0f;
    int totalFlipCount = 0;
    int perfectCount = 0;
    bool completingFlip = false;
    bool touching = false;
    eng::Vector2 oldTouchPos{0.0f};
    eng::Vector2 touchPos{0.0f};
    eng::Vector2 touchDelta{0.0f};
    bool autoAlignDirection = false;
    int boostID = -1;
    float stuckTimer = 0.0f;
    float savedTimeScale = 0.0f;
    eng::Ref<GameSound> engineGameSound;
    float engineVolume = 0.0f;
    float enginePitch = 0.0f;
    float currencyStreakTimer = 0.0f;
    double currencyStreak = 0;
    CurrencyType currencyStreakType = CurrencyType::Primary;
    bool flippingOver = false;
    float maxAngularVelocity = 7.0f;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

    void StartMoving() override;
    void Crash(CrashType targetType, bool modifyCrashType = false) override;
    void Jump() override;
    void Landing() override;
    void GenerateRewardObject(RewardObject* rewardTemplate) override;
    void ToggleRewardObject(bool toggle) override;
    void ResetPlayer(float posZ = 0.0f) override;
    void ObstacleCollision(const eng::Collision& collision, Obstacle* obstacle) override;
    bool IsPlayer() const override { return true; }

    bool ActionInput() const;
    void CollectCurrency(double amount, CurrencyType currencyType);
    void PlayBoostParticles(bool isSpecial);
    void PlayEngineSound();
    void StopEngineSound();

private:
    bool pointerWasHeld_ = false;  // the pointer was down in the last race step
    void GameplayStep(float dt);
    void CommonTail(float dt);
    void CountFlips();
    eng::Routine ReviveSequence(float posZ);
};
