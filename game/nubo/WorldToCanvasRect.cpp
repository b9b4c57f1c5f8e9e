/*
 * Each LateUpdate re-reads the element's own rect, looks for a parent canvas while none is set,
 * and moves the rect to the target's projected position.
 */
#include "game/nubo/WorldToCanvasRect.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/nubo/UI.h"

void WorldToCanvasRect::Refresh() {
    rect = GetComponent<eng::RectTransform>();
    if (!canvasRect)
        if (eng::Canvas* c = Nubo::UI::UI::GetParentCanvas(transform())) canvasRect = c->rectTransform();
    if (rect && canvasRect) {
        // Without a target, vectorTarget keeps its last value.
        if (followType == FollowType::Transform && transformTarget) vectorTarget = transformTarget->position();
        rect->SetAnchoredPosition(Nubo::UI::UI::WorldToCanvas(rect.get(), vectorTarget, canvasRect.get(), clamp));
    }
}
