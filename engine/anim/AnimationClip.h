#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace eng {

class GameObject;

// What a track animates on its target object.
enum class AnimProperty {
    LocalScale,        // x, y, z
    LocalPosition,     // x, y, z
    LocalEulerAngles,  // x, y, z (degrees)
    AnchoredPosition,  // x, y of the RectTransform
    SizeDelta,         // x, y of the RectTransform
    CanvasGroupAlpha,  // x: alpha of the CanvasGroup
    GraphicColor,      // r, g, b, a of the first Graphic (Image, Text)
    GraphicAlpha,      // x: alpha of the first Graphic's colour
    ImageFillAmount,   // x: fillAmount of the Image
};

// One animated property. A component whose curve has no keys is left as it is.
struct AnimationTrack {
    std::string path;  // "" is the animator's own object; "Child/Grandchild" below it
    AnimProperty property = AnimProperty::LocalScale;
    std::vector<AnimationCurve> curves;  // one per component
};

// A call at a time of the clip (sounds, effects). Gets the animator's object.
struct AnimationEvent {
    float time = 0.0f;
    std::function<void(GameObject&)> callback;
};

// Property curves over time on an object and its children.
class AnimationClip {
public:
    std::string name;
    bool loop = false;
    float length = -1.0f;  // seconds; negative: the last key of any curve
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    AnimationClip() = default;
    explicit AnimationClip(std::string n, bool looping = false) : name(std::move(n)), loop(looping) {}

    float Duration() const;

    AnimationClip& Track(AnimProperty property, std::vector<AnimationCurve> curves, std::string path = "");
    // x, y and z follow one curve.
    AnimationClip& Scale(const AnimationCurve& uniform, std::string path = "");
    AnimationClip& AnchoredPosition(const AnimationCurve& x, const AnimationCurve& y, std::string path = "");
    AnimationClip& LocalPosition(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z,
                                 std::string path = "");
    AnimationClip& RotationZ(const AnimationCurve& degrees, std::string path = "");
    AnimationClip& GroupAlpha(const AnimationCurve& alpha, std::string path = "");
    AnimationClip& GraphicAlpha(const AnimationCurve& alpha, std::string path = "");
    AnimationClip& FillAmount(const AnimationCurve& amount, std::string path = "");
    // From `from` to `to` along `shape`, a curve going from 0 to 1 over the clip's time.
    AnimationClip& GraphicColor(const Color& from, const Color& to, const AnimationCurve& shape, std::string path = "");
    AnimationClip& Event(float time, std::function<void(GameObject&)> callback);
};
using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

// `shape` (0 -> 1) rescaled to go from a to b: the same easing between other values.
AnimationCurve RemapCurve(const AnimationCurve& shape, float a, float b);

// Reads and writes an animated property on an object (missing components: nothing happens,
// reads give zero).
Vector4 ReadAnimProperty(GameObject& target, AnimProperty property);
void WriteAnimProperty(GameObject& target, AnimProperty property, const Vector4& value, int componentMask);
// True when writing `value` would change nothing at all: the property holds those bits already and
// its write has no other effect (an Euler rotation or a rect's position always does: false).
bool AnimPropertyHolds(GameObject& target, AnimProperty property, const Vector4& value, int componentMask);

}  // namespace eng
