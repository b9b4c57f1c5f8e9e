/*
 * Converts colours between floats, bytes and hex text, and blends or compares them per component.
 * Parsing collects bytes and ends in FromBytes, while ToHex starts from ToColor32, so both
 * directions use the same 255 scale. FromHex wraps TryParseHex and adds the error line and the
 * fallback.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <cstdio>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace eng {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t toByte(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    // Clamping first keeps the product within a byte; halves round up, so 0.5 becomes 127.5 and
    // then 128.
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

}  // namespace

bool Color::TryParseHex(std::string_view text, Color& out) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one byte: "80" is 8 * 16 + 0 = 128.
        bytes[i / 2] = hi * 16 + lo;
    }
    out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

Color Color::FromHex(std::string_view text, Color fallback) {
    Color c;
    if (TryParseHex(text, c)) return c;
    Log::Error("Not a colour: \"" + std::string(text) + "\" (expected #RRGGBB or #RRGGBBAA); using " +
               fallback.ToHex());
    return fallback;
}

std::string Color::ToHex() const {
    Color32 c = ToColor32();
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

Color Color::Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

// t outside 0..1 extrapolates, so components may leave the range of either input.
Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::Approximately(const Color& a, const Color& b, float tolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

Color32 Color::ToColor32() const { return {toByte(r), toByte(g), toByte(b), toByte(a)}; }

}  // namespace eng
