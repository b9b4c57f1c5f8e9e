#pragma once
#include "engine/math/AnimationCurve.h"

namespace Nubo::Math {

// The curve presets the camera and the tutorial use; each call gives a new two-key curve over
// time 0 to 1.
class Curves {
public:
    static eng::AnimationCurve CreateSmoothCurve();    // (0, 0) to (1, 1), flat at both ends
    static eng::AnimationCurve CreateLinearCurve();    // (0, 0) to (1, 1), slope 1
    static eng::AnimationCurve CreateStraightCurve();  // 1 all along
};

}  // namespace Nubo::Math
