#pragma once
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

// Keeps an interface element over the screen position of a world point or object (the coin
// gain label over the player's boat). The element is meant to be anchored at the canvas centre.
class WorldToCanvasRect : public eng::Component {
    ENG_COMPONENT(WorldToCanvasRect)
public:
    enum class FollowType : int { Transform = 0, Vector3 = 1 };

    FollowType followType = FollowType::Transform;
    eng::Ref<eng::RectTransform> canvasRect;  // found on the first refresh when not set
    eng::Ref<eng::Transform> transformTarget;
    eng::Vector3 vectorTarget{0.0f};
    eng::Ref<eng::RectTransform> rect;
    bool clamp = false;

    void LateUpdate() override { Refresh(); }
    void Refresh();
};
