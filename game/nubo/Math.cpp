/*
 * Turns numbers into label text, expands plural rules in texts, and offers small geometry, spring
 * and layer mask helpers. GetNumberWithSuffix picks a group of thousands, scales and rounds the
 * number, and prints it through fixedFromThousandths. ExpandPluralization fills in the value with
 * formatOne first, then has ParsePluralization resolve each bracket group. No state is kept here
 * between calls; the spring's state lives in the caller's variables.
 */
#include "game/nubo/Math.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "game/nubo/NumberFormat.h"

namespace Nubo::Math {
namespace {

// Each separator character ends a piece and empty pieces are kept. Splitting "[x]" on "[]" gives
// an empty piece, "x" and another empty piece, which is why ParsePluralization reads index 1.
std::vector<std::string> split(const std::string& s, std::string_view separators) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (separators.find(c) != std::string_view::npos) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// A label value held to 3 decimals, printed with `decimals` digits. The tie is judged on the
// decimal thousandths, not on the nearest double (1.15 is stored as 1.1499...), and goes away
// from zero. Values too large for whole thousandths print through the exact formatter.
std::string fixedFromThousandths(double value, int decimals) {
    // Written as a negated comparison so that NaN also goes to the formatter instead of being
    // converted to an integer.
    if (!(std::fabs(value) < 1e15) || decimals > 3 || decimals < 0) return NumberFormat::Fixed(value, decimals);
    long long m = static_cast<long long>(std::nearbyint(value * 1000.0));
    bool negative = m < 0;
    if (negative) m = -m;
    long long unit = 1;
    for (int i = decimals; i < 3; ++i) unit *= 10;
    long long q = m / unit;
    // With one decimal, 1.15 is 1150 thousandths and unit is 100: q is 11 with 50 left over, so it
    // becomes 12 and prints "1.2". The sign was set aside above, so negative ties also move away
    // from zero.
    if ((m % unit) * 2 >= unit) ++q;
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string out = std::to_string(q / scale);
    if (decimals > 0) {
        // The fraction loses its leading zeros as an integer: 1.05 with two decimals has the
        // fraction 5, which must be padded to "05".
        std::string frac = std::to_string(q % scale);
        while (static_cast<int>(frac.size()) < decimals) frac.insert(frac.begin(), '0');
        out += "." + frac;
    }
    // A value that rounds to nothing gets no sign: -0.04 with one decimal prints "0.0".
    if (negative && q != 0) out.insert(0, 1, '-');
    return out;
}

// The letters of one magnitude group (thousands to the power e); "" for e out of range.
std::string magnitudeLetters(long long e, const std::array<std::string, 10>& small,
                             const std::array<std::string, 10>& big) {
    switch (e) {
        case 0: return "";
        case 1: return "K";
        case 2: return "M";
        case 3: return "B";
        case 100: return "C";
        case 101: return "uC";
        case 102: return "dC";
        default: break;
    }
    if (e >= 4 && e <= 99) {
        // The units digit of e - 1 picks the first letter and the tens digit the second. Group 4
        // gives "t" alone, group 11 "D" and group 12 "uD".
        return small[static_cast<std::size_t>((e - 1) % 10)] + big[static_cast<std::size_t>((e - 1) / 10)];
    }
    return "";
}

// Converting NaN or an out-of-range float to int is undefined, so NaN gives 0 and large values
// stop at the limits of int.
int floorToInt(float v) {
    if (std::isnan(v)) return 0;
    double f = std::floor(static_cast<double>(v));
    if (f <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (f >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(f);
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text matches at every position, and the loop would not end.
    if (what.empty()) return;
    std::size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        // Continues after the inserted text, so a replacement that contains the searched text is
        // not replaced again.
        pos += with.size();
    }
}

// Composite formatting with one argument: "{0}", "{0,5}", "{0,-5:x}", "{{" and "}}".
// Returns false on a malformed text or a placeholder other than 0.
bool formatOne(const std::string& format, const std::string& arg, std::string& out) {
    out.clear();
    std::size_t i = 0, n = format.size();
    while (i < n) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return false;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        std::size_t close = format.find('}', i + 1);
        if (close == std::string::npos) return false;
        std::string item = format.substr(i + 1, close - i - 1);
        // Whatever follows the colon is dropped, because the argument is already text.
        std::string head = item.substr(0, item.find(':'));
        std::string indexText = head.substr(0, head.find(','));
        auto index = NumberFormat::ParseInt(indexText);
        // The character check also turns away signs, so "{-0}" fails.
        if (!index || *index != 0 || indexText.find_first_not_of(" 0123456789") != std::string::npos) return false;
        std::string piece = arg;
        if (head.find(',') != std::string::npos) {
            auto width = NumberFormat::ParseInt(head.substr(head.find(',') + 1));
            if (!width) return false;
            std::size_t w = static_cast<std::size_t>(std::min(std::abs(*width), 1 << 16));
            if (piece.size() < w) {
                // A positive width aligns right and a negative one left: "{0,5}" with "42" puts
                // three spaces in front. Longer arguments are not cut.
                if (*width > 0) piece.insert(0, w - piece.size(), ' ');
                else piece.append(w - piece.size(), ' ');
            }
        }
        // The argument is copied as it is; braces inside it are not read as placeholders.
        out += piece;
        i = close + 1;
    }
    return true;
}

}  // namespace

const std::array<std::string, 10> Math::smallSuffixes = {"", "u", "d", "t", "q", "Q", "s", "S", "o", "n"};
const std::array<std::string, 10> Math::bigSuffixes = {"", "D", "V", "T", "q", "Q", "s", "S", "O", "N"};

// For 1234567 the logarithm gives group 2, "M", and the scaled value is held at 1.235. With
// maxPrecision 2 and neither Up nor Down rounding it prints "1.24M".
std::string Math::GetNumberWithSuffix(double num, int maxPrecision, bool useSpace, float suffixSize, bool smallSuffix,
                                      RoundingType rounding) {
    // Magnitude group, the division in float as the labels always did it.
    double lg = std::log10(num);
    long long e = 0;
    bool validGroup = true;
    // Zero has a logarithm of minus infinity, which the max below turns into group 0. A negative
    // number has NaN and stays in group 0, and its value is later raised to 0.
    if (!std::isnan(lg)) {
        float q = std::max(0.0f, static_cast<float>(std::floor(lg)) / 3.0f);
        if (std::isinf(q)) validGroup = false;
        else e = static_cast<long long>(q);
    }

    std::string letters = validGroup ? magnitudeLetters(e, smallSuffixes, bigSuffixes) : "";
    if (!letters.empty()) {
        for (char& c : letters)
            c = static_cast<char>(smallSuffix ? std::tolower(static_cast<unsigned char>(c))
                                              : std::toupper(static_cast<unsigned char>(c)));
        // A suffixSize of -1 means no size tag.
        if (suffixSize != -1) letters = "<size=" + NumberFormat::RoundTrip(suffixSize) + ">" + letters + "</size>";
        // Inserted last, so the space stands outside the size tag, and a number without letters
        // gets none.
        if (useSpace) letters.insert(0, 1, ' ');
    }

    double value =
        validGroup ? num / std::pow(10.0, static_cast<double>(3 * e)) : std::numeric_limits<double>::infinity();
    if (std::fabs(value) < 1e16) value = std::nearbyint(value * 1000.0) / 1000.0;  // 3 decimals, ties to even
    // The 0.0 must come first: std::max returns its first argument when the comparison fails, so
    // NaN also becomes 0.
    value = std::max(0.0, value);
    if (std::isinf(value)) value = 0;

    int decimals;
    // Tests the original number as well as the scaled one: 7.6 prints as "8", while 7600 keeps its
    // decimals as thousands.
    if (num <= 100 || value >= 100) {
        if (rounding == RoundingType::Up) value = std::ceil(static_cast<float>(value));
        else if (rounding == RoundingType::Down) value = std::floor(static_cast<float>(value));
        decimals = 0;
    } else if (value < 10) {
        decimals = maxPrecision;
        float pw = std::pow(10.0f, static_cast<float>(maxPrecision));
        if (rounding == RoundingType::Up) value = std::ceil(static_cast<float>(value) * pw) / pw;
        else if (rounding == RoundingType::Down) value = std::floor(static_cast<float>(value) * pw) / pw;
    } else {
        // Scaled values from 10 up to 100 show one decimal whatever maxPrecision says: 12345
        // prints "12.3K" without Up or Down.
        decimals = 1;
        if (rounding == RoundingType::Up) value = std::ceil(static_cast<float>(value) * 10.0f) / 10.0f;
        else if (rounding == RoundingType::Down) value = std::floor(static_cast<float>(value) * 10.0f) / 10.0f;
    }
    return fixedFromThousandths(value, decimals) + letters;
}

std::string Math::GetNumberWithSuffix(float num, int maxPrecision, bool useSpace, float suffixSize, bool smallSuffix,
                                      RoundingType rounding) {
    return GetNumberWithSuffix(static_cast<double>(num), maxPrecision, useSpace, suffixSize, smallSuffix, rounding);
}

std::string Math::GetLastIntegerSuffix(int num) {
    std::string s = std::to_string(num);
    char last = s.back();
    char before = s.size() > 1 ? s[s.size() - 2] : ' ';
    // A tens digit of 1 always takes "th", so 11 and 112 do, while 21 takes "st". A single digit
    // has a blank here and passes.
    if (before != '1') {
        if (last == '1') return "st";
        if (last == '2') return "nd";
        if (last == '3') return "rd";
    }
    return "th";
}

std::string Math::GetMetricNumber(double num, int numbersAfterComa, int spacesAfterNumber) {
    std::string spaces(static_cast<std::size_t>(std::max(0, spacesAfterNumber)), ' ');
    // The unit is chosen before rounding, and numbersAfterComa applies to kilometres only.
    if (num >= 1000) return NumberFormat::Fixed(num / 1000.0, numbersAfterComa) + spaces + "km";
    return NumberFormat::Fixed(num, 0) + spaces + "m";
}

std::string Math::FloatToTime(float timer) {
    // Hours are not split off, so 3600 seconds count as 60 minutes. Fractions of a second are
    // dropped.
    int minutes = floorToInt(timer / 60.0f);
    int seconds = floorToInt(timer - 60.0f * static_cast<float>(minutes));
    return NumberFormat::Padded(minutes, 2) + " : " + NumberFormat::Padded(seconds, 2);
}

bool Math::IsInteger(float value) {
    float nearest = std::nearbyint(value);
    // The tolerance grows with the value, as float spacing does. The tiny lower bound lets exact 0
    // pass the strict comparison below.
    float tolerance = std::max(1e-6f * std::max(std::fabs(value), std::fabs(nearest)),
                               std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(nearest - value) < tolerance;
}

int Math::GetDigitFromInteger(int x, int n) {
    // Digits count from the right, starting at 0: for 472, n = 1 gives 7. Positions past the first
    // digit give 0.
    for (int i = 0; i < n; ++i) x /= 10;
    return x % 10;
}

eng::Vector2 Math::Rotate(eng::Vector2 v, float degrees) {
    // Positive angles turn the x axis towards the y axis: (1, 0) by 90 degrees becomes (0, 1).
    float rad = degrees * (3.14159265358979f / 180.0f);
    float c = std::cos(rad), s = std::sin(rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float Math::Vector2AngleInRad(eng::Vector2 a, eng::Vector2 b) { return eng::Mathf::Atan2(b.y - a.y, b.x - a.x); }

float Math::Vector2AngleInDeg(eng::Vector2 a, eng::Vector2 b) { return Vector2AngleInRad(a, b) * 180.0f / 3.1415927f; }

float Math::LineDistance(eng::Vector3 point, eng::Vector3 edge1, eng::Vector3 edge2) {
    eng::Vector3 d = edge2 - edge1;
    float len2 = glm::dot(d, d);
    // Coinciding ends have no direction and would divide by zero, so the distance to that point is
    // used.
    if (len2 == 0.0f) return glm::length(point - edge1);
    // Clamping limits the line to the segment between the edges; a point past an end is measured
    // to that end.
    float t = std::clamp(glm::dot(point - edge1, d) / len2, 0.0f, 1.0f);
    return glm::length(point - (edge1 + t * d));
}

// Quadratic curve from s to e, with p pulling it. At t = 0.5 the weights are 0.25 for s, 0.5 for p
// and 0.25 for e.
eng::Vector3 Math::LerpBezier(eng::Vector3 s, eng::Vector3 e, eng::Vector3 p, float t) {
    float u = 1.0f - t;
    return u * u * s + 2.0f * u * t * p + t * t * e;
}

void Math::JiggleFloat(float& value, float& valueSpeed, float targetValue, float strength, float damp,
                       TimeScaleType timeType) {
    float dt = 0.0f;
    switch (timeType) {
        case TimeScaleType::Delta: dt = eng::Time::deltaTime(); break;
        case TimeScaleType::UnscaledDelta: dt = eng::Time::unscaledDeltaTime(); break;
        case TimeScaleType::FixedDelta: dt = eng::Time::fixedDeltaTime(); break;
    }
    // One step of a damped spring: the pull to the target changes the speed, damping reduces it,
    // and the new speed moves the value. The caller must keep both variables between calls.
    valueSpeed += dt * (targetValue - value) * strength;
    valueSpeed -= dt * valueSpeed * damp;
    value += dt * valueSpeed;
    // Only the value is limited, not the speed, and a target outside 0.2 to 2 is never reached.
    value = std::clamp(value, 0.2f, 2.0f);
}

bool Math::Contains(eng::LayerMask mask, int layer) {
    // Keeps the shift within 32 bits, so layer 32 tests the same bit as layer 0.
    unsigned bit = static_cast<unsigned>(layer) & 31u;
    return (static_cast<unsigned>(mask.value) >> bit) & 1u;
}

// Reads "[index;rules;otherwise]", where index picks the entry of vars to judge. Rules are
// separated by commas and the first match wins, so exceptions go first: with "11=x,*1=y" the value
// 11 gives x and 21 gives y.
std::string Math::ParsePluralization(const std::string& suffix, const std::vector<std::string>& vars) {
    auto fail = [] {
        eng::Log::Error("Failed to parse suffix!");
        return std::string();
    };
    auto pieces = split(suffix, "[]");
    auto parts = split(pieces.size() > 1 ? pieces[1] : std::string(), ";");
    if (parts.size() != 3) {
        eng::Log::Error("Failed to parse suffix! suffix lenght: " + std::to_string(parts.size()));
        return "";
    }
    // Text that is no number counts as 0 and raises no error, while the checks below refuse -1.
    auto number = [](const std::string& s) { return NumberFormat::ParseInt(s).value_or(0); };

    int index = number(parts[0]);
    if (index == -1 || index < 0 || static_cast<std::size_t>(index) >= vars.size()) return fail();
    int value = number(vars[static_cast<std::size_t>(index)]);
    if (value == -1) return fail();

    for (const std::string& rule : split(parts[1], ",")) {
        auto kv = split(rule, "=");
        if (kv.size() != 2 || kv[0].empty()) return fail();
        std::string key = kv[0];
        // A leading star compares last digits only: "*1" matches 1, 11 and 21.
        bool lastDigit = key[0] == '*';
        if (lastDigit) key.erase(0, 1);
        // The minus sign separates the ends of a range, so a key cannot be a negative number.
        auto bounds = split(key, "-");
        bool match;
        int v = lastDigit ? value % 10 : value;
        if (bounds.size() == 1) {
            int n = number(bounds[0]);
            if (n == -1) return fail();
            match = v == (lastDigit ? n % 10 : n);
        } else if (bounds.size() == 2) {
            int a = number(bounds[0]), b = number(bounds[1]);
            if (a == -1 || b == -1) return fail();
            if (lastDigit) {
                a %= 10;
                b %= 10;
            }
            // Both ends belong to the range; one written backwards matches nothing.
            match = a <= v && v <= b;
        } else {
            return fail();
        }
        if (match) return kv[1];
    }
    return parts[2];
}

// For "{0} ship[0;1=;s]" the value 1 gives "1 ship" and 3 gives "3 ships". Only one value is
// passed on, so the index in a group has to be 0.
std::string Math::ExpandPluralization(const std::string& format, const std::string& value) {
    std::string text;
    if (!formatOne(format, value, text)) {
        eng::Log::Error("Bad text format, only {0} is filled in: " + format);
        // A malformed format is still shown, with each plain "{0}" replaced and the rest left as
        // written.
        text = format;
        replaceAll(text, "{0}", value);
    }
    // Shortest bracket groups, left to right, none spanning a line break.
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '[') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != ']' && text[j] != '\n') ++j;
        if (j < text.size() && text[j] == ']') {
            groups.push_back(text.substr(i, j - i + 1));
            i = j + 1;
        } else {
            // A bracket not closed on its line stays in the text as an ordinary character.
            ++i;
        }
    }
    // Replaces every copy of a group at once, so a repeated group finds nothing left on its second
    // turn. A group that fails to parse is removed from the text.
    for (const std::string& g : groups) replaceAll(text, g, ParsePluralization(g, {value}));
    return text;
}

}  // namespace Nubo::Math
