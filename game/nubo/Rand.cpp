/*
 * Draws random flags, signs and points from the shared eng::Random, and sets of distinct whole
 * numbers from a private generator. GetRandomIndexes leaves the shared sequence untouched, whereas
 * the other helpers advance it.
 */
#include "game/nubo/Rand.h"

#include <cstdint>
#include <unordered_set>

#include "engine/core/Transform.h"
#include "engine/math/Random.h"

namespace Nubo::Math {

bool Rand::Bool(float trueChance) { return eng::Random::value() < trueChance; }

int Rand::MinusOrPlusOne() { return eng::Random::value() <= 0.5f ? 1 : -1; }

eng::Vector3 Rand::RandomInsideBox(eng::Vector3 size) {
    float x = eng::Random::Range(-size.x, size.x);
    float y = eng::Random::Range(-size.y, size.y);
    float z = eng::Random::Range(-size.z, size.z);
    // Each axis is drawn over twice its extent and then halved: a size of 4 draws from -4 to 4 and
    // yields -2 to 2.
    return eng::Vector3(x, y, z) * 0.5f;
}

eng::Vector3 Rand::RandomInsideTransform(const eng::Transform* transform) {
    eng::Vector3 local = RandomInsideBox(eng::vec3::one);
    return transform ? transform->TransformPoint(local) : local;
}

std::optional<std::vector<int>> Rand::GetRandomIndexes(int count, int max, int min, int seed) {
    // An empty or reversed range can supply nothing (and would never end the drawing loop).
    int64_t span = static_cast<int64_t>(max) - min;
    // Past this check and the next, span is at least 1, so the modulo below cannot divide by zero.
    if (span < count) return std::nullopt;
    std::vector<int> picks;
    if (count <= 0) return picks;
    picks.reserve(static_cast<std::size_t>(count));
    std::unordered_set<int> seen;
    // SplitMix64: small, fast and the same on every platform.
    uint64_t state = static_cast<uint64_t>(static_cast<uint32_t>(seed));
    auto next = [&state] {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    while (static_cast<int>(picks.size()) < count) {
        int v = static_cast<int>(min + static_cast<int64_t>(next() % static_cast<uint64_t>(span)));
        // Repeats are discarded and drawn again, so the loop slows as count nears span.
        if (seen.insert(v).second) picks.push_back(v);
    }
    return picks;
}

}  // namespace Nubo::Math
