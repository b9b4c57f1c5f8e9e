/*
 * Puts up simple closed screens for the shop and the missions, each a titled card saying "COMING
 * SOON" with a back button. One template does the work for both: it makes the screen object, adds
 * the screen component and connects the button to that component's Back.
 */
#include "content/ui/HudContent.h"
#include "content/ui/UiStyle.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/progression/MissionScreen.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GuiControl.h"

namespace content {
using eng::Color;
using eng::Vector2;
using namespace content::ui;
using BC = eng::SpriteFactory::ButtonColor;

namespace {

// The dark panel the texts and the button sit on; it is sliced so that its corners keep their
// shape at this size.
eng::Image* Card(eng::Transform* parent, Vector2 size, Vector2 pos) {
    eng::Image* card = Picture(parent, "Card", eng::SpriteFactory::Panel(), size, pos, Color(0.02f, 0.09f, 0.24f, 0.92f));
    card->type = eng::Image::Type::Sliced;
    card->raycastTarget = true;  // presses on the card are not throttle
    return card;
}

// `S` must be a component type with a Back method that takes no arguments.
template <class S>
void ComingSoon(eng::Engine& e, eng::Transform* canvas, const char* name, const char* title) {
    S* screen = Screen<S>(e, canvas, name);
    // Captured by the button and tested on each press, so an empty reference makes the press do
    // nothing but click.
    eng::Ref<S> self(screen);
    eng::Transform* card = Card(screen->transform(), Vector2(920.0f, 1000.0f), Vector2(0.0f, -60.0f))->transform();
    Label(card, "Title", title, 110.0f, Vector2(880.0f, 150.0f), Vector2(0.0f, 330.0f));
    Label(card, "Soon", "COMING SOON", 72.0f, Vector2(880.0f, 110.0f), Vector2(0.0f, 60.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleCenter, kGold);
    WithClickSound(BigButton(card, "BackButton", BC::Blue, Vector2(460.0f, 170.0f), Vector2(0.0f, -330.0f), "BACK", 80.0f, [self] {
        if (self) self->Back();
    }));
}

}  // namespace

// Both screens start inactive, because ScreenObject creates them that way.
void BuildStandInScreens(eng::Engine& e, GuiControl* gui, eng::Transform* canvas) {
    ComingSoon<ShopMenu>(e, canvas, "Shop", "SHOP");
    ComingSoon<MissionScreen>(e, canvas, "MissionScreen", "MISSIONS");
    (void)gui;
}

}  // namespace content
