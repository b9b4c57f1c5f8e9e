#pragma once
#include <deque>
#include <string>

#include "engine/render/Camera.h"
#include "engine/sequence/Routine.h"
#include "game/boats/Pawn.h"

namespace eng {
class WorldText;
}  // namespace eng

// A computer-driven racer: always on the throttle, wandering between the sides of the track,
// flipping now and then in the air, with a floating place label. The last bot of a race is the
// leader: it wears the level's boss skin and is the fastest.
class BotBoat : public Pawn {
    ENG_COMPONENT(BotBoat)
public:
    // Set 3 s after a bot starts moving; from then on slow bots get a push.
    static inline bool started = false;
    // Indices into the level's regular racers of the last four skins given out; -1 for none.
    static inline std::deque<int> usedSkins;
    static inline int difficultyLevel = 0;

    // Base fast speeds before the difficulty bonus (content may retune them).
    float leaderSpeed = 41.5f;
    float regularSpeedMin = 35.0f;
    float regularSpeedMax = 41.0f;

    eng::Ref<eng::WorldText> positionText;
    eng::Ref<eng::WorldText> positionTextOutline;
    eng::Ref<eng::WorldText> positionTextOutline2;
    bool isLeader = false;
    bool canChangeDir = true;
    float flipChance = 0.2f;
    bool flipping = false;
    float jumpPitch = 0.0f;
    bool completingFlip = false;
    float flipStart = 0.0f;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnCollisionEnter(const eng::Collision& collision) override;

    void StartMoving() override;
    void Crash(CrashType targetType, bool modifyCrashType = false) override;
    void Jump() override;
    void RotationBehaviour() override;
    void Landing() override;
    void SetPosition(int newPos) override;
    void CrossFinishline() override;
    void ToggleRewardObject(bool toggle) override;

    virtual void GenerateSkin();
    virtual void SetFlipChance();
    virtual void SetupSpeed();

    void ChangeDir();
    void CanChange();

    // The place label is drawn this frame.
    bool labelShown() const;
    // Height of the place label's line as a share of the picture's height.
    static constexpr float kLabelScreenHeight = 0.034f;

    // Ordinal place text ("1st", "2nd", ...), as the interface shows it.
    static const std::string& PlaceText(int place);

private:
    void HeadingTween(float to);
    void ShowLabel(bool show);
    void PlaceLabel();
    // While the race is on and the boat in it. `viewport` gets the centre's viewport point once
    // it is worked out.
    bool LabelOnScreen(const eng::Camera& cam, const eng::Camera::Projector& view, const eng::Vector3& centre,
                       float halfHeight, eng::Vector3& viewport) const;
    // `distance`: the boat's from the camera, which the caller has in hand already.
    eng::Vector3 LabelCentre(const eng::Camera& cam, float distance, float& halfHeight) const;
    bool LabelCovered(const eng::Camera& cam, const eng::Camera::Projector& view, const eng::Vector3& centreOnScreen,
                      float myDistance) const;
    eng::Routine Wander(float first, float interval);
    eng::RoutineHandle wander_;
};
