/*
 * Converts numbers to text and back on top of <charconv>, which ignores the locale. Fixed prints a
 * double's exact decimal expansion and rounds the characters itself, while both RoundTrip forms
 * take the shortest digits that read back as the same value and let layoutGeneral choose plain or
 * scientific notation. The parsers trim blanks, take off one sign, convert the magnitude and put
 * the sign back, returning nullopt for text they cannot use. No state is kept between calls.
 */
#include "game/nubo/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace Nubo {
namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Fractional digits the exact decimal expansion of a finite double needs.
int exactFractionDigits(double a) {
    // Zero has no set bit to stop at, so it is answered before the mantissa is taken apart.
    if (a == 0.0) return 0;
    int e = 0;
    double f = std::frexp(a, &e);  // a = f * 2^e, f in [0.5, 1)
    // Scaling by 2^53 turns the fraction into a whole number without loss, so a = m * 2^e2; each
    // zero bit shifted out below raises e2 by one.
    auto m = static_cast<uint64_t>(std::ldexp(f, 53));
    int e2 = e - 53;
    while ((m & 1u) == 0 && m != 0) {
        m >>= 1;
        ++e2;
    }
    // With m odd, m / 2^k needs exactly k decimals: 0.5 is 1 / 2^1 and needs one, 0.375 is 3 / 2^3
    // and needs three.
    return e2 >= 0 ? 0 : -e2;
}

std::string toFixedExact(double a, int precision) {
    // Up to 309 integer digits, the point and 1074 fraction digits at most.
    std::string buf(static_cast<std::size_t>(precision) + 330, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, precision);
    buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
    return buf;
}

// Splits a positive finite double into its shortest round-trip digits and the position of the
// decimal point relative to them (scale: value = 0.d1d2d3... * 10^scale).
void shortestDigits(double a, std::string& digits, int& scale) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    auto epos = s.find('e');
    std::string_view mant = s.substr(0, epos);
    int exp10 = 0;
    // from_chars accepts a minus but no plus, so '+' is stepped over while '-' stays part of the
    // exponent.
    std::from_chars(s.data() + epos + (s[epos + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
    digits.clear();
    for (char c : mant)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Scientific form has one digit before the point and the scale form none, hence the extra one:
    // 150 prints as 1.5e+02 and gives digits 15, scale 3.
    scale = exp10 + 1;
}

std::string layoutGeneral(bool negative, const std::string& digits, int scale, int maxDigits) {
    std::string out = negative ? "-" : "";
    int n = static_cast<int>(digits.size());
    // With maxDigits 15, 1e14 has scale 15 and is written out, while 1e15 has scale 16 and turns
    // scientific. At the small end 0.0001 has scale -3 and stays plain, 0.00001 becomes 1E-05.
    // Taking n into account keeps a 17-digit whole number plain.
    if (scale > std::max(n, maxDigits) || scale < -3) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        int e = scale - 1;
        out += e < 0 ? "E-" : "E+";
        std::string ed = std::to_string(e < 0 ? -e : e);
        if (ed.size() < 2) ed.insert(0, 2 - ed.size(), '0');
        out += ed;
        return out;
    }
    // The point falls before, after or among the digits: 15 gives 0.015 at scale -1, 1500 at scale
    // 4 and 1.5 at scale 1.
    if (scale <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-scale), '0');
        out += digits;
    } else if (scale >= n) {
        out += digits;
        out.append(static_cast<std::size_t>(scale - n), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(scale));
        out += '.';
        out.append(digits, static_cast<std::size_t>(scale), std::string::npos);
    }
    return out;
}

}  // namespace

