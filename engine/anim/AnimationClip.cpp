/*
 * Builds property animations out of curves and moves their values to and from game objects. The
 * builder methods append to a clip's track and event lists and return the clip, so calls can be
 * chained. A property's value travels as a Vector4 of up to four components, with a bit mask
 * telling which of them count. Reading, writing and comparing share that layout, so a property
 * added to the read switch needs a matching case in the write switch, and a false case in the
 * comparison if writing it has other effects.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// An explicit length, 0 included, wins over the contents. Otherwise the end is the later of the
// last curve key and the last event: keys up to 0.5 and an event at 0.8 give 0.8. A clip with
// neither gives 0.
float AnimationClip::Duration() const {
    if (length >= 0) return length;
    float end = 0;
    for (const auto& t : tracks)
        for (const auto& c : t.curves)
            if (c.length() > 0) end = std::max(end, c.keys().back().time);
    for (const auto& e : events) end = std::max(end, e.time);
    return end;
}

// The named helpers below go through this general form. Curve i drives component i of the
// property, so the order of the curves matters.
AnimationClip& AnimationClip::Track(AnimProperty property, std::vector<AnimationCurve> curves, std::string path) {
    tracks.push_back(AnimationTrack{std::move(path), property, std::move(curves)});
    return *this;
}

AnimationClip& AnimationClip::Scale(const AnimationCurve& uniform, std::string path) {
    return Track(AnimProperty::LocalScale, {uniform, uniform, uniform}, std::move(path));
}
AnimationClip& AnimationClip::AnchoredPosition(const AnimationCurve& x, const AnimationCurve& y, std::string path) {
    return Track(AnimProperty::AnchoredPosition, {x, y}, std::move(path));
}
AnimationClip& AnimationClip::LocalPosition(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z,
                                            std::string path) {
    return Track(AnimProperty::LocalPosition, {x, y, z}, std::move(path));
}
// The two empty curves hold the places of x and y, so that the degrees land on z. Having no keys,
// they leave x and y as they are.
AnimationClip& AnimationClip::RotationZ(const AnimationCurve& degrees, std::string path) {
    return Track(AnimProperty::LocalEulerAngles, {AnimationCurve(), AnimationCurve(), degrees}, std::move(path));
}
AnimationClip& AnimationClip::GroupAlpha(const AnimationCurve& alpha, std::string path) {
    return Track(AnimProperty::CanvasGroupAlpha, {alpha}, std::move(path));
}
AnimationClip& AnimationClip::GraphicAlpha(const AnimationCurve& alpha, std::string path) {
    return Track(AnimProperty::GraphicAlpha, {alpha}, std::move(path));
}
AnimationClip& AnimationClip::FillAmount(const AnimationCurve& amount, std::string path) {
    return Track(AnimProperty::ImageFillAmount, {amount}, std::move(path));
}
// One shape is remapped per channel, so red, green, blue and alpha share the same timing and
// easing.
AnimationClip& AnimationClip::GraphicColor(const Color& from, const Color& to, const AnimationCurve& shape,
                                           std::string path) {
    return Track(AnimProperty::GraphicColor,
                 {RemapCurve(shape, from.r, to.r), RemapCurve(shape, from.g, to.g), RemapCurve(shape, from.b, to.b),
                  RemapCurve(shape, from.a, to.a)},
                 std::move(path));
}
AnimationClip& AnimationClip::Event(float time, std::function<void(GameObject&)> callback) {
    events.push_back(AnimationEvent{time, std::move(callback)});
    // Sorting on insertion keeps the events in time order however they are added. The sort is
    // stable, so events with equal times stay in the order they were added.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return *this;
}

AnimationCurve RemapCurve(const AnimationCurve& shape, float a, float b) {
    // A Hermite curve is linear in its values and slopes, so scaling both keeps the easing.
    std::vector<Keyframe> keys;
    float k = b - a;
    for (const Keyframe& key : shape.keys()) {
        // An infinite slope is passed through unscaled: when a equals b, k is 0, and infinity
        // times 0 would give NaN.
        auto slope = [k](float s) { return std::isinf(s) ? s : s * k; };
        // From 2 to 6, k is 4: a key of value 0.5 with slope 1 becomes value 4 with slope 4.
        keys.emplace_back(key.time, a + key.value * k, slope(key.inTangent), slope(key.outTangent));
    }
    return AnimationCurve(std::move(keys));
}

namespace {
Graphic* FirstGraphic(GameObject& g) { return g.GetComponent<Graphic>(); }
}  // namespace

Vector4 ReadAnimProperty(GameObject& g, AnimProperty property) {
    Transform* t = g.transform();
    switch (property) {
        case AnimProperty::LocalScale: return Vector4(t->localScale(), 0.0f);
        case AnimProperty::LocalPosition: return Vector4(t->localPosition(), 0.0f);
        case AnimProperty::LocalEulerAngles: return Vector4(t->localEulerAngles(), 0.0f);
        case AnimProperty::AnchoredPosition:
            if (auto* rt = g.GetComponent<RectTransform>()) return Vector4(rt->anchoredPosition(), 0.0f, 0.0f);
            break;
        case AnimProperty::SizeDelta:
            if (auto* rt = g.GetComponent<RectTransform>()) return Vector4(rt->sizeDelta(), 0.0f, 0.0f);
            break;
        case AnimProperty::CanvasGroupAlpha:
            if (auto* cg = g.GetComponent<CanvasGroup>()) return Vector4(cg->alpha, 0.0f, 0.0f, 0.0f);
            break;
        case AnimProperty::GraphicColor:
            if (auto* gr = FirstGraphic(g)) return Vector4(gr->color);
            break;
        case AnimProperty::GraphicAlpha:
            if (auto* gr = FirstGraphic(g)) return Vector4(gr->color.a, 0.0f, 0.0f, 0.0f);
            break;
        case AnimProperty::ImageFillAmount:
            if (auto* im = g.GetComponent<Image>()) return Vector4(im->fillAmount, 0.0f, 0.0f, 0.0f);
            break;
    }
    return Vector4(0.0f);
}

// Reads the whole property, replaces the masked components and writes the whole back, because the
// setters take complete vectors. Mask 4 (bit 2) changes z and gives x and y back their current
// values.
void WriteAnimProperty(GameObject& g, AnimProperty property, const Vector4& value, int mask) {
    if (mask == 0) return;
    Vector4 v = ReadAnimProperty(g, property);
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) v[i] = value[i];
    Transform* t = g.transform();
    switch (property) {
        case AnimProperty::LocalScale:
            // The setter is skipped when nothing differs, so an unchanged scale costs a comparison
            // and no update of the transform. Position does the same; Euler angles are set without
            // a comparison.
            if (t->localScale() != Vector3(v)) t->SetLocalScale(Vector3(v));
            break;
        case AnimProperty::LocalPosition:
            if (t->localPosition() != Vector3(v)) t->SetLocalPosition(Vector3(v));
            break;
        case AnimProperty::LocalEulerAngles: t->SetLocalEulerAngles(Vector3(v)); break;
        case AnimProperty::AnchoredPosition:
            if (auto* rt = g.GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vector2(v));
            break;
        case AnimProperty::SizeDelta:
            if (auto* rt = g.GetComponent<RectTransform>()) rt->SetSizeDelta(Vector2(v));
            break;
        case AnimProperty::CanvasGroupAlpha:
            if (auto* cg = g.GetComponent<CanvasGroup>()) cg->alpha = v.x;
            break;
        case AnimProperty::GraphicColor:
            if (auto* gr = FirstGraphic(g)) gr->color = Color(v);
            break;
        case AnimProperty::GraphicAlpha:
            if (auto* gr = FirstGraphic(g)) gr->color.a = v.x;
            break;
        case AnimProperty::ImageFillAmount:
            if (auto* im = g.GetComponent<Image>()) im->fillAmount = v.x;
            break;
    }
}

bool AnimPropertyHolds(GameObject& g, AnimProperty property, const Vector4& value, int mask) {
    switch (property) {
        case AnimProperty::LocalEulerAngles:
        case AnimProperty::AnchoredPosition:
        case AnimProperty::SizeDelta: return false;
        default: break;
    }
    Vector4 now = ReadAnimProperty(g, property);
    // Compared by bits, not by value: 0 and -0 count as different, and a NaN matches a NaN of the
    // same bits. Unmasked components are not looked at.
    for (int i = 0; i < 4; ++i)
        if ((mask & (1 << i)) && std::memcmp(&now[i], &value[i], sizeof(float)) != 0) return false;
    return true;
}

}  // namespace eng
