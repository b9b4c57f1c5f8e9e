#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/math/LayerMask.h"
#include "engine/math/Vector.h"

namespace Nubo::Math {

enum class RoundingType : int { Default = 0, Up = 1, Down = 2 };

enum class TimeScaleType : int { Delta = 0, UnscaledDelta = 1, FixedDelta = 2 };

// Number and text helpers every label of the game goes through.
class Math {
public:
    static const std::array<std::string, 10> bigSuffixes;

    // "1.5K", "2.5 M", "1.50<size=50>K</size>": the number divided down by thousands with its
    // magnitude letters. Numbers up to 100, and values of 100 or more after the division, are
    // whole; values below 10 get maxPrecision decimals; 10 to 100 always one.
    static std::string GetNumberWithSuffix(double num, int maxPrecision = 1, bool useSpace = false,
                                           float suffixSize = -1, bool smallSuffix = false,
                                           RoundingType rounding = RoundingType::Default);
    static std::string GetNumberWithSuffix(float num, int maxPrecision = 1, bool useSpace = false,
                                           float suffixSize = -1, bool smallSuffix = false,
                                           RoundingType rounding = RoundingType::Default);
    // Keeps integer arguments from being ambiguous between the two forms above.
    static std::string GetNumberWithSuffix(int num, int maxPrecision = 1, bool useSpace = false, float suffixSize = -1,
                                           bool smallSuffix = false, RoundingType rounding = RoundingType::Default) {
        return GetNumberWithSuffix(static_cast<double>(num), maxPrecision, useSpace, suffixSize, smallSuffix, rounding);
    }

    // English ordinal ending of a whole number: "st", "nd", "rd" or "th".
    static std::string GetLastIntegerSuffix(int num);
    // "850m", "1.2 km".
    static std::string GetMetricNumber(double num, int numbersAfterComa = 1, int spacesAfterNumber = 0);
    // "02 : 05".
    static std::string FloatToTime(float timer);

    static bool IsEven(int value) { return (value & 1) == 0; }
    static bool IsOdd(int value) { return (value & 1) != 0; }
    static bool IsInteger(float value);
    static int BoolToInt(bool b) { return b ? 1 : 0; }
    static bool IntToBool(int i) { return i > 0; }
    static int GetDigitFromInteger(int x, int n);

    static eng::Vector2 Rotate(eng::Vector2 v, float degrees);
    static eng::Vector2 RotateVector2(eng::Vector2 v, float degrees) { return Rotate(v, degrees); }
    static float Vector2AngleInRad(eng::Vector2 a, eng::Vector2 b);
    static float Vector2AngleInDeg(eng::Vector2 a, eng::Vector2 b);
    static float LineDistance(eng::Vector3 point, eng::Vector3 edge1, eng::Vector3 edge2);
    static eng::Vector3 LerpBezier(eng::Vector3 s, eng::Vector3 e, eng::Vector3 p, float t);
    // One step of a damped spring pulling value towards targetValue; value stays in [0.2, 2].
    static void JiggleFloat(float& value, float& valueSpeed, float targetValue = 1, float strength = 500,
                            float damp = 10, TimeScaleType timeType = TimeScaleType::Delta);

    // Whether bit `layer` (taken modulo 32) of a layer mask is set.
    static bool Contains(eng::LayerMask mask, int layer);

    // Counted words in texts: "Win {0} race[0;1=;s]". A group is [index;rules;default]; rules are
    // key=text pairs, a key being N, A-B, *N or *A-B (the star compares last digits).
    static std::string ParsePluralization(const std::string& suffix, const std::vector<std::string>& vars);
    // Fills {0} with value, then replaces every bracket group by its evaluation.
    static std::string ExpandPluralization(const std::string& format, const std::string& value);

private:
    static const std::array<std::string, 10> smallSuffixes;
};

}  // namespace Nubo::Math
