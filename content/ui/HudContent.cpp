/*
 * Builds the game scene's interface under the controller's own object and stores the handles in
 * its fields. BuildInterface turns that object into the canvas, then calls one builder after
 * another, handing each the controller or a freshly made screen to fill. Draw order follows the
 * order of those calls, so moving one changes what covers what. Several pieces are left inactive
 * or at zero alpha, to be brought up later through the stored fields.
 */
#include "content/ui/HudContent.h"

#include "content/ui/GameOverContent.h"
#include "content/ui/InGameContent.h"
#include "content/ui/MissionContent.h"
#include "content/ui/ShopContent.h"
#include "content/ui/UiStyle.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/presentation/CurrencyParticle.h"
#include "game/progression/MissionScreen.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"

namespace content {
using eng::Color;
using eng::Vector2;
using namespace content::ui;

void BuildBackgroundFade(GuiControl* gui, eng::Transform* canvas) {
    eng::RectTransform* rt = eng::UIBuilder::CreateStretched("BackgroundFade", canvas);
    // The zero size is only a placeholder: Stretch makes the sheet take its parent's whole rect.
    eng::Image* shade = Picture(rt->transform(), "Shade", eng::SpriteFactory::White(), Vector2(0.0f), Vector2(0.0f),
                                Color(0.02f, 0.08f, 0.22f, 0.6f));
    shade->GetComponent<eng::RectTransform>()->Stretch();
    auto* group = rt->gameObject()->AddComponent<eng::CanvasGroup>();
    // Starts transparent and lets presses through, so the sheet has no effect until
    // backgroundFadeCanvas is changed.
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
    gui->backgroundFadeCanvas = group;
}

void BuildProgressBar(GuiControl* gui, eng::Transform* canvas) {
    eng::RectTransform* bar = eng::UIBuilder::CreateRect("ProgressBar", canvas, Vector2(820.0f, 90.0f),
                                                         Vector2(0.0f, -250.0f), Vector2(0.5f, 1.0f));
    gui->progressBar = bar->gameObject();
    eng::Image* track = Picture(bar->transform(), "Track", eng::SpriteFactory::ProgressBarBack(),
                                Vector2(700.0f, 46.0f), Vector2(0.0f));
    track->type = eng::Image::Type::Sliced;
    // The track's rect is the full length, 700 units, against which the fill inside it is
    // measured; the two are stored separately.
    gui->distanceFillArea = track->GetComponent<eng::RectTransform>();
    eng::Image* fill = Picture(track->transform(), "Fill", eng::SpriteFactory::ProgressBarFill(), Vector2(0.0f),
                               Vector2(0.0f), Color(0.35f, 0.9f, 0.3f, 1.0f));
    fill->type = eng::Image::Type::Sliced;
    auto* fillRect = fill->GetComponent<eng::RectTransform>();
    fillRect->Stretch();
    gui->distanceSlider = fillRect;
    eng::Image* marker = Picture(track->transform(), "BestMarker", eng::SpriteFactory::White(), Vector2(14.0f, 78.0f),
                                 Vector2(0.0f), kGold);
    gui->bestPositionRect = marker->GetComponent<eng::RectTransform>();
    // The track spans -350 to 350, so icons centred at -385 and 385 sit 35 units past its ends.
    // The 70 wide start disc just touches the track, and the 80 wide crown overlaps it by 5.
    Picture(bar->transform(), "Start", eng::SpriteFactory::SoftCircle(), Vector2(70.0f, 70.0f), Vector2(-385.0f, 0.0f),
            Color(1.0f, 1.0f, 1.0f, 0.9f));
    Picture(bar->transform(), "Finish", eng::SpriteFactory::Crown(), Vector2(80.0f, 80.0f), Vector2(385.0f, 0.0f));
}

// Balance and level share one parent, so topPanel can show or hide both together.
void BuildTopBar(GuiControl* gui, eng::Transform* canvas) {
    eng::RectTransform* top = eng::UIBuilder::CreateRect("TopPanel", canvas, Vector2(1080.0f, 190.0f),
                                                         Vector2(0.0f, -95.0f), Vector2(0.5f, 1.0f));
    gui->topPanel = top->gameObject();

    // Balance, top right; it slides up out of the way during a race.
    eng::RectTransform* currency =
        eng::UIBuilder::CreateRect("Currency", top->transform(), Vector2(420.0f, 130.0f), Vector2(300.0f, 0.0f));
    currency->gameObject()->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    // The first position repeats the (300, 0) given to CreateRect above; change both together, or
    // the panel jumps when the animation takes over. The second lies 220 units higher, more than
    // the top panel's height of 190.
    gui->currencyAnimator = eng::AttachAnimator(
        currency->gameObject(), eng::AnimatorPresets::HideUnhide(Vector2(300.0f, 0.0f), Vector2(300.0f, 220.0f)));
    // Nearly opaque: clouds behind a see-through pill read as smudges on it.
    eng::Image* pill = Picture(currency->transform(), "CoinPanel", eng::SpriteFactory::Panel(), Vector2(400.0f, 112.0f),
                               Vector2(0.0f), Color(0.02f, 0.12f, 0.32f, 0.88f));
    pill->type = eng::Image::Type::Sliced;
    gui->activeCoinSprite = eng::SpriteFactory::Coin();
    gui->inactiveCoinSprite = eng::SpriteFactory::Coin();
    gui->primaryCurencyImage = Picture(currency->transform(), "CoinIcon", gui->activeCoinSprite,
                                       Vector2(104.0f, 104.0f), Vector2(-140.0f, 0.0f));
    // Left alignment keeps the first digit in place while longer balances grow to the right. The
    // box starts at 50 - 135 = -85, just clear of the coin, whose right edge is at -140 + 52 =
    // -88.
    eng::Text* balance = Label(currency->transform(), "CoinText", "0", 76.0f, Vector2(270.0f, 110.0f),
                               Vector2(50.0f, 0.0f), Vector2(0.5f), eng::TextAnchor::MiddleLeft);
    gui->primaryCurrencyText = balance;
    gui->primaryCurrencyAnimator = eng::AttachAnimator(balance->gameObject(), eng::AnimatorPresets::Flash(0.3f, 1.25f));

    // Level, top left.
    Label(top->transform(), "LevelCaption", "LEVEL", 44.0f, Vector2(300.0f, 60.0f), Vector2(-360.0f, 30.0f),
          Vector2(0.5f), eng::TextAnchor::MiddleCenter, kGold);
    gui->stageText =
        Label(top->transform(), "StageText", "0", 84.0f, Vector2(300.0f, 100.0f), Vector2(-360.0f, -34.0f));
}

// A black sheet that starts at zero alpha. The animator sits on the same object as the image, so
// fadeImage and fadeAnimator belong together.
void BuildScreenFade(GuiControl* gui, eng::Transform* canvas) {
    eng::Image* fade = Picture(canvas, "ScreenFade", eng::SpriteFactory::White(), Vector2(0.0f), Vector2(0.0f),
                               Color(0.0f, 0.0f, 0.0f, 0.0f));
    fade->GetComponent<eng::RectTransform>()->Stretch();
    gui->fadeImage = fade;
    gui->fadeAnimator = eng::AttachAnimator(fade->gameObject(), eng::AnimatorPresets::Fade(0.2f, 0.3f));
}

void BuildInputBlocker(GuiControl* gui, eng::Transform* canvas) {
    eng::Image* blocker = eng::UIBuilder::CreateBlocker(canvas, "InteractivityBlocker");
    blocker->gameObject()->SetActive(false);
    gui->interactivityBlocker = blocker->gameObject();
}

void BuildLoadingScreen(GuiControl* gui, eng::Transform* canvas) {
    eng::RectTransform* root = eng::UIBuilder::CreateStretched("LoadingScreen", canvas);
    root->gameObject()->AddComponent<eng::CanvasGroup>();
    eng::Image* sky = Picture(root->transform(), "Background", eng::SpriteFactory::White(), Vector2(0.0f),
                              Vector2(0.0f), Color(0.12f, 0.55f, 0.95f, 1.0f));
    sky->GetComponent<eng::RectTransform>()->Stretch();
    sky->raycastTarget = true;  // nothing behind the loading screen takes a press
    Picture(root->transform(), "Wave", eng::SpriteFactory::SoftCircle(), Vector2(1700.0f, 900.0f),
            Vector2(0.0f, -900.0f), Color(0.1f, 0.8f, 0.9f, 0.8f));
    Label(root->transform(), "Title", "FLIP TIDE", 180.0f, Vector2(1000.0f, 240.0f), Vector2(0.0f, 260.0f));
    Picture(root->transform(), "Coin", eng::SpriteFactory::Coin(), Vector2(170.0f, 170.0f), Vector2(0.0f, 40.0f));
    eng::Image* track = Picture(root->transform(), "BarTrack", eng::SpriteFactory::ProgressBarBack(),
                                Vector2(720.0f, 56.0f), Vector2(0.0f, -420.0f));
    track->type = eng::Image::Type::Sliced;
    eng::Image* fill =
        Picture(track->transform(), "Bar", eng::SpriteFactory::ProgressBarFill(), Vector2(0.0f), Vector2(0.0f), kGold);
    fill->type = eng::Image::Type::Sliced;
    auto* fillRect = fill->GetComponent<eng::RectTransform>();
    fillRect->Stretch();
    // Empties the bar: the fill spans the 720 wide track, and pulling its right edge in by 720
    // leaves no width. An offset of -360 would show it half full. Keep this number equal to the
    // track's width.
    fillRect->SetOffsetMax(Vector2(-720.0f, 0.0f));
    gui->loadingBar = fillRect;
    Label(root->transform(), "Loading", "LOADING...", 64.0f, Vector2(800.0f, 90.0f), Vector2(0.0f, -520.0f));
    root->gameObject()->SetActive(false);
    gui->loadingScreen = root->gameObject();
}

// Two levels are used: the root, stored in tutorialUI and inactive at first, and the prompt inside
// it, which the tap hides without touching the root.
void BuildTutorialStart(GuiControl* gui, eng::Transform* canvas) {
    eng::RectTransform* root = eng::UIBuilder::CreateStretched("TutorialUI", canvas);
    eng::RectTransform* prompt = eng::UIBuilder::CreateStretched("StartPrompt", root->transform());
    // Invisible at zero alpha, yet it gives the button its area, stretched so that a tap anywhere
    // counts.
    eng::Image* area = eng::UIBuilder::CreateImage("TutorialStart", prompt->transform(), eng::SpriteFactory::White(),
                                                   Vector2(0.0f), Color(1.0f, 1.0f, 1.0f, 0.0f));
    area->GetComponent<eng::RectTransform>()->Stretch();
    auto* start = area->gameObject()->AddComponent<eng::Button>();
    start->transition = eng::Selectable::Transition::None;
    eng::Ref<GuiControl> ui(gui);
    eng::Ref<eng::GameObject> promptRef(prompt->gameObject());
    // The state is read after StartGame, and the prompt goes away only if it is Gameplay by then;
    // otherwise it stays up for another tap. Both references are tested because the click comes
    // long after this function has returned.
    start->onClick.AddListener([ui, promptRef] {
        if (!ui) return;
        ui->StartGame();
        GameLogic* logic = The::gameLogic.get();
        if (promptRef && logic && logic->gameState == GameState::Gameplay) promptRef->SetActive(false);
    });
    Label(prompt->transform(), "Title", "FLIP TIDE", 170.0f, Vector2(1040.0f, 220.0f), Vector2(0.0f, 470.0f));
    Label(prompt->transform(), "Prompt", "TAP TO RACE", 96.0f, Vector2(1000.0f, 140.0f), Vector2(0.0f, -520.0f));
    Picture(prompt->transform(), "Hand", eng::SpriteFactory::PointingHand(), Vector2(180.0f, 180.0f),
            Vector2(40.0f, -700.0f));
    root->gameObject()->SetActive(false);
    gui->tutorialUI = root->gameObject();
}

void BuildCoinParticle(eng::Engine& e, GuiControl* gui) {
    eng::GameObject* t = e.CreateTemplate("CoinParticle");
    t->AddComponent<eng::RectTransform>()->SetSizeDelta(Vector2(84.0f, 84.0f));
    // With its own canvas and overridden sorting, the coin's depth comes from order 5 and not from
    // its place among siblings.
    auto* own = t->AddComponent<eng::Canvas>();
    own->overrideSorting = true;
    own->sortingOrder = 5;
    eng::Image* icon =
        eng::UIBuilder::CreateImage("Icon", t->transform(), eng::SpriteFactory::Coin(), Vector2(84.0f, 84.0f));
    icon->raycastTarget = false;
    auto* p = t->AddComponent<CurrencyParticle>();
    p->image = icon;
    p->canvas = own;
    // Both curves run from 0 to 1. Travel eases from 0 to 1 with a soft start and end, while scale
    // falls evenly from 1.2 to 0.8, passing 1.0 halfway.
    p->targetCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    p->scaleCurve = eng::AnimationCurve::Linear(0.0f, 1.2f, 1.0f, 0.8f);
    gui->currencyParticle = p;
}

namespace {
// A closed screen object that its layout builder then fills.
template <class S>
S* NewScreen(eng::Engine& e, eng::Transform* canvas, const char* name) {
    eng::GameObject* go = e.CreateObject(name, canvas);
    // Switched off before the component is added, so the screen joins an inactive object and its
    // fields can be filled before it opens.
    go->SetActive(false);
    return go->AddComponent<S>();
}
}  // namespace

void BuildInterface(eng::Engine& e, GuiControl* gui) {
    eng::GameObject* root = gui->gameObject();
    root->AddComponent<eng::RectTransform>();
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->matchWidthOrHeight = 0.5f;
    gui->mainCanvas = canvas;
    eng::Transform* c = gui->transform();

    // Drawn in this order: behind the screens, the screens, over the screens.
    BuildBackgroundFade(gui, c);
    BuildProgressBar(gui, c);
    BuildInGameScreen(NewScreen<InGameScreen>(e, c, "InGame"), c);
    BuildGameOverScreen(NewScreen<GameOverScreen>(e, c, "GameOver"), c);
    BuildMissionScreen(NewScreen<MissionScreen>(e, c, "MissionScreen"), c);
    BuildShopScreen(NewScreen<ShopMenu>(e, c, "Shop"), c);
    BuildMainMenu(e, gui, c);
    BuildOptionsMenu(e, gui, c);
    BuildTutorialStart(gui, c);
    // Comes after the menus and the shop, so the balance stays visible over them.
    BuildTopBar(gui, c);
    BuildScreenFade(gui, c);
    BuildInputBlocker(gui, c);
    // Comes after the fade and the blocker so that it covers both; the developer panel follows and
    // is drawn over it.
    BuildLoadingScreen(gui, c);
    BuildDeveloperPanel(gui, c);
    BuildCoinParticle(e, gui);
}

}  // namespace content
