#pragma once
// Colours: `Color` holds r, g, b, a as floats (0..1 for displayable colours, though values
// outside are kept, e.g. for HDR tints); `Color32` holds bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace eng {

struct Color32;

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    // Shader parameters and tweens take colours as 4-vectors.
    constexpr operator Vector4() const { return {r, g, b, a}; }

    // From 0..255 components.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out; hex digits in either case).
    // Leaves `out` unchanged and returns false for anything else.
    static bool TryParseHex(std::string_view text, Color& out);
    // As TryParseHex, but logs an error line naming the text and gives `fallback` when it is
    // not a colour.
    static Color FromHex(std::string_view text, Color fallback);
    // "#RRGGBBAA", components clamped to 0..1 and rounded to bytes.
    std::string ToHex() const;

    // t clamped to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t);
    static Color LerpUnclamped(const Color& a, const Color& b, float t);
    // Every component within `tolerance` of the other colour's.
    static bool Approximately(const Color& a, const Color& b, float tolerance = 1e-4f);

    Color32 ToColor32() const;

    bool operator==(const Color&) const = default;

    constexpr Color& operator+=(const Color& o) {
        r += o.r, g += o.g, b += o.b, a += o.a;
        return *this;
    }
    constexpr Color& operator*=(const Color& o) {
        r *= o.r, g *= o.g, b *= o.b, a *= o.a;
        return *this;
    }
    constexpr Color& operator*=(float s) {
        r *= s, g *= s, b *= s, a *= s;
        return *this;
    }
};

constexpr Color operator+(Color x, const Color& y) { return x += y; }
constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
// Component-wise: a tint.
constexpr Color operator*(Color x, const Color& y) { return x *= y; }
constexpr Color operator*(Color x, float s) { return x *= s; }
constexpr Color operator*(float s, Color x) { return x *= s; }
constexpr Color operator/(const Color& x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }

// Byte colour, as stored in vertex colours and textures.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color ToColor() const { return Color::FromBytes(r, g, b, a); }
    constexpr operator Color() const { return ToColor(); }
    bool operator==(const Color32&) const = default;
};

namespace color {
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color gray{0.5f, 0.5f, 0.5f, 1.0f};
}  // namespace color

}  // namespace eng
