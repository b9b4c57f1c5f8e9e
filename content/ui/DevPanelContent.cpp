/*
 * Builds a hidden full-screen settings panel out of code. A running row cursor stacks three
 * switches and ten number steppers downwards, and a line of action buttons and a close button go
 * below wherever the cursor stops. Each control reads its starting value from a static once, at
 * build time, and sends changes back through a guarded reference to the GuiControl, so nothing
 * here writes a setting directly. The component that opens and closes the panel is added last,
 * once the panel's root object exists.
 */
#include <functional>
#include <string>

#include "content/ui/HudContent.h"
#include "content/ui/UiStyle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/boats/Pawn.h"
#include "game/boats/PlayerControl.h"
#include "game/core/Cheats.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/DeveloperPanel.h"
#include "game/ui/GuiControl.h"
#include "game/world/JumpRamp.h"

namespace content {
using eng::Color;
using eng::Vector2;
using namespace content::ui;
using BC = eng::SpriteFactory::ButtonColor;

namespace {

// Distance from one row to the next. The row itself is 8 units shorter, so 88 units of row are
// followed by a gap of 8.
constexpr float kRowHeight = 96.0f;

// Layout cursor: y is where the next row goes, and taking a row moves it down. Pass it by
// reference, because a copy would place the following rows on top of each other.
struct Rows {
    eng::Transform* parent;
    float y;
    eng::Transform* Next(const std::string& name, const std::string& caption) {
        eng::RectTransform* row =
            eng::UIBuilder::CreateRect(name, parent, Vector2(940.0f, kRowHeight - 8.0f), Vector2(0.0f, y));
        y -= kRowHeight;
        Label(row->transform(), "Caption", caption, 46.0f, Vector2(560.0f, 80.0f), Vector2(-180.0f, 0.0f),
              Vector2(0.5f), eng::TextAnchor::MiddleLeft);
        return row->transform();
    }
};

// The toggle gets its initial state in the constructor call, before the listener is added, so
// building the panel does not call the setter.
void Switch(Rows& rows, const std::string& name, const std::string& caption, bool initial,
            std::function<void(bool)> set) {
    eng::Transform* row = rows.Next(name, caption);
    eng::Toggle* t =
        eng::UIBuilder::CreateToggle("Toggle", row, Vector2(84.0f, 84.0f), eng::SpriteFactory::Button(BC::Grey),
                                     eng::SpriteFactory::Coin(), initial);
    t->GetComponent<eng::RectTransform>()->SetAnchoredPosition(Vector2(380.0f, 0.0f));
    t->onValueChanged.AddListener(std::move(set));
}

// The buttons do not hold the number themselves; both call Step on the DevNumberField, which keeps
// the value and step and has the setter in onChanged.
void Number(Rows& rows, const std::string& name, const std::string& caption, float initial, float step,
            std::function<void(float)> set) {
    eng::Transform* row = rows.Next(name, caption);
    auto* field = row->gameObject()->AddComponent<DevNumberField>();
    field->value = initial;
    field->step = step;
    field->onChanged = std::move(set);
    field->valueText = Label(row, "Value", "", 44.0f, Vector2(190.0f, 80.0f), Vector2(300.0f, 0.0f));
    // The click handlers hold a Ref and test it, so a press after the field is gone does nothing.
    eng::Ref<DevNumberField> f(field);
    WithClickSound(BigButton(row, "Less", BC::Red, Vector2(84.0f, 84.0f), Vector2(160.0f, 0.0f), "-", 64.0f, [f] {
        if (f) f->Step(-1);
    }));
    WithClickSound(BigButton(row, "More", BC::Green, Vector2(84.0f, 84.0f), Vector2(440.0f, 0.0f), "+", 64.0f, [f] {
        if (f) f->Step(1);
    }));
    // Comes last because the label is created empty, and value, step and valueText have to be in
    // place first.
    field->Show();
}

}  // namespace

// Needs a live gui: the callbacks test their reference, but the component at the end is added
// through the pointer itself.
void BuildDeveloperPanel(GuiControl* gui, eng::Transform* canvas) {
    eng::RectTransform* root = eng::UIBuilder::CreateStretched("DeveloperPanel", canvas);
    // A canvas of its own with order 100 lets the panel sort above the canvas it hangs under,
    // whatever its place among the siblings.
    auto* own = root->gameObject()->AddComponent<eng::Canvas>();
    own->overrideSorting = true;
    own->sortingOrder = 100;
    eng::Image* shade = Picture(root->transform(), "Shade", eng::SpriteFactory::White(), Vector2(0.0f), Vector2(0.0f),
                                Color(0.0f, 0.02f, 0.08f, 0.88f));
    shade->GetComponent<eng::RectTransform>()->Stretch();
    shade->raycastTarget = true;  // the race behind does not take these presses
    eng::Transform* p = root->transform();
    Label(p, "Title", "DEVELOPER", 80.0f, Vector2(900.0f, 110.0f), Vector2(0.0f, 840.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleCenter, kGold);

    eng::Ref<GuiControl> ui(gui);
    Rows rows{p, 730.0f};
    Switch(rows, "NoAds", "NO ADS", Cheats::noAds, [ui](bool v) {
        if (ui) ui->ToggleAds(v);
    });
    Switch(rows, "Godmode", "GOD MODE", Cheats::godmode, [ui](bool v) {
        if (ui) ui->ToggleGodmodeCheat(v);
    });
    Switch(rows, "Perfect", "ALWAYS PERFECT", Cheats::alwaysPerfect, [ui](bool v) {
        if (ui) ui->TogglePerfectCheat(v);
    });
    Number(rows, "Acceleration", "ACCELERATION", Pawn::acceleration, 50.0f, [ui](float v) {
        if (ui) ui->SetAcceleration(v);
    });
    Number(rows, "Drag", "DRAG", Pawn::drag, 0.1f, [ui](float v) {
        if (ui) ui->SetDrag(v);
    });
    Number(rows, "MaxAngle", "MAX ANGLE", static_cast<float>(Pawn::maxAngle), 5.0f, [ui](float v) {
        if (ui) ui->SetMaxAngle(v);
    });
    Number(rows, "SpeedMultiplier", "SPEED X", Pawn::speedMultiplier, 0.5f, [ui](float v) {
        if (ui) ui->SetSpeedMultiplier(v);
    });
    Number(rows, "Boost", "BOOST X", PlayerControl::boostMultiplier, 0.5f, [ui](float v) {
        if (ui) ui->SetBoost(v);
    });
    Number(rows, "MinSpeed", "MIN SPEED", PlayerControl::playerStartingSpeed, 0.5f, [ui](float v) {
        if (ui) ui->SetMinSpeed(v);
    });
    Number(rows, "Sensitivity", "STEERING", Var::controlSensitivity, 100.0f, [ui](float v) {
        if (ui) ui->SetSensitivity(v);
    });
    Number(rows, "AirSensitivity", "AIR STEERING", Var::airControlSensitivity, 100.0f, [ui](float v) {
        if (ui) ui->SetAirSensitivity(v);
    });
    Number(rows, "JumpBoost", "JUMP BOOST", JumpRamp::jumpBoostMultiplier, 0.1f, [ui](float v) {
        if (ui) ui->SetJumpBoost(v);
    });
    Number(rows, "Slowdown", "TUTORIAL SLOW", ShipSkin::tutorialSlowdown, 0.1f, [ui](float v) {
        if (ui) ui->SetSlowdown(v);
    });

    // Thirteen rows bring the cursor from 730 to 730 - 13 * 96 = -518, so these buttons sit at
    // -558 and CLOSE at -718. Another row pushes them all down by 96.
    float y = rows.y - 40.0f;
    BigButton(p, "AddAllShips", BC::Purple, Vector2(300.0f, 130.0f), Vector2(-320.0f, y), "ALL BOATS", 44.0f, [ui] {
        if (ui) ui->AddAllShips();
    });
    BigButton(p, "ClearAllShips", BC::Orange, Vector2(300.0f, 130.0f), Vector2(0.0f, y), "NO BOATS", 44.0f, [ui] {
        if (ui) ui->ClearAllShips();
    });
    BigButton(p, "ResetProgress", BC::Red, Vector2(300.0f, 130.0f), Vector2(320.0f, y), "RESET ALL", 44.0f, [ui] {
        if (ui) ui->ResetProgress();
    });

    // Lives on gui's object rather than on the panel root, so it stays active while the root is
    // switched off.
    auto* panel = gui->gameObject()->AddComponent<DeveloperPanel>();
    panel->panel = root->gameObject();
    eng::Ref<DeveloperPanel> self(panel);
    BigButton(p, "Close", BC::Blue, Vector2(400.0f, 130.0f), Vector2(0.0f, y - 160.0f), "CLOSE", 60.0f, [self] {
        if (self) self->Toggle();
    });
    root->gameObject()->SetActive(false);
}

}  // namespace content
