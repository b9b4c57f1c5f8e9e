#pragma once
#include <optional>
#include <vector>

#include "engine/math/Vector.h"

namespace eng {
class Transform;
}

namespace Nubo::Math {

// Random helpers on the game's one seeded source (eng::Random), apart from GetRandomIndexes,
// which has its own generator seeded by the caller so that the same seed gives the same picks.
class Rand {
public:
    static bool Bool(float trueChance = 0.5f);
    static int MinusOrPlusOne();
    // A point in a box of `size` centred on the origin.
    static eng::Vector3 RandomInsideBox(eng::Vector3 size);
    // A point of the unit box carried into the world by the transform (the box itself when null).
    static eng::Vector3 RandomInsideTransform(const eng::Transform* transform);
    // `count` distinct whole numbers in [min, max) in drawing order; nullopt when the range is
    // too small to hold them.
    static std::optional<std::vector<int>> GetRandomIndexes(int count, int max, int min = 0, int seed = 0);
};

}  // namespace Nubo::Math
