#pragma once
#include "engine/math/Vector.h"

// A particle colour that is drawn at random between two colours (the splash colour of a level).
struct ParticleGradient {
    enum class Mode { Color, TwoColors };
    Mode mode = Mode::TwoColors;
    eng::Vector4 colorMin{1.0f};
    eng::Vector4 colorMax{1.0f};

    static ParticleGradient TwoColors(const eng::Vector4& a, const eng::Vector4& b) {
        ParticleGradient g;
        g.mode = Mode::TwoColors;
        g.colorMin = a;
        g.colorMax = b;
        return g;
    }
    // t in [0, 1] picks between the two colours (a random value when drawing a particle).
    eng::Vector4 Evaluate(float t) const {
        if (mode == Mode::Color) return colorMax;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return colorMin + (colorMax - colorMin) * t;
    }
};
