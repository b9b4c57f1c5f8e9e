#pragma once

class GuiControl;
class Tutorial;

namespace content {

// The first race's coaching overlay (hold text, hand, steering line, flip lesson), built under
// the interface's tutorial root and handed to the tutorial component.
void BuildTutorialOverlay(Tutorial* tutorial, GuiControl* gui);

}  // namespace content
