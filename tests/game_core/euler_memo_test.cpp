#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math/Vector.h"
#include "game/boats/Pawn.h"

namespace {

bool SameBits(const eng::Quaternion& a, const eng::Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every answer is Euler's own to the bit, whether the angles repeat or change, in any one of them,
// by one step of a float or only in the sign of a zero.
TEST(EulerMemo, AnswersAsEulerDoesForRepeatedAndChangedAngles) {
    struct Angles {
        float x, y, z;
    };
    const Angles steps[] = {
        {0.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.0f},
        {0.0f, 30.0f, 0.0f},  {0.0f, 30.0f, 0.0f},
        {0.0f, 30.0f, 12.5f}, {7.0f, 30.0f, 12.5f},
        {7.0f, 30.0f, 12.5f}, {-0.0f, 30.0f, 12.5f},
        {0.0f, 30.0f, 12.5f}, {0.0f, -0.0f, 12.5f},
        {0.0f, 0.0f, 12.5f},  {0.0f, 0.0f, -0.0f},
        {0.0f, 0.0f, 0.0f},   {0.0f, std::nextafter(30.0f, 31.0f), 0.0f},
        {0.0f, 30.0f, 0.0f},
    };
    Pawn::EulerMemo memo;
    for (const Angles& a : steps) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        EXPECT_TRUE(SameBits(memo(a.x, a.y, a.z), eng::Euler(a.x, a.y, a.z)));
    }
}

}  // namespace
