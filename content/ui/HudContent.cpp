#include "content/ui/HudContent.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "content/ui/GameOverContent.h"
#include "content/ui/InGameContent.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"
#include "game/ui/MenuScreen.h"

namespace content {
namespace {
using eng::Color;
using eng::Vector2;

eng::FontPtr titleFont() { return eng::Fonts::Get(eng::Fonts::Face::LeagueSpartanBlack); }

// Decorations must not take the pointer: a press on them is a press on the water (throttle).
template <class G>
G* decoration(G* g) {
    g->raycastTarget = false;
    return g;
}

eng::Text* label(eng::Transform* parent, const char* name, const std::string& text, float size, Vector2 box,
                 eng::TextAnchor align, Vector2 pos, Vector2 anchor) {
    eng::Text* t = eng::UIBuilder::CreateText(name, parent, text, size, box, eng::color::white, align, titleFont());
    auto* rt = t->GetComponent<eng::RectTransform>();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetAnchoredPosition(pos);
    auto* outline = t->gameObject()->AddComponent<eng::Outline>();
    outline->effectColor = Color(0.05f, 0.15f, 0.35f, 0.85f);
    outline->effectDistance = Vector2(4.0f, -4.0f);
    return decoration(t);
}
}  // namespace

void BuildHud(eng::Engine& e, GuiControl* gui) {
    eng::Transform* root = gui->transform();
    eng::Canvas* canvas = eng::UIBuilder::CreateCanvas("MainCanvas", 0, root, 0.5f);
    eng::Transform* c = canvas->transform();

    // Top bar: balance on the right, stage on the left.
    eng::RectTransform* top = eng::UIBuilder::CreateRect("TopPanel", c, Vector2(1080.0f, 190.0f),
                                                         Vector2(0.0f, -95.0f), Vector2(0.5f, 1.0f));
    gui->topPanel = top->gameObject();
    // Nearly opaque: clouds behind a see-through pill read as smudges on it.
    eng::Image* pill = decoration(eng::UIBuilder::CreateImage("CoinPanel", top->transform(), eng::SpriteFactory::Panel(),
                                                              Vector2(380.0f, 110.0f), Color(0.02f, 0.12f, 0.32f, 0.88f),
                                                              Vector2(300.0f, 0.0f)));
    pill->type = eng::Image::Type::Sliced;
    gui->primaryCurencyImage =
        decoration(eng::UIBuilder::CreateImage("CoinIcon", top->transform(), eng::SpriteFactory::Coin(),
                                               Vector2(96.0f, 96.0f), eng::color::white, Vector2(165.0f, 0.0f)));
    gui->primaryCurrencyText = label(top->transform(), "CoinText", "0", 72.0f, Vector2(260.0f, 100.0f),
                                     eng::TextAnchor::MiddleLeft, Vector2(350.0f, 0.0f), Vector2(0.5f, 0.5f));
    gui->stageText = label(top->transform(), "StageText", "STAGE 1", 64.0f, Vector2(420.0f, 100.0f),
                           eng::TextAnchor::MiddleLeft, Vector2(-300.0f, 0.0f), Vector2(0.5f, 0.5f));

    // The main screen's prompt.
    if (MenuScreen* main = gui->mainScreen.get()) {
        main->gameObject()->AddComponent<eng::RectTransform>();
        eng::Transform* m = main->transform();
        m->SetParent(c, false);
        main->GetComponent<eng::RectTransform>()->Stretch();
        label(m, "Title", "FLIP TIDE", 150.0f, Vector2(1000.0f, 200.0f), eng::TextAnchor::MiddleCenter,
              Vector2(0.0f, 520.0f), Vector2(0.5f, 0.5f));
        label(m, "Prompt", "HOLD TO RACE", 84.0f, Vector2(1000.0f, 140.0f), eng::TextAnchor::MiddleCenter,
              Vector2(0.0f, -560.0f), Vector2(0.5f, 0.5f));
        decoration(eng::UIBuilder::CreateImage("Hand", m, eng::SpriteFactory::PointingHand(), Vector2(170.0f, 170.0f),
                                               eng::color::white, Vector2(40.0f, -720.0f)));
    }

    BuildInGameScreen(dynamic_cast<InGameScreen*>(gui->inGameScreen.get()), c);
    BuildGameOverScreen(gui->gameOverScreen.get(), c);
    top->transform()->SetSiblingIndex(c->childCount() - 1);  // the balance stays in view over the result
}

}  // namespace content
