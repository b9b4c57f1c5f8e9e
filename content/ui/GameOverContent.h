#pragma once

namespace eng {
class Transform;
}
class GameOverScreen;

namespace content {

// The result screen: a win with confetti, the crown and the cup pouring coins; a lost race or
// a crash explained in one line; the coin count and the big collect and double buttons.
void BuildGameOverScreen(GameOverScreen* screen, eng::Transform* canvas);

}  // namespace content
