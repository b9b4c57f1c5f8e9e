#pragma once
#include "engine/core/Object.h"
#include "engine/gfx/Sprite.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvents.h"

namespace eng {

class Image;
class RectTransform;

// Base of the pressable controls. It shows its state (normal, pressed, disabled) on
// targetGraphic by a colour tint or by swapping the sprite of an Image target.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class State { Normal, Pressed, Disabled };
    struct ColorBlock {
        Color normalColor = color::white;
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1.0f;
    };
    struct SpriteState {
        SpritePtr pressedSprite;
        SpritePtr disabledSprite;
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    SpriteState spriteState;

    Selectable() = default;
    Selectable(const Selectable& o)
        : Component(o),
          interactable(o.interactable),
          transition(o.transition),
          targetGraphic(o.targetGraphic),
          colors(o.colors),
          spriteState(o.spriteState) {}

    void Awake() override;
    void OnDisable() override;

    // interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_ && pointerInside_; }
    State currentState() const;
    // Applies the state's look to targetGraphic (the canvas system does this every frame).
    virtual void RefreshVisual();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    // The event system says whether the held pointer is still over this control.
    void SetPointerInside(bool inside) { pointerInside_ = inside; }

protected:
    virtual void OnPressChanged() {}
    bool pressed_ = false;
    bool pointerInside_ = false;
};

// Calls onClick when pressed and released over it while interactable. With pressScale below 1
// it shrinks by that factor while held.
class Button : public Selectable, public IPointerClickHandler {
    ENG_COMPONENT(Button)
public:
    UIEvent<> onClick;
    float pressScale = 1.0f;

    Button() = default;
    Button(const Button& o) : Selectable(o), onClick(o.onClick), pressScale(o.pressScale) {}

    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override;
    void RefreshVisual() override;
    // As a click, without the pointer (keyboard or test).
    void Press();

private:
    bool scaled_ = false;
    Vector3 restScale_{1.0f};
};

// A value between minValue and maxValue set by pressing or dragging along the fill area. The
// fill rectangle stretches from the start to the value; the handle sits at the value.
class Slider : public Selectable, public IDragHandler {
    ENG_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    Slider() = default;
    Slider(const Slider& o) = default;

    float value() const;
    // Clamped (and rounded with wholeNumbers); onValueChanged runs when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(const PointerEventData& e) override;
    bool UseDragThreshold() const override { return false; }
    void OnDrag(const PointerEventData& e) override;
    void RefreshVisual() override;

private:
    void Set(float v, bool notify);
    void SetFromPointer(const Vector2& screen);
    float value_ = 0.0f;
};

// On/off switch: a click flips it. `graphic` (the check mark) is enabled while on.
class Toggle : public Selectable, public IPointerClickHandler {
    ENG_COMPONENT(Toggle)
public:
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    Toggle() = default;
    Toggle(const Toggle& o) = default;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerEventData& e) override;
    void RefreshVisual() override;

private:
    bool isOn_ = true;
};

}  // namespace eng
