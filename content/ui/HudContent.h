#pragma once

namespace eng {
class Engine;
class Transform;
}  // namespace eng
class GuiControl;

namespace content {

// The screen canvas with the top bar (coin balance, stage number) and the main screen's
// "tap to race" prompt; fills the controller's fields.
void BuildHud(eng::Engine& e, GuiControl* gui);

}  // namespace content
