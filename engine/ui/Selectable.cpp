/*
 * Turns pointer events into control state and shows that state on other objects. The base tracks
 * the press and colours or swaps the target graphic; the controls extend its virtual RefreshVisual
 * with a scale, anchors or an enabled flag. Value changes store first, refresh next and notify
 * last, so a listener sees the finished state. As refreshing is repeated while nothing changes, it
 * has to give the same result each time.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// ---------------------------------------------------------------- Selectable

void Selectable::Awake() {
    // A target assigned beforehand is kept; only an unset one falls back to a graphic on the same
    // object.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    // Cleared before the refresh, so a control switched off while held does not keep its pressed
    // look.
    pressed_ = false;
    pointerInside_ = false;
    RefreshVisual();
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

Selectable::State Selectable::currentState() const {
    // Disabled wins over pressed, so a control that loses interaction while held shows it at once.
    if (!IsInteractable()) return State::Disabled;
    return isPressed() ? State::Pressed : State::Normal;
}

void Selectable::RefreshVisual() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    State s = currentState();
    switch (transition) {
        case Transition::ColorTint: {
            Color c = s == State::Pressed    ? colors.pressedColor
                      : s == State::Disabled ? colors.disabledColor
                                             : colors.normalColor;
            g->tint = c * colors.colorMultiplier;
            break;
        }
        case Transition::SpriteSwap:
            if (auto* img = ComponentCast<Image>(g)) {
                // In the normal state the null removes the override set by an earlier state.
                img->overrideSprite = s == State::Pressed    ? spriteState.pressedSprite
                                      : s == State::Disabled ? spriteState.disabledSprite
                                                             : nullptr;
            }
            break;
        case Transition::None: break;
    }
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    pointerInside_ = true;
    OnPressChanged();
    RefreshVisual();
}

// Has no interactable check, so a press that began before the control was disabled still ends.
void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    OnPressChanged();
    RefreshVisual();
}

// ---------------------------------------------------------------- Button

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// The base refreshes through Button's own override, so a button switched off while held gets its
// full scale back.
void Button::OnDisable() {
    Selectable::OnDisable();
    if (scaled_) {
        transform()->SetLocalScale(restScale_);
        scaled_ = false;
    }
}

void Button::RefreshVisual() {
    Selectable::RefreshVisual();
    bool want = pressScale != 1.0f && isPressed() && IsInteractable();
    Transform* t = transform();
    if (!t) return;
    if (want && !scaled_) {
        // Read once per hold. Taking it again on later refreshes would compound the factor: 0.9
        // would become 0.81.
        restScale_ = t->localScale();
        t->SetLocalScale(restScale_ * pressScale);
        scaled_ = true;
    } else if (!want && scaled_) {
        t->SetLocalScale(restScale_);
        scaled_ = false;
    }
}

// ---------------------------------------------------------------- Slider

float Slider::value() const { return value_; }

void Slider::Set(float v, bool notify) {
    // std::clamp needs its bounds in order, while minValue may be the larger one here.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN and both infinities become the lower bound.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // With the default rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    if (wholeNumbers) v = std::nearbyint(v);
    bool changed = v != value_;
    value_ = v;
    RefreshVisual();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero below. A reversed one works: 7.5 in 10 to 0 gives 0.25.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

void Slider::RefreshVisual() {
    Selectable::RefreshVisual();
    float t = normalizedValue();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 mn(0.0f), mx(1.0f);
        // At t = 0.3 a reversed fill spans 0.7 to 1 along the axis, a normal one 0 to 0.3.
        if (reverse) mn[axis] = 1.0f - t;
        else mx[axis] = t;
        if (fill->anchorMin() != mn || fill->anchorMax() != mx) fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 mn(0.0f), mx(1.0f);
        // Both anchors meet along the axis, so the handle keeps its own length there and only
        // moves.
        mn[axis] = mx[axis] = reverse ? 1.0f - t : t;
        if (handle->anchorMin() != mn || handle->anchorMax() != mx) handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(const Vector2& screen) {
    RectTransform* area = nullptr;
    // The parent is measured, not the fill, because the fill's own rectangle changes with the
    // value.
    if (RectTransform* f = fillRect.get()) area = f->parentRectTransform();
    if (!area)
        if (RectTransform* h = handleRect.get()) area = h->parentRectTransform();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector3 local = area->transform()->InverseTransformPoint(Vector3(screen, 0.0f));
    Rect r = area->rect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float len = vertical ? r.height : r.width;
    if (len <= 0) return;
    // In an area 200 wide with a centred pivot, a local x of 50 gives 150 / 200 = 0.75, or 0.25
    // when reversed.
    float t = vertical ? (local.y - r.yMin()) / len : (local.x - r.xMin()) / len;
    t = std::clamp(t, 0.0f, 1.0f);
    SetNormalizedValue(reverse ? 1.0f - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

// ---------------------------------------------------------------- Toggle

void Toggle::SetIsOn(bool on) {
    // Setting the current value again is silent, so a listener may set it back to the same state
    // without looping.
    if (on == isOn_) return;
    isOn_ = on;
    RefreshVisual();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    RefreshVisual();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::RefreshVisual() {
    Selectable::RefreshVisual();
    // Refreshing is frequent, so the graphic is switched only when its state differs.
    if (Graphic* g = graphic.get())
        if (g->enabled() != isOn_) g->SetEnabled(isOn_);
}

}  // namespace eng
