#pragma once

namespace eng {
class Transform;
}
class MissionScreen;

namespace content {

// The daily missions: a title, three cards (easy, medium, hard) with their two bars and reward,
// the time left today, and the back and close buttons.
void BuildMissionScreen(MissionScreen* screen, eng::Transform* canvas);

}  // namespace content
