/*
 * Builds the main menu: title, PLAY, the upgrade row, and the buttons for missions, shop and
 * options. The buttons only pass the press on, to the controller or to the menu itself, through
 * references that are tested at the time of the click.
 */
#include "content/ui/HudContent.h"
#include "content/ui/UiStyle.h"
#include "content/ui/UpgradeContent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/ui/GuiControl.h"
#include "game/ui/MenuScreen.h"

namespace content {
using eng::Color;
using eng::Vector2;
using namespace content::ui;
using BC = eng::SpriteFactory::ButtonColor;

void BuildMainMenu(eng::Engine& e, GuiControl* gui, eng::Transform* canvas) {
    MainMenu* menu = Screen<MainMenu>(e, canvas, "MainScreen");
    eng::Transform* m = menu->transform();
    eng::Ref<GuiControl> ui(gui);
    eng::Ref<MainMenu> self(menu);

    Label(m, "Title", "FLIP TIDE", 170.0f, Vector2(1040.0f, 220.0f), Vector2(0.0f, 470.0f));
    Label(m, "Tagline", "FLIP IT. LAND IT. WIN IT.", 54.0f, Vector2(1000.0f, 80.0f), Vector2(0.0f, 330.0f),
          Vector2(0.5f), eng::TextAnchor::MiddleCenter, kGold);

    eng::Button* play =
        BigButton(m, "PlayButton", BC::Green, Vector2(700.0f, 250.0f), Vector2(0.0f, -430.0f), "PLAY", 140.0f, [ui] {
            if (ui) ui->StartGame();
        });
    // PLAY gets its click sound here, while the options button calls ClickFeedback in its own
    // handler.
    WithClickSound(play);
    gui->playButton = play->gameObject();
    // Between the title and PLAY, clear of both.
    BuildUpgradeButtons(m, -80.0f);

    BigButton(m, "MissionsButton", BC::Blue, Vector2(420.0f, 170.0f), Vector2(-230.0f, -700.0f), "MISSIONS", 64.0f,
              [self] {
                  if (self) self->OpenMissionButton();
              });
    BigButton(m, "ShopButton", BC::Orange, Vector2(420.0f, 170.0f), Vector2(230.0f, -700.0f), "SHOP", 72.0f, [self] {
        if (self) self->OpenShopButton();
    });
    BigButton(m, "OptionsButton", BC::Grey, Vector2(150.0f, 150.0f), Vector2(430.0f, -880.0f), "...", 64.0f,
              [ui, self] {
                  if (ui) ui->ClickFeedback();
                  // This menu is closed before the options open. The name passed to Open is the
                  // one BuildOptionsMenu gives its screen, so the two strings must stay equal.
                  if (self) MenuScreen::Close(self.get(), false, false);
                  MenuScreen::Open("OptionsMenu", true);
              });
}

}  // namespace content
