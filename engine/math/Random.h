#pragma once
#include <cstdint>

namespace eng {

// The one seedable random source of the game (xorshift128). Every draw of the game
// goes through it, so a fixed seed and scripted input replay a race exactly.
class Random {
public:
    static void InitState(uint32_t seed);
    static uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    static float value();
    // Whole numbers: min included, max excluded; max <= min gives min.
    static int Range(int minInclusive, int maxExclusive);
    // Decimals: both ends included.
    static float Range(float minInclusive, float maxInclusive);

    struct State {
        uint32_t x, y, z, w;
    };
    static State GetState();
    static void SetState(State s);
};

}  // namespace eng
