/*
 * Samples colour and alpha along 0..1 from two independent key lists. SetKeys cleans and sorts
 * each list before storing it, and Evaluate relies on that order when segment looks for the keys
 * around t. MinMaxGradient builds on this, returning or blending fixed colours and gradients
 * according to its mode.
 */
#include "engine/math/Gradient.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/math/Mathf.h"

namespace eng {
namespace {

template <class Key>
void prepare(std::vector<Key>& keys) {
    // NaN must go before the sort, because it would break the ordering the comparison has to
    // provide.
    for (Key& k : keys) k.time = std::isnan(k.time) ? 0.0f : Mathf::Clamp01(k.time);
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
}

// Index of the key at or before t and the blend factor toward the one after it.
template <class Key>
std::pair<size_t, float> segment(const std::vector<Key>& keys, float t) {
    // Callers must pass a non-empty list. At either end the factor is 0, which tells them not to
    // read a following key.
    if (t <= keys.front().time) return {0, 0.0f};
    if (t >= keys.back().time) return {keys.size() - 1, 0.0f};
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    float span = keys[i + 1].time - keys[i].time;  // > 0: keys[i].time <= t < keys[i + 1].time
    // Keys at 0.2 and 0.6 with t = 0.3 give index 0 and factor 0.1 / 0.4 = 0.25.
    return {i, (t - keys[i].time) / span};
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

Gradient Gradient::TwoColors(const Color& a, const Color& b) {
    return Gradient({{a, 0.0f}, {b, 1.0f}}, {{a.a, 0.0f}, {b.a, 1.0f}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    prepare(colorKeys);
    prepare(alphaKeys);
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    t = std::isnan(t) ? 0.0f : Mathf::Clamp01(t);
    Color out = color::white;
    if (!colorKeys_.empty()) {
        auto [i, f] = segment(colorKeys_, t);
        Color c = colorKeys_[i].color;
        // The check on f keeps i + 1 inside the list when i is the last key.
        if (f > 0.0f) c = Color::LerpUnclamped(c, colorKeys_[i + 1].color, f);
        out = {c.r, c.g, c.b, 1.0f};
    }
    if (!alphaKeys_.empty()) {
        auto [i, f] = segment(alphaKeys_, t);
        float a = alphaKeys_[i].alpha;
        if (f > 0.0f) a = Mathf::LerpUnclamped(a, alphaKeys_[i + 1].alpha, f);
        out.a = a;
    }
    return out;
}

Color MinMaxGradient::Evaluate(float time, float randomFactor) const {
    float r = std::isnan(randomFactor) ? 0.0f : Mathf::Clamp01(randomFactor);
    switch (mode) {
        case Mode::Color: return color;
        case Mode::Gradient: return gradient.Evaluate(time);
        case Mode::TwoColors: return Color::LerpUnclamped(colorMin, colorMax, r);
        case Mode::TwoGradients: return Color::LerpUnclamped(gradientMin.Evaluate(time), gradientMax.Evaluate(time), r);
    }
    // Reached only if mode holds a value outside the enumerators.
    return color;
}

}  // namespace eng
