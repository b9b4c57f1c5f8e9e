#pragma once
// Colour gradients over 0..1 and the min/max colour choice of particle start colours.
#include <vector>

#include "engine/math/Color.h"

namespace eng {

struct GradientColorKey {
    Color color = color::white;  // alpha is ignored: alpha has its own keys
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

// Colour keys and alpha keys, each blended linearly and held flat before the first and after
// the last key. With no colour keys the colour is white; with no alpha keys alpha is 1.
class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    // From a at 0 to b at 1, alpha included.
    static Gradient TwoColors(const Color& a, const Color& b);

    // Times are clamped to [0, 1] and the keys sorted by time (keys at equal times keep their order).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    // t clamped to [0, 1].
    Color Evaluate(float t) const;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

// A colour for each new particle: one colour, a gradient over the system's time, a random
// blend between two colours, or a random blend between two gradients.
struct MinMaxGradient {
    enum class Mode { Color, Gradient, TwoColors, TwoGradients };

    Mode mode = Mode::Color;
    eng::Color color = color::white;                              // Mode::Color
    eng::Color colorMin = color::white, colorMax = color::white;  // Mode::TwoColors
    eng::Gradient gradient;                                       // Mode::Gradient
    eng::Gradient gradientMin, gradientMax;                       // Mode::TwoGradients

    MinMaxGradient() = default;
    MinMaxGradient(const eng::Color& c) : mode(Mode::Color), color(c) {}
    MinMaxGradient(const eng::Color& min, const eng::Color& max)
        : mode(Mode::TwoColors), colorMin(min), colorMax(max) {}
    MinMaxGradient(const eng::Gradient& g) : mode(Mode::Gradient), gradient(g) {}
    MinMaxGradient(const eng::Gradient& min, const eng::Gradient& max)
        : mode(Mode::TwoGradients), gradientMin(min), gradientMax(max) {}

    // `time` is where the system is in its run (0..1, for the gradient modes); `randomFactor`
    // is the particle's own random number (0..1, for the two-sided modes). Both are clamped.
    eng::Color Evaluate(float time, float randomFactor) const;
};

}  // namespace eng
