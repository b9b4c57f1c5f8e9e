#pragma once
#include "engine/core/Component.h"

class TrackPiece;

// Marks a collider that belongs to a piece, so that a hit on it can be traced to the piece.
class TrackPieceCollider : public eng::Component {
    ENG_COMPONENT(TrackPieceCollider)
public:
    eng::Ref<TrackPiece> owner;

    // Authoring: the nearest piece among the object's parents (call after parenting).
    void Reset();
};
