#pragma once

namespace eng {
class Transform;
}
class InGameScreen;

namespace content {

// The in-race display on the screen canvas: the place label with its flash, the boss-race
// label, the boost message and the coin pop-up template that follows the boat.
void BuildInGameScreen(InGameScreen* screen, eng::Transform* canvas);

}  // namespace content
