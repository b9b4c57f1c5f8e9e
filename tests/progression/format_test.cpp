/*
 * Pins down the exact texts and numbers that the maths, random, number format and curve helpers
 * give. Most tests walk a table of inputs and wanted results in one loop and stream the input into
 * the message, so a failing row can be found. The pluralization tests also capture the log,
 * because a broken group shows there as well as in the returned text. The random tests check
 * bounds, repeats and the set of values drawn instead of a fixed sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "game/nubo/Curves.h"
#include "game/nubo/Math.h"
#include "game/nubo/NumberFormat.h"
#include "game/nubo/Rand.h"

using Nubo::NumberFormat;
using Nubo::Math::Math;
using Nubo::Math::Rand;
using Nubo::Math::RoundingType;
using Nubo::Math::TimeScaleType;

namespace {

// One label: the fields up to rounding are passed to GetNumberWithSuffix in this order. A size of
// -1 stands for no size tag around the suffix.
struct SuffixCase {
    double num;
    int precision;
    bool space;
    float size;
    bool small;
    RoundingType rounding;
    const char* want;
};

TEST(NumberWithSuffix, ShortensAndRoundsAsTheLabelsShowThem) {
    const RoundingType D = RoundingType::Default, U = RoundingType::Up, W = RoundingType::Down;
    const double inf = std::numeric_limits<double>::infinity();
    // The group is picked before rounding, so 999999 stays in thousands and reads 1000K, not 1.0M.
    // Decimals shrink as the scaled number grows: with precision 2, 1299 rounded down gives 1.29K
    // but 12345 gives 12.3K, and from 100 on there are none, so 250500 rounded up gives 251K.
    // Negative numbers read 0, and infinity must give 0.0 instead of running past the suffix
    // tables.
    const SuffixCase cases[] = {
        {5, 1, false, -1, false, D, "5"},
        {99.5, 1, false, -1, false, D, "100"},  // whole numbers up to 100; the tie goes up
        {99.5, 1, false, -1, false, W, "99"},
        {150, 1, false, -1, false, D, "150"},
        {100, 1, false, -1, false, D, "100"},
        {101, 1, false, -1, false, D, "101"},
        {2.5, 1, false, -1, false, D, "3"},
        {1000, 1, false, -1, false, D, "1.0K"},
        {1250, 1, false, -1, false, D, "1.3K"},  // 1.25 exactly: printed ties go away from zero
        {1150, 1, false, -1, false, D, "1.2K"},  // 1.15 is 1.1499... as a double: still a tie
        {1450, 1, false, -1, false, D, "1.5K"},
        {1350, 1, false, -1, false, D, "1.4K"},
        {1005, 2, false, -1, false, D, "1.01K"},
        {15450, 2, false, -1, false, D, "15.5K"},
        {1149, 1, false, -1, false, D, "1.1K"},
        {1150, 1, false, -1, false, W, "1.1K"},
        {1500, 2, false, 50, false, W, "1.50<size=50>K</size>"},
        {1500, 1, false, -1, true, D, "1.5k"},
        {1500, 1, true, 50.5f, false, D, "1.5 <size=50.5>K</size>"},
        {1234, 1, false, -1, false, U, "1.3K"},
        {1299, 2, false, -1, false, W, "1.29K"},
        {12345, 2, false, -1, false, D, "12.3K"},  // one decimal from 10 on, whatever the precision
        {15510, 1, false, -1, false, U, "15.6K"},
        {15590, 1, false, -1, false, W, "15.5K"},
        {250500, 1, false, -1, false, U, "251K"},
        {2.5e6, 1, true, -1, false, D, "2.5 M"},
        {7e9, 1, false, -1, false, D, "7.0B"},
        {3e12, 1, false, -1, false, D, "3.0T"},
        {999999, 1, false, -1, false, D, "1000K"},
        {999999, 1, false, -1, false, W, "999K"},
        {1e33, 1, false, -1, false, D, "1.0D"},
        {4.5e36, 1, false, -1, false, D, "4.5UD"},
        {4.5e36, 1, false, -1, true, D, "4.5ud"},
        {1e63, 1, false, -1, false, D, "1.0V"},
        {2e297, 1, false, -1, false, D, "2.0ON"},
        {1e300, 1, false, -1, false, D, "1.0C"},
        {1e303, 1, false, -1, false, D, "1.0UC"},
        {1e306, 1, false, -1, false, D, "1.0DC"},
        {-20, 1, false, -1, false, D, "0"},
        {0, 1, false, -1, false, D, "0"},
        {inf, 1, false, -1, false, D, "0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Math::GetNumberWithSuffix(c.num, c.precision, c.space, c.size, c.small, c.rounding), c.want) << c.num;
    }
    // With the number alone, a float and an int must both give one decimal, no space, no size tag
    // and a capital letter.
    EXPECT_EQ(Math::GetNumberWithSuffix(1500.0f), "1.5K");
    EXPECT_EQ(Math::GetNumberWithSuffix(1500), "1.5K");
}

TEST(NumberWithSuffix, MagnitudeLettersFollowTheTables) {
    // Group e of 10^(3e): 4 -> t, 5 -> q, ... 11 -> D, 12 -> uD, 21 -> V, 99 -> oN (before casing).
    const std::pair<int, const char*> groups[] = {{4, "t"},  {5, "q"},  {6, "Q"},   {7, "s"},  {8, "S"},   {9, "o"},
                                                  {10, "n"}, {11, "D"}, {12, "uD"}, {21, "V"}, {55, "qQ"}, {99, "oN"}};
    // Above group 10, e - 1 splits into units and tens, with the units letter first: 55 gives 54,
    // so "q" for four and "Q" for five tens. Group 21 gives 20, which has no units and reads just
    // "V".
    for (auto [e, letters] : groups) {
        std::string want = letters;
        // The call asks for small letters, so the wanted text is lowered too. Groups 5 and 6 then
        // both read 2.0q, as only case tells their letters apart. The cast to unsigned char
        // matters because tolower is undefined for negative values other than EOF.
        for (char& ch : want) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Math::GetNumberWithSuffix(std::pow(10.0, 3 * e) * 2, 1, false, -1, true), "2.0" + want) << e;
    }
    EXPECT_EQ(Math::bigSuffixes.size(), 10u);
    // Index 1 holds the letter for one ten, the one group 11 shows above.
    EXPECT_EQ(Math::bigSuffixes[1], "D");
}

// 11 to 13 take "th" in spite of their last digit, and so do 111 and 112, so the last two digits
// decide. The sign plays no part: -1 ends like 1.
TEST(Ordinals, EnglishEndings) {
    const std::pair<int, const char*> cases[] = {{1, "st"},   {2, "nd"},   {3, "rd"},  {4, "th"},  {11, "th"},
                                                 {12, "th"},  {13, "th"},  {21, "st"}, {22, "nd"}, {101, "st"},
                                                 {111, "th"}, {112, "th"}, {0, "th"},  {-1, "st"}};
    for (auto [n, want] : cases) EXPECT_EQ(Math::GetLastIntegerSuffix(n), want) << n;
}

TEST(MetricAndTime, Texts) {
    EXPECT_EQ(Math::GetMetricNumber(850), "850m");
    // Metres or kilometres is settled before rounding: 999.5 is below 1000, so it stays in metres
    // and then rounds up to 1000m.
    EXPECT_EQ(Math::GetMetricNumber(999.5), "1000m");
    EXPECT_EQ(Math::GetMetricNumber(1000), "1.0km");
    EXPECT_EQ(Math::GetMetricNumber(1234.5, 1, 1), "1.2 km");
    EXPECT_EQ(Math::GetMetricNumber(2500, 0, 2), "3  km");

    // Fractions of a second are cut, not rounded, so 59.99 stays at 00 : 59. Minutes run on past
    // 60 without an hours part: 6000 seconds are 100 : 00.
    const std::pair<float, const char*> times[] = {
        {125.7f, "02 : 05"}, {59.99f, "00 : 59"}, {3600, "60 : 00"}, {0, "00 : 00"}, {6000, "100 : 00"}};
    for (auto [t, want] : times) EXPECT_EQ(Math::FloatToTime(t), want) << t;
}

// One format expanded with a single value. When error is set, it must equal the whole text of the
// only line logged.
struct PluralCase {
    const char* format;
    const char* value;
    const char* want;
    const char* error;  // the one error line logged, or null
};

// A group reads [index;rules;otherwise]: the index picks the value, each rule is a number or range
// with its text, and the last part is used when no rule holds. A star compares the last digit
// only, so *2-4 holds for 13. A broken group expands to nothing and logs one error, while the text
// around it stays.
TEST(Pluralization, ExpandsGroupsAndLogsBrokenOnes) {
    // For 11 both 11-13 and *1 hold, and the wanted 11th shows that the earlier rule wins. Moving
    // *1 to the front would turn it into 11st.
    const char* ordinal = "{0}[0;11-13=th,*1=st,*2=nd,*3=rd;th]";
    // A group must split at semicolons into exactly three parts; otherwise the error gives the
    // count found, 2 for "0;1=" and 4 for "0;a;b;c". A negative value is an error as well, unlike
    // 2.5, which falls back to 0 and so takes the plural.
    const PluralCase cases[] = {
        {"Win {0} race[0;1=;s]", "1", "Win 1 race", nullptr},
        {"Win {0} race[0;1=;s]", "3", "Win 3 races", nullptr},
        {"Do {0} jump[0;1= on a wave;s on waves]", "1", "Do 1 jump on a wave", nullptr},
        {"Do {0} jump[0;1= on a wave;s on waves]", "4", "Do 4 jumps on waves", nullptr},
        {ordinal, "1", "1st", nullptr},
        {ordinal, "2", "2nd", nullptr},
        {ordinal, "3", "3rd", nullptr},
        {ordinal, "4", "4th", nullptr},
        {ordinal, "11", "11th", nullptr},
        {ordinal, "12", "12th", nullptr},
        {ordinal, "22", "22nd", nullptr},
        {ordinal, "0", "0th", nullptr},
        {ordinal, "111", "111st", nullptr},  // 11-13 does not hold 111; the last-digit rule does
        {"{0} item[0;2-4=s (few);s]", "3", "3 items (few)", nullptr},
        {"{0}[0;*2-4=x;y]", "13", "13x", nullptr},
        {"{0}[0;*2-4=x;y]", "15", "15y", nullptr},
        {"Win {0} race[0;1=;s]", "2.5", "Win 2.5 races", nullptr},  // not an integer: counts as 0
        {"Win {0} race[0; 1 =;s]", "1", "Win 1 race", nullptr},     // blanks around numbers
        {"{0} race[0;1=;s], flip[0;1=;s]", "2", "2 races, flips", nullptr},
        {"Earn {0} coins", "500", "Earn 500 coins", nullptr},
        {"{{0}} {0}", "7", "{0} 7", nullptr},
        {"{0,3}|", "7", "  7|", nullptr},
        {"x[0;1=]", "1", "x", "Failed to parse suffix! suffix lenght: 2"},
        {"x[0;1;s]", "1", "x", "Failed to parse suffix!"},
        {"x[0;1=a=b;s]", "1", "x", "Failed to parse suffix!"},
        {"x[0;=a;s]", "1", "x", "Failed to parse suffix!"},
        {"x[0;1-2-3=a;s]", "1", "x", "Failed to parse suffix!"},
        {"x[0;-1=a;s]", "1", "xa", nullptr},                 // "-1" splits into "" and "1": the range 0 to 1
        {"x[1;1=;s]", "1", "x", "Failed to parse suffix!"},  // only one value is passed
        {"x[-1;1=;s]", "1", "x", "Failed to parse suffix!"},
        {"x[0;1=;s]", "-1", "x", "Failed to parse suffix!"},
        {"x[0;a;b;c]", "1", "x", "Failed to parse suffix! suffix lenght: 4"},
        {"open[0;1=;s", "1", "open[0;1=;s", nullptr},  // no closing bracket: no group
    };
    for (const auto& c : cases) {
        // The checks below count lines, so each case needs a capture of its own.
        eng::Log::StartCapture();
        EXPECT_EQ(Math::ExpandPluralization(c.format, c.value), c.want) << c.format << " / " << c.value;
        const auto& lines = eng::Log::Captured();
        if (c.error) {
            // This has to be an ASSERT, because lines[0] is read next and an empty list has no
            // such element.
            ASSERT_EQ(lines.size(), 1u) << c.format;
            EXPECT_EQ(lines[0].text, c.error);
            EXPECT_EQ(lines[0].level, eng::Log::Level::Error);
        } else {
            EXPECT_TRUE(lines.empty()) << c.format << ": " << (lines.empty() ? "" : lines[0].text);
        }
        eng::Log::StopCapture();
    }
}

// Unlike ExpandPluralization, this returns only the chosen ending, without the text around the
// brackets or any placeholder filled in.
TEST(Pluralization, ParseTakesTheTextInsideTheFirstBrackets) {
    EXPECT_EQ(Math::ParsePluralization("[0;1=;s]", {"1"}), "");
    EXPECT_EQ(Math::ParsePluralization("[0;1=;s]", {"5"}), "s");
    eng::Log::StartCapture();
    // Without brackets there is nothing to split, which counts as one part and is logged with
    // length 1.
    EXPECT_EQ(Math::ParsePluralization("no brackets", {"5"}), "");
    EXPECT_TRUE(eng::Log::Contains("Failed to parse suffix! suffix lenght: 1"));
    // Index 0 needs at least one value, so an empty list gives an empty ending.
    EXPECT_EQ(Math::ParsePluralization("[0;1=;s]", {}), "");
    EXPECT_TRUE(eng::Log::Contains("Failed to parse suffix!"));
    eng::Log::StopCapture();
}

TEST(SmallMaths, IntegersAndBits) {
    EXPECT_TRUE(Math::IsEven(0));
    EXPECT_TRUE(Math::IsEven(-4));
    EXPECT_TRUE(Math::IsOdd(-3));
    EXPECT_FALSE(Math::IsOdd(8));
    EXPECT_TRUE(Math::IsInteger(3.0f));
    // A small tolerance lets 3.000001 pass as whole, while 3.01 is already too far off.
    EXPECT_TRUE(Math::IsInteger(3.000001f));
    EXPECT_FALSE(Math::IsInteger(3.01f));
    EXPECT_FALSE(Math::IsInteger(2.5f));
    EXPECT_TRUE(Math::IsInteger(0.0f));
    EXPECT_EQ(Math::BoolToInt(true), 1);
    EXPECT_FALSE(Math::IntToBool(0));
    // Only positive numbers count as true here, unlike the language's own conversion, where -1 is
    // true.
    EXPECT_FALSE(Math::IntToBool(-1));
    EXPECT_TRUE(Math::IntToBool(2));
    // Position 0 is the units digit, counted from the right, and positions beyond the number give
    // 0.
    EXPECT_EQ(Math::GetDigitFromInteger(12345, 0), 5);
    EXPECT_EQ(Math::GetDigitFromInteger(12345, 2), 3);
    EXPECT_EQ(Math::GetDigitFromInteger(12345, 7), 0);
    // The sign stays on the digit: -123 / 10 is -12, and its remainder by 10 is -2.
    EXPECT_EQ(Math::GetDigitFromInteger(-123, 1), -2);
    EXPECT_TRUE(Math::Contains(0b100, 2));
    EXPECT_TRUE(Math::Contains(0b100, 34));  // layers wrap at 32
    EXPECT_FALSE(Math::Contains(0b100, 1));
    // The smallest int has just the top bit set, so bit 31 must be tested without the sign getting
    // in the way.
    EXPECT_TRUE(Math::Contains(std::numeric_limits<int>::min(), 31));
    // The mask has each bit set except bit 5, so picking a wrong bit would answer true.
    EXPECT_FALSE(Math::Contains(-1 ^ (1 << 5), -27));  // -27 is layer 5 modulo 32
}

TEST(SmallMaths, Geometry) {
    // Positive angles turn counterclockwise, from the x axis to the y axis. The result is compared
    // with a margin because the cosine of 90 degrees does not come out as exactly 0 in floating
    // point.
    eng::Vector2 r = Math::Rotate({1, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
    r = Math::RotateVector2({0, 2}, -90);
    EXPECT_NEAR(r.x, 2, 1e-6);
    EXPECT_NEAR(r.y, 0, 1e-6);
    // The angle is that of the direction from the first point to the second: (1, 1) to (1, 3)
    // points straight up.
    EXPECT_FLOAT_EQ(Math::Vector2AngleInDeg({1, 1}, {1, 3}), 90);
    EXPECT_FLOAT_EQ(Math::Vector2AngleInRad({0, 0}, {-1, 0}), 3.14159265f);
    // The first argument is the point and the other two are the ends of a segment, not of an
    // endless line. At x = 3 the nearest place is the end at 1, hence 2 rather than 0 in the next
    // check.
    EXPECT_FLOAT_EQ(Math::LineDistance({0, 1, 0}, {-1, 0, 0}, {1, 0, 0}), 1);
    EXPECT_FLOAT_EQ(Math::LineDistance({3, 0, 0}, {-1, 0, 0}, {1, 0, 0}), 2);  // beyond the end
    EXPECT_FLOAT_EQ(Math::LineDistance({0, 0, 5}, {0, 0, 1}, {0, 0, 1}), 4);   // a point-sized segment
    eng::Vector3 s{0, 0, 0}, e{4, 0, 0}, p{2, 4, 0};
    // The arguments are start, end, then control point. Halfway the weights are 1/4, 1/4 and 1/2,
    // so x is 4/4 + 2/2 = 2 and y is 4/2 = 2.
    EXPECT_EQ(Math::LerpBezier(s, e, p, 0), s);
    EXPECT_EQ(Math::LerpBezier(s, e, p, 1), e);
    EXPECT_EQ(Math::LerpBezier(s, e, p, 0.5f), eng::Vector3(2, 2, 0));
}

TEST(SmallMaths, JiggleIsADampedSpringKeptInRange) {
    // No engine runs here: frame times are 0 and the physics step is the default 0.02 s.
    float value = 1, speed = 0;
    // With a frame time of 0 the spring must not move at all.
    Math::JiggleFloat(value, speed, 2, 500, 10, TimeScaleType::Delta);
    EXPECT_EQ(value, 1);
    Math::JiggleFloat(value, speed, 2, 500, 10, TimeScaleType::FixedDelta);
    EXPECT_FLOAT_EQ(speed, 8);  // +0.02 * 1 * 500, then -0.02 * 10 * 10
    EXPECT_FLOAT_EQ(value, 1.16f);
    // An undamped pull towards 100 drives the value up until it is held at the upper limit of 2,
    // whatever the target.
    for (int i = 0; i < 50; ++i) Math::JiggleFloat(value, speed, 100, 500, 0, TimeScaleType::FixedDelta);
    EXPECT_EQ(value, 2);
    Math::JiggleFloat(value, speed, -100, 5000, 0, TimeScaleType::FixedDelta);
    // The speed is set by hand so that what is left from the climb cannot decide the result. At
    // -1000 one step of 0.02 s already moves by -20, far below the lower limit of 0.2.
    speed = -1000;
    Math::JiggleFloat(value, speed, -100, 5000, 0, TimeScaleType::FixedDelta);
    EXPECT_FLOAT_EQ(value, 0.2f);
}

TEST(RandomHelpers, IndexesAreDistinctRepeatableAndBounded) {
    // The arguments are count, exclusive end, start and seed: five different values from 10 to 19.
    auto a = Rand::GetRandomIndexes(5, 20, 10, 7);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 5u);
    EXPECT_EQ(std::set<int>(a->begin(), a->end()).size(), 5u);
    for (int v : *a) {
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 20);
    }
    // The lists are compared in order, so a seed must repeat the sequence and not just the set.
    EXPECT_EQ(Rand::GetRandomIndexes(5, 20, 10, 7), a);
    EXPECT_NE(Rand::GetRandomIndexes(5, 20, 10, 8), a);

    // Asking for as many values as the range holds must return each of them once; no seed is
    // given, so the order is left open.
    auto all = Rand::GetRandomIndexes(3, 3);
    ASSERT_TRUE(all);
    EXPECT_EQ(std::set<int>(all->begin(), all->end()), (std::set<int>{0, 1, 2}));
    EXPECT_FALSE(Rand::GetRandomIndexes(4, 3));
    EXPECT_FALSE(Rand::GetRandomIndexes(2, 0, 10));  // reversed range: nothing to draw from
    // Drawing none is a valid request and gives an empty list, while an impossible one gives no
    // list.
    EXPECT_EQ(Rand::GetRandomIndexes(0, 5), std::vector<int>{});
}

TEST(RandomHelpers, DrawsFromTheGameSource) {
    eng::Random::InitState(42);
    for (int i = 0; i < 200; ++i) {
        // The argument is the full size of a box centred on zero, so each coordinate reaches half
        // of it.
        eng::Vector3 p = Rand::RandomInsideBox({2, 4, 6});
        EXPECT_LE(std::fabs(p.x), 1.0f);
        EXPECT_LE(std::fabs(p.y), 2.0f);
        EXPECT_LE(std::fabs(p.z), 3.0f);
        int s = Rand::MinusOrPlusOne();
        EXPECT_TRUE(s == 1 || s == -1);
        EXPECT_FALSE(Rand::Bool(0));
        // A chance above 1 keeps the wanted answer from hinging on how a draw of exactly 1 would
        // compare.
        EXPECT_TRUE(Rand::Bool(1.01f));
    }
    // Without a transform the point still has to lie within half a unit of zero on x.
    eng::Vector3 q = Rand::RandomInsideTransform(nullptr);
    EXPECT_LE(std::fabs(q.x), 0.5f);
}

TEST(NumberTexts, FixedPointTiesGoAwayFromZero) {
    // The stored value decides, unlike in the suffix labels, where 1005 with two decimals reads
    // 1.01K. Large numbers are written out without an exponent, and a negative number that rounds
    // to zero loses its sign.
    const std::tuple<double, int, const char*> cases[] = {
        {0.125, 2, "0.13"}, {2.5, 0, "3"},         {-2.5, 0, "-3"},     {0.5, 0, "1"},
        {1.005, 2, "1.00"},  // 1.005 is stored just below the tie
        {9.995, 2, "9.99"}, {9.9999, 2, "10.00"},  {-0.001, 2, "0.00"}, {1e21, 0, "1000000000000000000000"},
        {1.5, 3, "1.500"},  {123.456, 1, "123.5"},
    };
    for (auto [v, d, want] : cases) EXPECT_EQ(NumberFormat::Fixed(v, d), want) << v;
}

TEST(NumberTexts, RoundTripTextsReadBack) {
    // Exponents start at 1E+15 and below 0.0001, with at least two digits. Each text is also
    // parsed and must return the very same double.
    const std::pair<double, const char*> cases[] = {
        {10, "10"},
        {0.1, "0.1"},
        {1e15, "1E+15"},
        {1e14, "100000000000000"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-2.75, "-2.75"},
        {1.5e300, "1.5E+300"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {0, "0"},
    };
    for (auto [v, want] : cases) {
        EXPECT_EQ(NumberFormat::RoundTrip(v), want);
        EXPECT_EQ(NumberFormat::ParseDouble(want), v) << want;
    }
    EXPECT_EQ(NumberFormat::RoundTrip(50.0f), "50");
    EXPECT_EQ(NumberFormat::RoundTrip(50.5f), "50.5");
    EXPECT_EQ(NumberFormat::ParseDouble(" 12.5 "), 12.5);
    // Commas are taken as group marks and dropped.
    EXPECT_EQ(NumberFormat::ParseDouble("1,500.5"), 1500.5);
    EXPECT_EQ(NumberFormat::ParseDouble("-Infinity"), -std::numeric_limits<double>::infinity());
    // Unreadable text gives no value, so callers can tell it from a real 0.
    EXPECT_FALSE(NumberFormat::ParseDouble(""));
    EXPECT_FALSE(NumberFormat::ParseDouble("abc"));
    EXPECT_FALSE(NumberFormat::ParseDouble("1.2.3"));
    EXPECT_EQ(NumberFormat::ParseInt(" -42 "), -42);
    EXPECT_EQ(NumberFormat::ParseInt("+7"), 7);
    // One more than the largest int must be refused, not wrapped to a negative number.
    EXPECT_FALSE(NumberFormat::ParseInt("2147483648"));
    EXPECT_FALSE(NumberFormat::ParseInt("4x"));
}

}  // namespace

namespace {

TEST(CurvePresets, KeysAndShapes) {
    using Nubo::Math::Curves;
    struct Key {
        float t, v, in, out;
    };
    auto keysOf = [](const eng::AnimationCurve& c) {
        std::vector<Key> out;
        for (const auto& k : c.keys()) out.push_back({k.time, k.value, k.inTangent, k.outTangent});
        return out;
    };
    // Exact comparison works here because the preset keys hold only 0 and 1, which floats store
    // exactly.
    auto same = [](const std::vector<Key>& a, const std::vector<Key>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].t != b[i].t || a[i].v != b[i].v || a[i].in != b[i].in || a[i].out != b[i].out) return false;
        return true;
    };
    auto smooth = Curves::CreateSmoothCurve();
    EXPECT_TRUE(same(keysOf(smooth), {{0, 0, 0, 0}, {1, 1, 0, 0}}));
    // At a quarter of the way 3/16 - 2/64 = 0.15625, less than the 0.25 of a straight line.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6);  // 3t^2 - 2t^3: eases in and out
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-6);
    auto linear = Curves::CreateLinearCurve();
    // Tangents of 1 at both ends match the slope between the keys, which makes the cubic a
    // straight line.
    EXPECT_TRUE(same(keysOf(linear), {{0, 0, 1, 1}, {1, 1, 1, 1}}));
    EXPECT_NEAR(linear.Evaluate(0.3f), 0.3f, 1e-6);
    auto straight = Curves::CreateStraightCurve();
    // Straight means level: the value is 1 all along, not a ramp.
    EXPECT_TRUE(same(keysOf(straight), {{0, 1, 0, 0}, {1, 1, 0, 0}}));
    EXPECT_NEAR(straight.Evaluate(0.7f), 1, 1e-6);
}

}  // namespace
