#pragma once
#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace eng {
class Text;
}

// The developer panel: an overlay with a switch or a number for each developer setting. F1
// shows and hides it; on a phone, a long press in the top-left corner does.
class DeveloperPanel : public eng::Component {
    ENG_COMPONENT(DeveloperPanel)
public:
    eng::Ref<eng::GameObject> panel;
    float longPressSeconds = 1.2f;
    float cornerFraction = 0.08f;  // of the screen's width, from the top-left corner

    void Update() override;
    void Toggle();
    bool shown() const;

private:
    float pressTime_ = -1.0f;  // real time the corner press started; -1: none
    bool pressUsed_ = false;
};

// A number on the developer panel, stepped by its "-" and "+" buttons.
class DevNumberField : public eng::Component {
    ENG_COMPONENT(DevNumberField)
public:
    float value = 0.0f;
    float step = 1.0f;
    float minValue = -1e9f;
    eng::Ref<eng::Text> valueText;
    std::function<void(float)> onChanged;

    void Start() override { Show(); }
    void Step(int direction);
    void Set(float v);
    void Show();
};
