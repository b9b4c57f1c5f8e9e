/*
 * Checks colour parsing, colour arithmetic and the two gradient types against known values. Near
 * compares with a small tolerance and prints both colours when they differ, while EXPECT_EQ
 * demands an exact match. Input outside 0 to 1 is a recurring case: Lerp factors, gradient times
 * and the random factor are clamped, whereas plain arithmetic and LerpUnclamped let components
 * leave the range.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"

using namespace eng;

namespace {

::testing::AssertionResult Near(const Color& a, const Color& b, float tol = 1e-4f) {
    // The raw components are printed because hex is clamped and rounded to bytes, and can look the
    // same for colours that differ.
    if (Color::Approximately(a, b, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToHex() << " (" << a.r << ", " << a.g << ", " << a.b << ", " << a.a
                                         << ") is not " << b.ToHex();
}

}  // namespace

TEST(Color, HexAndBytes) {
    struct Case {
        const char* text;
        Color expected;
    };
    // The # is optional, lower-case digits work, and six digits mean full alpha. Hex 80 is 128, so
    // the second alpha is 128 / 255.
    const Case cases[] = {
        {"#FF0000", color::red},
        {"#00ff0080", Color(0, 1, 0, 128 / 255.0f)},
        {"C8E8FF", Color::FromBytes(200, 232, 255)},
        {"#000000", color::black},
    };
    for (const Case& c : cases) {
        Color out;
        ASSERT_TRUE(Color::TryParseHex(c.text, out)) << c.text;
        EXPECT_TRUE(Near(out, c.expected)) << c.text;
    }
    // Wrong lengths, a right length with letters that are not hex, and a colour name. A failed
    // parse must leave out as it was, here cyan.
    for (const char* bad : {"", "#", "#FFF", "#GG0000", "#FF00001", "#FF0000FF00", "red"}) {
        Color out = color::cyan;
        EXPECT_FALSE(Color::TryParseHex(bad, out)) << bad;
        EXPECT_EQ(out, color::cyan) << bad;
    }
    // 0.5 * 255 is 127.5, which rounds up to 128, hex 80.
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToHex(), "#FF8000FF");
    EXPECT_EQ(Color(2, -1, 0, 1).ToHex(), "#FF0000FF");  // clamped
}

TEST(Color, FromHexLogsAndFallsBackOnBadText) {
    Log::StartCapture();
    EXPECT_EQ(Color::FromHex("#0000FF", color::white), color::blue);
    EXPECT_TRUE(Log::Captured().empty());
    EXPECT_EQ(Color::FromHex("#zz", color::white), color::white);
    EXPECT_TRUE(Log::Contains("Not a colour: \"#zz\""));
    Log::StopCapture();
}

TEST(Color, ArithmeticLerpAndBytes) {
    Color a(0.2f, 0.4f, 0.6f, 1.0f), b(1.0f, 0.0f, 0.2f, 0.0f);
    EXPECT_TRUE(Near(Color::Lerp(a, b, 0.5f), Color(0.6f, 0.2f, 0.4f, 0.5f)));
    EXPECT_TRUE(Near(Color::Lerp(a, b, 4.0f), b));
    EXPECT_TRUE(Near(Color::Lerp(a, b, -1.0f), a));
    // At factor 2 the result is 2b - a, so red is 2.0 - 0.2 = 1.8.
    EXPECT_TRUE(Near(Color::LerpUnclamped(a, b, 2.0f), Color(1.8f, -0.4f, -0.2f, -1.0f)));
    EXPECT_TRUE(Near(a * b, Color(0.2f, 0.0f, 0.12f, 0.0f)));
    EXPECT_TRUE(Near(a * 2.0f, Color(0.4f, 0.8f, 1.2f, 2.0f)));
    EXPECT_TRUE(Near(a + b, Color(1.2f, 0.4f, 0.8f, 1.0f)));
    EXPECT_FALSE(Color::Approximately(a, Color(0.2f, 0.4f, 0.61f, 1.0f)));

    Vector4 v = a;
    EXPECT_EQ(v, Vector4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(Color(v), a);

    Color32 bytes = Color(1.0f, 0.5f, 0.0f, 0.2f).ToColor32();
    EXPECT_EQ(bytes, Color32(255, 128, 0, 51));
    EXPECT_TRUE(Near(Color32(255, 0, 51, 255), Color(1.0f, 0.0f, 0.2f, 1.0f)));
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    Gradient g({{color::red, 0.0f}, {color::blue, 0.5f}, {color::green, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    EXPECT_TRUE(Near(g.Evaluate(0.0f), Color(1, 0, 0, 1)));
    // Time 0.25 is halfway from red to blue but a quarter of the way along the alpha keys, hence
    // 0.5 and 0.75.
    EXPECT_TRUE(Near(g.Evaluate(0.25f), Color(0.5f, 0, 0.5f, 0.75f)));
    EXPECT_TRUE(Near(g.Evaluate(0.5f), Color(0, 0, 1, 0.5f)));
    EXPECT_TRUE(Near(g.Evaluate(0.75f), Color(0, 0.5f, 0.5f, 0.25f)));
    EXPECT_TRUE(Near(g.Evaluate(-3.0f), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(g.Evaluate(3.0f), Color(0, 1, 0, 0)));
}

TEST(Gradient, KeysOutsideTheEndsHoldFlatAndMissingKeysAreWhite) {
    // The keys arrive out of time order. Time 0.5 is (0.5 - 0.2) / 0.6, halfway between them, and
    // without alpha keys alpha is 1.
    Gradient g({{color::green, 0.8f}, {color::red, 0.2f}}, {});
    EXPECT_TRUE(Near(g.Evaluate(0.0f), color::red));
    EXPECT_TRUE(Near(g.Evaluate(0.5f), Color(0.5f, 0.5f, 0, 1)));
    EXPECT_TRUE(Near(g.Evaluate(1.0f), color::green));
    EXPECT_TRUE(Near(Gradient().Evaluate(0.4f), color::white));

    Gradient two = Gradient::TwoColors(Color(0, 0, 0, 0), color::white);
    EXPECT_TRUE(Near(two.Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f)));
}

TEST(MinMaxGradient, TwoColoursBlendByTheRandomFactor) {
    const Color c1(0.78f, 0.91f, 1.0f, 1.0f), c2(0.93f, 0.97f, 1.0f, 1.0f);
    MinMaxGradient g(c1, c2);
    EXPECT_EQ(g.mode, MinMaxGradient::Mode::TwoColors);
    // In this mode the time argument has no effect; the second argument sets the blend, 0.5 giving
    // (0.78 + 0.93) / 2 = 0.855 for red.
    EXPECT_TRUE(Near(g.Evaluate(0.3f, 0.0f), c1));
    EXPECT_TRUE(Near(g.Evaluate(0.9f, 1.0f), c2));
    EXPECT_TRUE(Near(g.Evaluate(0.0f, 0.5f), Color(0.855f, 0.94f, 1.0f, 1.0f)));
    EXPECT_TRUE(Near(g.Evaluate(0.0f, 9.0f), c2));  // clamped
}

TEST(MinMaxGradient, OtherModes) {
    MinMaxGradient single(color::red);
    EXPECT_EQ(single.mode, MinMaxGradient::Mode::Color);
    EXPECT_EQ(single.Evaluate(0.7f, 0.2f), color::red);

    MinMaxGradient overTime(Gradient::TwoColors(color::black, color::white));
    // A single gradient follows time and ignores the random factor, here 0.9.
    EXPECT_TRUE(Near(overTime.Evaluate(0.25f, 0.9f), Color(0.25f, 0.25f, 0.25f, 1)));

    MinMaxGradient twoGradients(Gradient::TwoColors(color::black, color::red),
                                Gradient::TwoColors(color::black, color::blue));
    // Both gradients are read at time 1, giving red and blue, then mixed half and half by the
    // factor.
    EXPECT_TRUE(Near(twoGradients.Evaluate(1.0f, 0.5f), Color(0.5f, 0, 0.5f, 1)));
    EXPECT_TRUE(Near(twoGradients.Evaluate(0.0f, 0.5f), color::black));
}
