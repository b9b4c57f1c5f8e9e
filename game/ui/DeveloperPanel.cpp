/*
 * Toggles the developer panel from a key or a held corner press, and keeps a number field's value,
 * label and listener in step. Update polls input each frame; Step goes through Set, which clamps,
 * redraws and then notifies.
 */
#include "game/ui/DeveloperPanel.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Text.h"

void DeveloperPanel::Update() {
    if (eng::Input::GetKeyDown(eng::KeyCode::F1)) Toggle();

    bool held = eng::Input::GetMouseButton(0);
    eng::Vector2 p = eng::Input::mousePosition();
    float corner = cornerFraction * static_cast<float>(eng::Screen::width);
    // Screen y grows upwards here. With a width of 1000 and a fraction of 0.08, the corner is an
    // 80 pixel square.
    bool inCorner = p.x <= corner && p.y >= static_cast<float>(eng::Screen::height) - corner;
    if (!held || !inCorner) {
        pressTime_ = -1.0f;
        pressUsed_ = false;
        return;
    }
    if (pressTime_ < 0.0f) pressTime_ = eng::Time::unscaledTime();
    // pressUsed_ limits a hold to one toggle; releasing or leaving the corner arms it again.
    if (!pressUsed_ && eng::Time::unscaledTime() - pressTime_ >= longPressSeconds) {
        pressUsed_ = true;
        Toggle();
    }
}

void DeveloperPanel::Toggle() {
    if (eng::GameObject* p = panel.get()) p->SetActive(!p->activeSelf());
}

bool DeveloperPanel::shown() const { return panel && panel->activeInHierarchy(); }

void DevNumberField::Step(int direction) { Set(value + step * static_cast<float>(direction)); }

void DevNumberField::Set(float v) {
    value = std::max(minValue, v);
    Show();
    if (onChanged) onChanged(value);
}

void DevNumberField::Show() {
    if (eng::Text* t = valueText.get()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
        t->text = buf;
    }
}
