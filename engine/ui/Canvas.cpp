/*
 * Registers a canvas with the canvas system while it is enabled, and fits its object to the
 * screen. ApplyScreen gets pixels per unit from ScaleFor and derives the object's scale and root
 * rectangle from that one number. The walks up the hierarchy count only active canvases, so
 * disabling an ancestor can turn a nested canvas into a root.
 */
#include "engine/ui/Canvas.h"

#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Canvas::OnEnable() {
    if (CanvasSystem* s = gameObject()->engine()->GetSystem<CanvasSystem>()) s->Register(this);
}

void Canvas::OnDisable() {
    if (CanvasSystem* s = gameObject()->engine()->GetSystem<CanvasSystem>()) s->Unregister(this);
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

bool Canvas::isRootCanvas() const {
    Transform* t = transform();
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        for (auto* c : p->gameObject()->GetComponents<Canvas>())
            if (c->isActiveAndEnabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    Transform* t = transform();
    // No early exit: each active canvas found higher up replaces the last, so the topmost wins.
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        for (auto* c : p->gameObject()->GetComponents<Canvas>())
            if (c->isActiveAndEnabled()) root = c;
    return const_cast<Canvas*>(root);
}

float Canvas::ScaleFor(int screenWidth, int screenHeight) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const ScaleKey key{screenWidth, screenHeight, referenceResolution.x, referenceResolution.y, matchWidthOrHeight};
    // Comparing bytes relies on the key having no padding between its four-byte fields.
    if (scaleKnown_ && std::memcmp(&key, &scaleKey_, sizeof key) == 0) return scale_;
    float logW = std::log2(screenWidth / referenceResolution.x);
    float logH = std::log2(screenHeight / referenceResolution.y);
    float m = matchWidthOrHeight < 0 ? 0.0f : matchWidthOrHeight > 1 ? 1.0f : matchWidthOrHeight;
    scaleKey_ = key;
    // Blending logarithms makes the halfway point a geometric mean: at twice the reference width,
    // the reference height and a match of 0.5, logW is 1, logH is 0 and the scale is about 1.41.
    scale_ = std::exp2(logW + (logH - logW) * m);
    scaleKnown_ = true;
    return scale_;
}

float Canvas::currentScale() const { return ScaleFor(Screen::width, Screen::height); }

void Canvas::ApplyScreen() { ApplyScreen(Screen::width, Screen::height); }

void Canvas::ApplyScreen(int screenWidth, int screenHeight) {
    RectTransform* rt = rectTransform();
    Transform* t = transform();
    if (!rt || !t) return;
    float s = ScaleFor(screenWidth, screenHeight);
    Vector3 scale(s, s, s);
    if (Transform* p = t->parent()) {
        Vector3 ps = p->lossyScale();
        // Dividing by the parent's world scale leaves this object at world scale s; an axis where
        // the parent is zero takes s itself, avoiding a division by zero.
        scale = Vector3(ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, ps.z != 0 ? s / ps.z : s);
    }
    if (t->localScale() != scale) t->SetLocalScale(scale);
    if (t->rotation() != IdentityQuat()) t->SetRotation(IdentityQuat());
    Vector3 centre(screenWidth * 0.5f, screenHeight * 0.5f, 0.0f);
    if (t->position() != centre) t->SetPosition(centre);
    rt->SetRootRect(Vector2(screenWidth / s, screenHeight / s));
    if (rt->pivot() != Vector2(0.5f)) rt->SetPivot(Vector2(0.5f));
}

}  // namespace eng
