/*
 * Writes the curvature to a global shader value once, after waiting for the end of the frame.
 */
#include "game/world/CurvedWorld.h"

#include "engine/render/Shader.h"

void CurvedWorld::Start() { eng::StartRoutine(this, ApplyAtEndOfFrame()); }

eng::Routine CurvedWorld::ApplyAtEndOfFrame() {
    co_await eng::end_of_frame();
    SetValues(curvature);
}

void CurvedWorld::SetValues(float value) { eng::Shader::SetGlobalFloat("_Curvature", value); }
