/*
 * Builds each preset from two keys, given as time, value and two equal slopes.
 */
#include "game/nubo/Curves.h"

namespace Nubo::Math {

eng::AnimationCurve Curves::CreateSmoothCurve() { return {{0, 0, 0, 0}, {1, 1, 0, 0}}; }

eng::AnimationCurve Curves::CreateLinearCurve() { return {{0, 0, 1, 1}, {1, 1, 1, 1}}; }

eng::AnimationCurve Curves::CreateStraightCurve() { return {{0, 1, 0, 0}, {1, 1, 0, 0}}; }

}  // namespace Nubo::Math
