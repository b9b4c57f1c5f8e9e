/*
 * Xorshift128 generator over one shared state. value() and both Range overloads draw through
 * NextUInt, so an extra draw anywhere shifts what later callers get. GetState and SetState copy
 * the four words out and in, to resume a sequence at an exact point.
 */
#include "engine/math/Random.h"

#include <algorithm>

namespace eng {
namespace {
Random::State& st() {
    static Random::State s{1u, 1812433254u, 3713160357u, 3109174145u};
    return s;
}
}  // namespace

void Random::InitState(uint32_t seed) {
    auto& s = st();
    s.x = seed;
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    // From four zero words, shifts and xors would yield zero forever.
    if ((s.x | s.y | s.z | s.w) == 0) s.w = 1;
}

uint32_t Random::NextUInt() {
    auto& s = st();
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

float Random::value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f; }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first: -2147483648 to 2147483647 spans 4294967295, too much for int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(NextUInt() % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    float t = value();
    if (t >= 1.0f) return maxInclusive;
    float r = minInclusive + (maxInclusive - minInclusive) * t;
    // The rounding of (max - min) can carry r a hair past max (e.g. -5.3 .. 3.3); keep it inside.
    float lo = std::min(minInclusive, maxInclusive), hi = std::max(minInclusive, maxInclusive);
    return std::clamp(r, lo, hi);
}

Random::State Random::GetState() { return st(); }
void Random::SetState(State s) { st() = s; }

}  // namespace eng
