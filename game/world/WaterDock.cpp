/*
 * Each frame, destroys the dock's object once the camera is over 5 units past it.
 */
#include "game/world/WaterDock.h"

#include "engine/core/Engine.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"

void WaterDock::LateUpdate() {
    GameCamera* cam = The::gameCamera.get();
    if (!cam) return;
    if (cam->transform()->position().z > transform()->position().z + 5.0f) eng::Destroy(gameObject());
}