std::string NumberFormat::Fixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    decimals = std::clamp(decimals, 0, 99);
    bool negative = std::signbit(value);
    double a = std::fabs(value);
    int need = exactFractionDigits(a);
    // Asking for at least the needed digits makes this text exact, so the only rounding is the one
    // done below.
    std::string s = toFixedExact(a, std::max(need, decimals));
    if (need > decimals) {
        std::size_t point = s.find('.');
        // The first dropped digit alone settles the direction because the text is exact: 0.125 at
        // two decimals gives 0.13, but 2.675 is stored slightly lower and gives 2.67.
        bool up = s[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
        s.resize(decimals == 0 ? point : point + 1 + static_cast<std::size_t>(decimals));
        if (up) {
            int i = static_cast<int>(s.size()) - 1;
            // The carry runs leftwards across the point; if every digit was a 9, a new leading 1
            // is needed. 9.96 at one decimal is cut to 9.9, turns into 0.0 and ends as 10.0.
            for (; i >= 0; --i) {
                if (s[static_cast<std::size_t>(i)] == '.') continue;
                if (s[static_cast<std::size_t>(i)] == '9') {
                    s[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++s[static_cast<std::size_t>(i)];
                    break;
                }
            }
            if (i < 0) s.insert(0, 1, '1');
        }
    }
    // Checked after rounding, since -0.004 is not zero but prints as 0.00 at two decimals.
    bool allZero = std::all_of(s.begin(), s.end(), [](char c) { return c == '0' || c == '.'; });
    if (negative && !allZero) s.insert(0, 1, '-');
    return s;
}

std::string NumberFormat::Padded(long long value, int minDigits) {
    bool negative = value < 0;
    std::string d = std::to_string(value);
    // Cutting the sign from the text avoids negating the value, which would overflow for the
    // smallest long long. The sign does not count towards minDigits: -5 with two digits gives -05.
    if (negative) d.erase(0, 1);
    if (static_cast<int>(d.size()) < minDigits) d.insert(0, static_cast<std::size_t>(minDigits) - d.size(), '0');
    return negative ? "-" + d : d;
}

std::string NumberFormat::RoundTrip(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // shortestDigits requires a positive value, so zero is handled here, keeping its sign bit.
    if (value == 0.0) return std::signbit(value) ? "-0" : "0";
    std::string digits;
    int scale = 0;
    shortestDigits(std::fabs(value), digits, scale);
    return layoutGeneral(value < 0, digits, scale, 15);
}

std::string NumberFormat::RoundTrip(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    // The float overload must be used: widened to double, 0.1f would print the many digits of its
    // exact neighbour instead of 0.1.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    auto epos = s.find('e');
    int exp10 = 0;
    std::from_chars(s.data() + epos + (s[epos + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
    std::string digits;
    for (char c : s.substr(0, epos))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return layoutGeneral(value < 0, digits, exp10 + 1, 7);
}

std::optional<double> NumberFormat::ParseDouble(std::string_view text) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t == "Infinity" || t == "\xE2\x88\x9E") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
    // Grouping commas are allowed in the whole-number part only.
    std::string clean;
    clean.reserve(t.size());
    bool inWhole = true;
    for (char c : t) {
        if (c == '.' || c == 'e' || c == 'E') inWhole = false;
        // A leading comma or one after the point or exponent is kept, which makes the parse fail:
        // 1,234.5 reads as 1234.5, but 1.2,3 is rejected.
        if (c == ',' && inWhole && !clean.empty()) continue;
        clean += c;
    }
    // Besides empty text, this stops a second sign and the inf and nan spellings that from_chars
    // would accept by itself.
    if (clean.empty() || !(std::isdigit(static_cast<unsigned char>(clean.front())) || clean.front() == '.')) {
        return std::nullopt;
    }
    double v = 0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v, std::chars_format::general);
    // On this error from_chars leaves v untouched, so a value has to be chosen here.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large for a double reads as infinity, too small as zero, as the platform parser does.
        bool tiny = clean.find_first_of("123456789") == std::string::npos || clean.find("e-") != std::string::npos ||
                    clean.find("E-") != std::string::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc() || r.ptr != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<long long> NumberFormat::ParseInt64(std::string_view text) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    unsigned long long mag = 0;
    // An unsigned target makes from_chars refuse a minus, so a second sign fails. The end pointer
    // check rejects trailing characters such as the .5 in 12.5.
    auto r = std::from_chars(t.data(), t.data() + t.size(), mag, 10);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    constexpr unsigned long long maxPos = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (negative) {
        if (mag > maxPos + 1) return std::nullopt;
        // The smallest long long has a magnitude one above the largest, so it is returned
        // directly; casting that magnitude and negating it would not work.
        return mag == maxPos + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(mag);
    }
    if (mag > maxPos) return std::nullopt;
    return static_cast<long long>(mag);
}

std::optional<int> NumberFormat::ParseInt(std::string_view text) {
    auto v = ParseInt64(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace Nubo
