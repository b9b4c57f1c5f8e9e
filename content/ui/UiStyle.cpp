/*
 * Holds the shared building blocks of the interface: labels, pictures, buttons and screen roots
 * with one common look. Labels and pictures let the pointer through, so a caller that wants
 * presses on a picture turns raycastTarget on afterwards. ScreenObject builds on FillCanvas, and
 * the Screen template in the header adds the screen's component to the result.
 */
#include "content/ui/UiStyle.h"

#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/ui/MenuScreen.h"

namespace content::ui {

eng::FontPtr TitleFont() { return eng::Fonts::Get(eng::Fonts::Face::LeagueSpartanBlack); }
eng::FontPtr BodyFont() { return eng::Fonts::Get(eng::Fonts::Face::RobotoBlack); }

eng::Text* Label(eng::Transform* parent, const std::string& name, const std::string& text, float size, eng::Vector2 box,
                 eng::Vector2 pos, eng::Vector2 anchor, eng::TextAnchor align, eng::Color color) {
    eng::Text* t = eng::UIBuilder::CreateText(name, parent, text, size, box, color, align, TitleFont());
    auto* rt = t->GetComponent<eng::RectTransform>();
    // Both anchors at one point make `pos` a plain offset from that point and keep the box at its
    // given size.
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(pos);
    auto* outline = t->gameObject()->AddComponent<eng::Outline>();
    outline->effectColor = kInk;
    outline->effectDistance = eng::Vector2(4.0f, -4.0f);
    t->raycastTarget = false;
    return t;
}

eng::Image* Picture(eng::Transform* parent, const std::string& name, eng::SpritePtr sprite, eng::Vector2 size,
                    eng::Vector2 pos, eng::Color color) {
    eng::Image* img = eng::UIBuilder::CreateImage(name, parent, std::move(sprite), size, color, pos);
    img->raycastTarget = false;
    return img;
}

eng::Button* BigButton(eng::Transform* parent, const std::string& name, eng::SpriteFactory::ButtonColor color,
                       eng::Vector2 size, eng::Vector2 pos, const std::string& text, float textSize,
                       std::function<void()> onClick) {
    eng::Button* b = eng::UIBuilder::CreateButton(name, parent, eng::SpriteFactory::Button(color, false),
                                                  eng::SpriteFactory::Button(color, true), size);
    b->GetComponent<eng::RectTransform>()->SetAnchoredPosition(pos);
    // An empty text makes no label object, which leaves the face free for the caller's own icon
    // and caption.
    if (!text.empty()) {
        eng::Text* l = Label(b->transform(), "Label", text, textSize, size, eng::Vector2(0.0f, 6.0f));
        l->font = TitleFont();
    }
    // An empty function is not registered, since calling an empty std::function throws.
    if (onClick) b->onClick.AddListener(std::move(onClick));
    return b;
}

// Adds the sound as a further listener beside those already on the button, and returns `b` so that
// the call can wrap a BigButton.
eng::Button* WithClickSound(eng::Button* b) {
    GameButton* sound = b->gameObject()->AddComponent<GameButton>();
    eng::Ref<GameButton> ref(sound);
    b->onClick.AddListener([ref] {
        if (ref) ref->Click();
    });
    return b;
}

// The object is parented before it is stretched, as its anchors refer to the parent. The
// CanvasGroup carries the opacity for the whole screen.
void FillCanvas(eng::GameObject* root, eng::Transform* canvas) {
    root->AddComponent<eng::RectTransform>();
    root->transform()->SetParent(canvas, false);
    root->GetComponent<eng::RectTransform>()->Stretch();
    root->AddComponent<eng::CanvasGroup>();
}

eng::GameObject* ScreenObject(eng::Engine& e, eng::Transform* canvas, const char* name) {
    eng::GameObject* go = e.CreateObject(name, canvas);
    go->SetActive(false);  // screens start closed
    FillCanvas(go, canvas);
    // Unscaled time lets a screen open and close while the game's time is stopped.
    eng::AttachAnimator(go, eng::AnimatorPresets::ScreenOpenClose(0.25f, 0.2f),
                        eng::Animator::UpdateMode::UnscaledTime);
    return go;
}

}  // namespace content::ui
