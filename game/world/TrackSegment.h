#pragma once
#include "engine/core/Component.h"

// A part of a piece whose decoration rises out of the water as the camera approaches.
class TrackSegment : public eng::Component {
    ENG_COMPONENT(TrackSegment)
public:
    eng::Ref<eng::Transform> startPoint;
    eng::Ref<eng::Transform> endPoint;
    eng::Ref<eng::Transform> detailHolder;
    float detailMinHeight = -7.0f;
    float farDistance = 180.0f;
    float nearDistance = 110.0f;
    bool detailsRisen = false;

    void LateUpdate() override;
};
