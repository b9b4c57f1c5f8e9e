#include "game/nubo/UI.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Nubo::UI {

eng::Canvas* UI::GetParentCanvas(eng::Transform* transform) {
    if (!transform) return nullptr;
    eng::GameObject* root = transform->root()->gameObject();
    for (eng::Canvas* c : root->GetComponentsInChildren<eng::Canvas>(false))
        if (c->enabled()) return c;
    return nullptr;
}

eng::Vector2 UI::WorldToCanvas(eng::RectTransform* rect, const eng::Vector3& target, eng::RectTransform* canvasRect,
                               bool clampInView) {
    if (!rect || !canvasRect) return rect ? rect->anchoredPosition() : eng::Vector2(0.0f);
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        // Without a camera there is no screen position: the element stays where it is.
        static bool told = false;
        if (!told) eng::Log::Error("WorldToCanvas: there is no main camera");
        told = true;
        return rect->anchoredPosition();
    }
    eng::Vector3 v = cam->WorldToViewportPoint(target);
    eng::Rect c = canvasRect->rect();
    float W = c.width, H = c.height;
    eng::Vector2 p(v.x * W - W * 0.5f, v.y * H - H * 0.5f);
    if (clampInView) {
        // Only the clamp needs the element's own size.
        const eng::Vector2 h = rect->rect().size() * 0.5f;
        // Mathf::Clamp: an element wider than the canvas ends at the lower bound.
        p.x = eng::Mathf::Clamp(p.x, h.x - W / 2, W / 2 - h.x);
        p.y = eng::Mathf::Clamp(p.y, h.y - H / 2, H / 2 - h.y);
    }
    return p;
}

eng::Vector2 UI::WorldToCanvas(eng::RectTransform* rect, eng::Transform* target, eng::RectTransform* canvasRect,
                               bool clampInView) {
    if (!target) return rect ? rect->anchoredPosition() : eng::Vector2(0.0f);
    return WorldToCanvas(rect, target->position(), canvasRect, clampInView);
}

}  // namespace Nubo::UI
