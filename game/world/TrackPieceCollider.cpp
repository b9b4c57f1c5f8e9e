/*
 * Stores the nearest parent that has a TrackPiece as the owner, or null when there is none.
 */
#include "game/world/TrackPieceCollider.h"

#include "engine/core/GameObject.h"
#include "game/world/TrackPiece.h"

void TrackPieceCollider::Reset() {
    owner = nullptr;
    for (eng::Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* piece = t->gameObject()->GetComponent<TrackPiece>()) {
            owner = piece;
            return;
        }
}
