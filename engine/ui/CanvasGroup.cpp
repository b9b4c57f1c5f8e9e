/*
 * Works out what the groups on an object and its ancestors add up to, through one upward walk that
 * the three queries fold over; a null object yields the neutral result, 1 or true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace eng {

namespace {
template <class Fn>
void ForGroupsUp(const GameObject* go, Fn&& fn) {
    for (const GameObject* g = go; g; g = g->parentObject()) {
        bool stop = false;
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            fn(*cg);
            // Only flagged here, so the object's remaining groups still count before the walk
            // ends.
            if (cg->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1.0f;
    ForGroupsUp(go, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool ok = true;
    ForGroupsUp(go, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
    bool ok = true;
    ForGroupsUp(go, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace eng
