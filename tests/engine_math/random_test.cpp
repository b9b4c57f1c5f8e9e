/*
 * Checks the random generator by replaying sequences, by drawing many numbers from a range, and by
 * setting states that force the extreme draws. The generator has one state shared by all its
 * callers, so each test seeds it or sets its state before relying on what comes next. Every draw
 * moves that state on, which makes the number and order of draws part of each expected result.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/math/Random.h"

using namespace eng;

namespace {

// Reseeds the shared generator, so a sequence in progress is lost and two calls with the same
// arguments must return equal lists.
std::vector<uint32_t> draws(uint32_t seed, int n) {
    Random::InitState(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

// A state whose next value() is exactly 1 (low 23 bits of the next draw all set) or exactly 0.
constexpr Random::State kNextIsOne{0u, 1u, 1u, 0x7FFFF0u};
// Both states depend on exactly how a draw mixes the state words; changing the generator means
// finding new ones.
constexpr Random::State kNextIsZero{0u, 1u, 1u, 0u};

}  // namespace

TEST(Random, SameSeedSameSequence) {
    EXPECT_EQ(draws(1234, 50), draws(1234, 50));
    EXPECT_NE(draws(1234, 50), draws(1235, 50));
    EXPECT_EQ(draws(0, 10), draws(0, 10));

    // A saved state replays the rest of the sequence.
    Random::InitState(99);
    // Moves past the freshly seeded state, so the replay below is tested from the middle of a
    // sequence.
    Random::Range(0, 10);
    Random::State saved = Random::GetState();
    // Braced initialisers are evaluated left to right, so the three draws happen in a fixed order;
    // as function arguments they could run in any order.
    std::vector<float> first{Random::value(), Random::Range(-1.0f, 1.0f), static_cast<float>(Random::Range(0, 100))};
    Random::SetState(saved);
    std::vector<float> again{Random::value(), Random::Range(-1.0f, 1.0f), static_cast<float>(Random::Range(0, 100))};
    EXPECT_EQ(first, again);
}

TEST(Random, WholeRangeExcludesTheUpperBoundAndCoversTheRest) {
    struct Case {
        int min, max;
    };
    for (Case c : {Case{0, 5}, Case{-3, 2}, Case{7, 8}, Case{0, 2}}) {
        Random::InitState(42);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Given the bounds asserted above, a count equal to max - min means that each value turned
        // up: -3..2 must yield the five values -3 to 1.
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
    }
    // An empty or reversed whole range has nothing to draw from and gives min.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(Random, DecimalRangeStaysWithinBothEnds) {
    Random::InitState(7);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Range(-5.3f, 3.3f);
        ASSERT_GE(v, -5.3f);
        ASSERT_LE(v, 3.3f);
        lo = std::min(lo, Random::value());
        hi = std::max(hi, Random::value());
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

TEST(Random, DecimalRangeEndsAreReachedExactly) {
    // With these ends min + (max - min) * 1 rounds past max; the top draw must still give max.
    struct Case {
        float min, max;
    };
    // Unlike the whole range, a reversed decimal range is used as it stands: from 2 to -1 the top
    // draw gives -1 and the bottom one 2.
    for (Case c : {Case{-5.3f, 3.3f}, Case{-0.1f, 0.2f}, Case{-0.3f, 1.1f}, Case{0.0f, 1.0f}, Case{2.0f, -1.0f}}) {
        Random::SetState(kNextIsOne);
        EXPECT_EQ(Random::Range(c.min, c.max), c.max) << c.min << ".." << c.max;
        // The draw above has moved the state on, so it is set again before the other end is
        // tested.
        Random::SetState(kNextIsZero);
        EXPECT_EQ(Random::Range(c.min, c.max), c.min) << c.min << ".." << c.max;
    }
    Random::SetState(kNextIsOne);
    EXPECT_EQ(Random::value(), 1.0f);
    Random::SetState(kNextIsZero);
    EXPECT_EQ(Random::value(), 0.0f);
}
