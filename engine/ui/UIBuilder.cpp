/*
 * Builds interface objects in code, each starting as a new GameObject with a RectTransform. Images
 * and texts are made on top of CreateRect, and buttons, sliders and toggles are assembled from
 * those pieces, then wired to their child graphics. If the root object can't be created, the
 * builder returns null before adding components or children.
 */
#include "engine/ui/UIBuilder.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {

// The parent's own engine is preferred, so a child is created in the same engine as its parent;
// the current engine serves only parentless objects. Without either, the error is logged and
// callers get null.
GameObject* NewObject(const std::string& name, Transform* parent) {
    Engine* e = parent ? parent->gameObject()->engine() : Engine::Current();
    if (!e) {
        Log::Error("No engine to create interface object " + name);
        return nullptr;
    }
    return e->CreateObject(name, parent);
}

}  // namespace

Canvas* UIBuilder::CreateCanvas(const std::string& name, int sortingOrder, Transform* parent, float match) {
    GameObject* go = NewObject(name, parent);
    if (!go) return nullptr;
    go->AddComponent<RectTransform>();
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    c->matchWidthOrHeight = match;
    // Runs after sortingOrder and matchWidthOrHeight are set, and only for a root canvas; one
    // nested under another canvas skips it.
    if (c->isRootCanvas()) c->ApplyScreen();
    return c;
}

RectTransform* UIBuilder::CreateRect(const std::string& name, Transform* parent, Vector2 size, Vector2 anchoredPosition,
                                     Vector2 anchor) {
    GameObject* go = NewObject(name, parent);
    if (!go) return nullptr;
    auto* rt = go->AddComponent<RectTransform>();
    // Both anchors get the same point, so the element does not stretch with its parent and the
    // size delta is its full size.
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPosition);
    return rt;
}

RectTransform* UIBuilder::CreateStretched(const std::string& name, Transform* parent) {
    GameObject* go = NewObject(name, parent);
    if (!go) return nullptr;
    auto* rt = go->AddComponent<RectTransform>();
    rt->Stretch();
    return rt;
}

Image* UIBuilder::CreateImage(const std::string& name, Transform* parent, SpritePtr sprite, Vector2 size, Color color,
                              Vector2 anchoredPosition) {
    RectTransform* rt = CreateRect(name, parent, size, anchoredPosition);
    if (!rt) return nullptr;
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->sprite = std::move(sprite);
    img->color = color;
    // Tests the member because the parameter has already been moved from. A sprite with a border
    // on any side is drawn sliced, so its corners keep their shape when stretched; a null or
    // borderless sprite keeps the default type.
    if (img->sprite && img->sprite->border != Vector4(0.0f)) img->type = Image::Type::Sliced;
    return img;
}

Text* UIBuilder::CreateText(const std::string& name, Transform* parent, const std::string& text, float fontSize,
                            Vector2 size, Color color, TextAnchor alignment, FontPtr font) {
    RectTransform* rt = CreateRect(name, parent, size);
    if (!rt) return nullptr;
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    t->font = std::move(font);
    return t;
}

Button* UIBuilder::CreateButton(const std::string& name, Transform* parent, SpritePtr normal, SpritePtr pressed,
                                Vector2 size, const std::string& label, float labelSize) {
    Image* img = CreateImage(name, parent, std::move(normal), size);
    if (!img) return nullptr;
    auto* b = img->gameObject()->AddComponent<Button>();
    // The button shares its object with the image, so the pressed sprite is swapped on the
    // button's own face.
    b->targetGraphic = img;
    b->transition = Selectable::Transition::SpriteSwap;
    b->spriteState.pressedSprite = std::move(pressed);
    b->pressScale = 0.94f;
    if (!label.empty()) {
        Text* t = CreateText("Label", img->transform(), label, labelSize, size);
        // Replaces the fixed size given above, so the label follows the button if it is resized
        // later. Text leaves raycastTarget off, so presses reach the image underneath.
        t->rectTransform()->Stretch();
    }
    return b;
}

Slider* UIBuilder::CreateSlider(const std::string& name, Transform* parent, Vector2 size, float minValue,
                                float maxValue) {
    RectTransform* root = CreateRect(name, parent, size);
    if (!root) return nullptr;
    Image* back = CreateImage("Background", root->transform(), SpriteFactory::ProgressBarBack(), size);
    back->rectTransform()->Stretch();
    RectTransform* area = CreateStretched("Fill Area", root->transform());
    Image* fill = CreateImage("Fill", area->transform(), SpriteFactory::ProgressBarFill(), Vector2(0.0f));
    fill->rectTransform()->Stretch();
    // The fill takes no presses, so they land on the background behind it and travel up to the
    // Slider on the root.
    fill->raycastTarget = false;
    RectTransform* handleArea = CreateStretched("Handle Slide Area", root->transform());
    Image* handle = CreateImage("Handle", handleArea->transform(), SpriteFactory::SoftCircle(),
                                Vector2(size.y * 1.4f, size.y * 1.4f));
    // The width stays 1.4 times the slider's height, for example 70 for a height of 50, while the
    // height delta becomes 0.
    handle->rectTransform()->SetSizeDelta(Vector2(size.y * 1.4f, 0.0f));
    auto* s = root->gameObject()->AddComponent<Slider>();
    s->targetGraphic = handle;
    s->fillRect = fill->rectTransform();
    s->handleRect = handle->rectTransform();
    s->minValue = minValue;
    s->maxValue = maxValue;
    // Comes last, once the rectangles and range are in place, so the starting value is set against
    // the final limits without calling listeners.
    s->SetValueWithoutNotify(minValue);
    return s;
}

Toggle* UIBuilder::CreateToggle(const std::string& name, Transform* parent, Vector2 size, SpritePtr background,
                                SpritePtr checkmark, bool isOn) {
    Image* back = CreateImage(name, parent, std::move(background), size);
    if (!back) return nullptr;
    // The mark is 80% of the toggle's size, so 100 x 100 gives 80 x 80, and it ignores the pointer
    // so that the background takes the press.
    Image* mark = CreateImage("Checkmark", back->transform(), std::move(checkmark), size * 0.8f);
    mark->raycastTarget = false;
    auto* t = back->gameObject()->AddComponent<Toggle>();
    t->targetGraphic = back;
    t->graphic = mark;
    // Set after graphic is assigned, so the initial state has a checkmark to act on; listeners are
    // not called.
    t->SetIsOnWithoutNotify(isOn);
    return t;
}

Image* UIBuilder::CreateBlocker(Transform* parent, const std::string& name) {
    RectTransform* rt = CreateStretched(name, parent);
    if (!rt) return nullptr;
    auto* img = rt->gameObject()->AddComponent<Image>();
    // Invisible through its colour rather than by being disabled, since it must remain an active
    // raycast target to catch presses.
    img->color = color::clear;
    img->raycastTarget = true;
    return img;
}

}  // namespace eng
