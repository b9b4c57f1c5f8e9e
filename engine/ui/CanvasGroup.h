#pragma once
#include "engine/core/Component.h"

namespace eng {

class GameObject;

// Fades and gates a whole subtree: the alphas of nested groups multiply; a group that is not
// interactable makes every selectable below it non-interactable; one that does not block
// raycasts lets the pointer through everything below it. ignoreParentGroups starts afresh.
// A disabled group component has no effect.
class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of the groups on `go` and above it.
    static float EffectiveAlpha(const GameObject* go);
    static bool AllowsInteraction(const GameObject* go);
    static bool BlocksRaycasts(const GameObject* go);
};

}  // namespace eng
