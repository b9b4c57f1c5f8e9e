/*
 * Drives one segment's decoration from the camera's z: hidden beyond farDistance, then lifted
 * along its holder's local z until fully risen, when this work stops. The whole object is switched
 * off once endPoint falls behind the camera.
 */
#include "game/world/TrackSegment.h"

#include "engine/math/Mathf.h"
#include "engine/render/Renderer.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/world/World.h"

void TrackSegment::LateUpdate() {
    GameCamera* cam = The::gameCamera.get();
    if (!cam) return;
    float c = cam->transform()->position().z;
    if (endPoint && endPoint->position().z < c) {
        gameObject()->SetActive(false);
        return;
    }
    if (!startPoint || !detailHolder || detailsRisen) return;
    float s = startPoint->position().z;
    if (s - farDistance >= c) {
        detailHolder->gameObject()->SetActive(false);
        return;
    }
    // With the default distances and s = 500, a camera at 355 lies midway between 390 and 320, so
    // t is 0.5.
    float t = eng::Mathf::InverseLerp(s - nearDistance, s - farDistance, c);
    World* world = The::world.get();
    float sink = world ? world->objectAppearCurve.Evaluate(t) : t;
    detailHolder->SetLocalPosition(eng::Vector3(0.0f, 0.0f, sink * detailMinHeight));
    detailHolder->gameObject()->SetActive(true);
    if (t <= 0.0f) {
        detailsRisen = true;
        // Risen decoration no longer moves: mark it static so it can be batched.
        gameObject()->VisitHierarchy(false, [](eng::GameObject* g) {
            for (auto* r : g->GetComponents<eng::Renderer>())
                if (r->enabled()) g->isStatic = true;
            return true;
        });
    }
}
