#include "content/ui/UiStyle.h"

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"

namespace content::ui {

eng::FontPtr TitleFont() { return eng::Fonts::Get(eng::Fonts::Face::LeagueSpartanBlack); }

eng::Text* Label(eng::Transform* parent, const char* name, const std::string& text, float size, eng::Vector2 box,
                 eng::Vector2 pos, eng::Color color, eng::TextAnchor align, eng::Vector2 anchor) {
    eng::Text* t = eng::UIBuilder::CreateText(name, parent, text, size, box, color, align, TitleFont());
    auto* rt = t->GetComponent<eng::RectTransform>();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetAnchoredPosition(pos);
    auto* outline = t->gameObject()->AddComponent<eng::Outline>();
    outline->effectColor = kOutline;
    outline->effectDistance = eng::Vector2(5.0f, -5.0f);
    t->raycastTarget = false;
    return t;
}

eng::Image* Picture(eng::Transform* parent, const char* name, eng::SpritePtr sprite, eng::Vector2 size,
                    eng::Vector2 pos, eng::Color color) {
    eng::Image* img = eng::UIBuilder::CreateImage(name, parent, std::move(sprite), size, color, pos);
    img->raycastTarget = false;
    return img;
}

eng::Button* BigButton(eng::Transform* parent, const char* name, const eng::Color& face, eng::Vector2 size,
                       const std::string& caption, float captionSize) {
    eng::Button* b = eng::UIBuilder::CreateButton(name, parent, eng::SpriteFactory::Button(face),
                                                  eng::SpriteFactory::Button(face, true), size);
    if (auto* img = b->GetComponent<eng::Image>()) img->type = eng::Image::Type::Sliced;
    eng::Text* t = Label(b->transform(), "Label", caption, captionSize, eng::Vector2(size.x - 60.0f, size.y - 30.0f),
                         eng::Vector2(0.0f, 8.0f));
    (void)t;
    return b;
}

}  // namespace content::ui
