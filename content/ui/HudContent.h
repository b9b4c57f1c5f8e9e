#pragma once

namespace eng {
class Engine;
class Transform;
}  // namespace eng
class GuiControl;

namespace content {

// The whole interface of the game scene on the controller's own object, which becomes the
// screen canvas: the controller's own pieces (top bar, progress bar, fades, input blocker,
// loading screen, flying coin), every screen, and the developer panel. Fills the fields.
void BuildInterface(eng::Engine& e, GuiControl* gui);

// One builder per piece (all on the 1080 x 1920 reference canvas).
void BuildBackgroundFade(GuiControl* gui, eng::Transform* canvas);
void BuildProgressBar(GuiControl* gui, eng::Transform* canvas);
void BuildTopBar(GuiControl* gui, eng::Transform* canvas);
void BuildScreenFade(GuiControl* gui, eng::Transform* canvas);
void BuildInputBlocker(GuiControl* gui, eng::Transform* canvas);
void BuildLoadingScreen(GuiControl* gui, eng::Transform* canvas);
void BuildCoinParticle(eng::Engine& e, GuiControl* gui);
// The first race's start: a full-screen "TutorialStart" button with its prompt.
void BuildTutorialStart(GuiControl* gui, eng::Transform* canvas);
void BuildMainMenu(eng::Engine& e, GuiControl* gui, eng::Transform* canvas);
void BuildDeveloperPanel(GuiControl* gui, eng::Transform* canvas);
// Until the shop and the missions get their own layouts: two "coming soon" pages with a back
// button.
void BuildStandInScreens(eng::Engine& e, GuiControl* gui, eng::Transform* canvas);

}  // namespace content
