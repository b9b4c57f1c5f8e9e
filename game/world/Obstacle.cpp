#include "game/world/Obstacle.h"

#include "engine/physics/Rigidbody.h"
#include "game/world/TrackPiece.h"

void Obstacle::Awake() {
    eng::Rigidbody* b = body.get();
    if (b && b->isKinematic) b = nullptr;
    if (!b) return;
    for (eng::Transform* t = transform(); t; t = t->parent())
        if (auto* piece = t->gameObject()->GetComponent<TrackPiece>()) {
            parentTrack = piece;
            piece->endPoints.push_back(b->transform());
            return;
        }
}
