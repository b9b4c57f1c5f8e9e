/*
 * Holds the settings and the shared flight state of one flying icon, which a routine and
 * LateUpdate work on together.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"
#include "engine/sequence/Routine.h"
#include "game/boats/CurrencyType.h"

namespace eng {
class Canvas;
class Image;
class Transform;
}  // namespace eng

// A coin icon that bursts out, then flies to a screen element and counts itself in.
class CurrencyParticle : public eng::Component {
    ENG_COMPONENT(CurrencyParticle)
public:
    CurrencyType type = CurrencyType::Primary;
    // May be empty, in which case the icon is not pulled anywhere.
    eng::Ref<eng::Transform> target;
    // Maps flight progress to the share of the way to the target; the result is clamped to 0..1
    // when applied.
    eng::AnimationCurve targetCurve;
    eng::AnimationCurve scaleCurve;
    eng::Ref<eng::Image> image;
    eng::Ref<eng::Image> shadowImage;
    eng::Ref<eng::Canvas> canvas;
    // Starting speed of the burst, damped each frame and ignored unless `useVelocity` is set.
    eng::Vector3 velocity{0.0f};
    float targetInterpolation = 0.0f;
    bool pauseBeforeMovement = true;
    bool addsScore = true;
    bool useVelocity = true;
    float targetSpeed = 2.5f;

    void Start() override;
    void LateUpdate() override;
    void Refresh();
    void Kill();

private:
    eng::Routine Flight();
    // Where the icon would be without the target's pull.
    eng::Vector3 position{0.0f};
};
