#pragma once

namespace eng {

// The engine's clocks. Everything is driven by Engine::Frame, never by the wall clock,
// so tests and replays control time exactly.
class Time {
public:
    static float deltaTime();  // scaled; the fixed step inside FixedUpdate
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();  // scaled game time since the engine started
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long frameCount();
    static bool inFixedTimeStep();
};

}  // namespace eng
