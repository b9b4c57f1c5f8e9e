#pragma once
// A curve of keys over time, evaluated with cubic Hermite segments. Designers shape
// easings, field-of-view kicks and appear offsets with these.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes in value per unit time on either side of the key. An infinite slope makes the
    // segment on that side a step: it holds the left key's value until the next key.
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time. Of several keys at one time the first is kept.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1); one key when t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat tangents at both ends: eases out of v0 and into v1; one key when t0 == t1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // Value at `time`; before the first key the first value, after the last key the last one.
    // An empty curve gives 0, a curve of one key its value.
    float Evaluate(float time) const;
    float operator()(float time) const { return Evaluate(time); }

    // Inserts the key in time order and returns its index; -1 (and nothing changes) when a key
    // at that time exists already or the time is not a number.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Out-of-range indexes are ignored.
    void RemoveKey(int index);
    void Clear() { keys_.clear(); }

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<std::size_t>(index)]; }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace eng
