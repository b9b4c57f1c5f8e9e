/*
 * Builds the boat shop in code on an existing ShopMenu: backdrop, title, grid area, one small card
 * as the template, and an information page with a big card, a buy button and a video button.
 * CardFace gives both kinds of card the same named parts, and the controller from CardMotions
 * finds those parts by name, so renaming a part here stops it from moving. What is built is handed
 * over through fields of ShopMenu, UIShipSkin and UseSkinButton. Layering rests on canvas sorting
 * orders: 4 for a small card, 5 for its front, 10 for the page and 11 for the sparks.
 */
#include "content/ui/ShopContent.h"

#include <memory>

#include "content/ui/UiStyle.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/UIModelView.h"
#include "engine/render/UIParticles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/presentation/GameEffect.h"
#include "game/shop/ShopMenu.h"

namespace content {
namespace {
using eng::Color;
using eng::Vector2;
using SF = eng::SpriteFactory;

// Four rows of three fit between the title and the bottom edge with every buy button shown.
const Vector2 kCell(320.0f, 360.0f);

// An owned card tapped open stands out a little from the grid; an unlocked one gives a punch.
// The buy/play button: the price with a coin, or "PLAY".
UseSkinButton* UseButton(eng::Transform* parent, const char* name, Vector2 size, Vector2 pos, float textSize) {
    using namespace content::ui;
    eng::Button* b = eng::UIBuilder::CreateButton(name, parent, SF::Button(SF::ButtonColor::Green),
                                                  SF::Button(SF::ButtonColor::Green, true), size);
    // Sliced keeps the sprite's borders undistorted, since the same artwork serves both the 260 by
    // 100 button on a card and the 560 by 180 button on the page.
    if (auto* img = b->GetComponent<eng::Image>()) img->type = eng::Image::Type::Sliced;
    b->GetComponent<eng::RectTransform>()->SetAnchoredPosition(pos);
    b->transition = eng::Selectable::Transition::SpriteSwap;
    auto* use = b->gameObject()->AddComponent<UseSkinButton>();
    // The two contents are stretched over the same button, so just one of them should be active at
    // a time. The price side starts on and the play side is switched off below.
    eng::GameObject* buy = eng::UIBuilder::CreateStretched("BuyContent", b->transform())->gameObject();
    // Sizes and offsets are fractions of the button. At 260 by 100 the coin is 55 wide at x -65,
    // and the price box is 156 wide centred at x 31.2. At 560 by 180 the coin is 99 wide at x
    // -140.
    Picture(buy->transform(), "Coin", SF::Coin(), Vector2(size.y * 0.55f), Vector2(-size.x * 0.25f, 4.0f));
    use->priceText = Label(buy->transform(), "Price", "0", textSize, Vector2(size.x * 0.6f, size.y * 0.8f),
                           Vector2(size.x * 0.12f, 4.0f));
    use->buyButtonContent = buy;
    eng::GameObject* play = eng::UIBuilder::CreateStretched("PlayContent", b->transform())->gameObject();
    Label(play->transform(), "Play", "PLAY", textSize, Vector2(size.x - 20.0f, size.y * 0.8f), Vector2(0.0f, 4.0f));
    use->playButtonContent = play;
    play->SetActive(false);
    return use;
}

// The sparks of an unlock, kept off on the card: the card copies them over itself when its boat
// is bought or unlocked, and the copy goes away when they are done.
eng::ParticleSystem* UnlockBurst(eng::Transform* card, Vector2 at, float scale) {
    // A rectangle of its own keeps it where it is on the card whatever the card's pivot; the
    // copy sits among the grid's cards without taking a place in the grid.
    eng::GameObject* g = eng::UIBuilder::CreateRect("BuyEffect", card, Vector2(0.0f), at)->gameObject();
    // Switched off before the components go on, so the pattern is inactive while it is being set
    // up.
    g->SetActive(false);
    // Sorting of its own lifts the sparks out of their parent's layer, and ignoreLayout keeps the
    // grid from giving a copy a cell.
    g->AddComponent<eng::LayoutElement>()->ignoreLayout = true;
    auto* layer = g->AddComponent<eng::Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = 11;  // over the grid's cards and the boat's page, where a purchase is made
    auto* ps = g->AddComponent<eng::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.1f;
    ps->main.useUnscaledTime = true;  // the shop runs in real time
    ps->main.startLifetime = eng::MinMaxFloat(0.5f, 0.9f);
    // Speeds, sizes, fall and radius all grow with the card. The small card has scale 1, while the
    // 760 wide big card has 760 / 320 = 2.375, so its fastest sparks start at about 1948 canvas
    // units a second instead of 820.
    ps->main.startSpeed = eng::MinMaxFloat(380.0f * scale, 820.0f * scale);
    ps->main.startSize = eng::MinMaxFloat(16.0f * scale, 34.0f * scale);
    ps->main.startColor = eng::MinMaxGradient(Color(1.0f, 0.84f, 0.25f, 1.0f), Color(1.0f, 1.0f, 0.85f, 1.0f));
    ps->main.gravityModifier = 70.0f * scale;  // canvas units: a gentle fall
    ps->main.drag = 2.0f;
    ps->main.simulationSpace = eng::ParticleSystemSimulationSpace::Local;
    // Nothing is emitted over time: the whole effect is one burst of 28 sparks at time 0.
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {eng::ParticleBurst{0.0f, 28, 1, 0.01f}};
    ps->shape.shapeType = eng::ParticleShape::Sphere;
    ps->shape.radius = 20.0f * scale;
    ps->colorOverLifetime.enabled = true;
    // White colour keys leave the gold start colours as they are, and the alpha keys do the
    // fading: full until 55% of a spark's life, then down to 0 at its end.
    ps->colorOverLifetime.color = eng::Gradient({{eng::color::white, 0.0f}, {eng::color::white, 1.0f}},
                                                {{1.0f, 0.0f}, {1.0f, 0.55f}, {0.0f, 1.0f}});
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = eng::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.3f);
    g->AddComponent<eng::UIParticles>()->sprite = SF::SoftCircle();
    auto* fx = g->AddComponent<GameEffect>();
    // Must outlast the sparks. They all start in the burst at time 0 and live 0.9 seconds at most,
    // so 1.0 leaves a small margin; raise it together with startLifetime.
    fx->lifetime = 1.0f;
    fx->useUnscaledTime = true;
    return ps;
}

// A card's motions, on the parts of its face (each grows about its own middle, whatever the
// card's pivot): "Open" lifts the card a little and holds it there, "Close" settles it back,
// "Unlock" pops it; "Normal" leaves it at rest. A part a card lacks is skipped.
eng::AnimatorControllerPtr CardMotions() {
    // Built on the first call and then shared by the cards, so a change made through the returned
    // pointer would reach all of them.
    static const eng::AnimatorControllerPtr controller = [] {
        // These must match the child names given in CardFace and SmallCardTemplate. The big card
        // has no "Selected" or "Front".
        const char* parts[] = {"Selected", "Background", "Graphics", "Title", "Front"};
        auto clip = [&](const char* name, const eng::AnimationCurve& scale) {
            eng::AnimationClip c(name);
            for (const char* part : parts) c.Scale(scale, part);
            return c;
        };
        // Shared by the end of "Opened" and the start of "Closing", so closing picks up at the
        // size where opening stopped. A 320 wide card grows to 342.4, about 11 units on each side,
        // within the 20 unit gap between columns.
        constexpr float kLift = 1.07f;
        auto ctl = std::make_shared<eng::AnimatorController>();
        ctl->name = "ShopCard";
        ctl->AddState("Rest")
            .AddState("Opened", clip("Opened", eng::AnimationCurve::EaseInOut(0.0f, 1.0f, 0.15f, kLift)))
            .AddState("Closing", clip("Closing", eng::AnimationCurve::EaseInOut(0.0f, kLift, 0.15f, 1.0f)))
            .AddState("Unlocked",
                      clip("Unlocked", eng::AnimationCurve({eng::Keyframe(0.0f, 1.0f), eng::Keyframe(0.12f, 1.15f),
                                                            eng::Keyframe(0.35f, 1.0f)})));
        // An empty source name means the transition can start from any state, so a card can be
        // opened, closed or popped in the middle of another motion.
        ctl->AddTransition("", "Opened").OnTrigger("Open");
        ctl->AddTransition("", "Closing").OnTrigger("Close");
        // ToSelf lets a second "Unlock" restart the pop while the first is still playing.
        ctl->AddTransition("", "Unlocked").OnTrigger("Unlock").ToSelf();
        ctl->AddTransition("", "Rest").OnTrigger("Normal");
        // "Closing" and "Unlocked" fall back to "Rest" by themselves. "Opened" has no such exit,
        // which is what holds the card lifted until another trigger arrives.
        ctl->AddTransition("Closing", "Rest").AtEnd();
        ctl->AddTransition("Unlocked", "Rest").AtEnd();
        return ctl;
    }();
    return controller;
}

// Adds the parts both kinds of card share and stores them in `card`, with places worked out from
// `size`. A 320 by 360 card with title size 40 gets a 320 by 216 boat area at y 28.8 and its title
// at y 180 - 40 = 140; the 760 by 900 card with title size 80 gets 760 by 540 at y 72 and its
// title at y 370.
void CardFace(UIShipSkin* card, eng::Transform* t, Vector2 size, float titleSize) {
    using namespace content::ui;
    card->cardBackgroundImage = Picture(t, "Background", SF::CardBackground(SF::CardColor::Blue), size, Vector2(0.0f));
    card->cardBackgroundImage->type = eng::Image::Type::Sliced;
    // Picture turns pointer hits off, so the background has to turn them back on to receive
    // presses on the card.
    card->cardBackgroundImage->raycastTarget = true;
    eng::RectTransform* holder =
        eng::UIBuilder::CreateRect("Graphics", t, Vector2(size.x, size.y * 0.6f), Vector2(0.0f, size.y * 0.08f));
    holder->gameObject()->AddComponent<eng::UIModelView>();  // the boat turns live in here
    card->graphicsHolder = holder;
    card->boatTitle = Label(t, "Title", "", titleSize, Vector2(size.x - 20.0f, titleSize * 1.3f),
                            Vector2(0.0f, size.y * 0.5f - titleSize));
    // Centred on the boat area, with the spark scale taken from the 320 wide small card.
    card->buyEffect = UnlockBurst(t, Vector2(0.0f, size.y * 0.08f), size.x / 320.0f);
}

// Makes the one small card that the shop copies. It is parented to the screen and not to the grid,
// so it takes no cell itself. Creation order matters: the gold frame goes first to lie behind the
// background, and the front with its button goes last.
ShopSmallCard* SmallCardTemplate(eng::Transform* parent) {
    using namespace content::ui;
    eng::RectTransform* rt = eng::UIBuilder::CreateRect("SmallCard", parent, kCell);
    eng::GameObject* go = rt->gameObject();
    auto* cnv = go->AddComponent<eng::Canvas>();
    cnv->overrideSorting = true;
    cnv->sortingOrder = 4;
    go->AddComponent<eng::CanvasGroup>();
    auto* card = go->AddComponent<ShopSmallCard>();
    card->type = UIShipSkin::Type::Small;
    eng::Transform* t = rt->transform();
    // The frame is 24 units larger than the card in both directions, so a 12 unit gold rim shows
    // around it.
    eng::Image* selected = Picture(t, "Selected", SF::Panel(), kCell + Vector2(24.0f), Vector2(0.0f), kGold);
    selected->type = eng::Image::Type::Sliced;
    card->selectedBackground = selected->gameObject();
    CardFace(card, t, kCell, 40.0f);
    eng::Button* press = go->AddComponent<eng::Button>();  // the card listens to it itself
    // Needs CardFace to have run, since that is what sets cardBackgroundImage.
    press->targetGraphic = card->cardBackgroundImage.get();
    eng::RectTransform* front = eng::UIBuilder::CreateRect("Front", t, kCell);
    auto* frontCanvas = front->gameObject()->AddComponent<eng::Canvas>();
    frontCanvas->overrideSorting = true;
    // One above the card's own canvas, so the button stays in front of the boat drawn in the card.
    frontCanvas->sortingOrder = 5;
    card->frontLayerCanvas = frontCanvas;
    card->useButton =
        UseButton(front->transform(), "UseButton", Vector2(260.0f, 100.0f), Vector2(0.0f, -120.0f), 52.0f);
    eng::AttachAnimator(go, CardMotions(), eng::Animator::UpdateMode::UnscaledTime);
    return card;
}

}  // namespace

// Fills the given shop's object and stores the parts the shop works with in its fields. A null
// `shop` leaves the scene untouched. `canvas` becomes the parent of the shop's object.
void BuildShopScreen(ShopMenu* shop, eng::Transform* canvas) {
    using namespace content::ui;
    if (!shop) return;
    eng::GameObject* root = shop->gameObject();
    FillCanvas(root, canvas);
    // Opening fades the screen in from nothing.
    eng::AttachAnimator(root, eng::AnimatorPresets::ScreenOpenClose(0.25f, 0.2f),
                        eng::Animator::UpdateMode::UnscaledTime);
    // Read after FillCanvas, which adds the RectTransform and moves the object under the canvas.
    eng::Transform* s = shop->transform();
    eng::Image* backdrop =
        Picture(s, "Backdrop", SF::White(), Vector2(0.0f), Vector2(0.0f), Color(0.03f, 0.12f, 0.32f, 0.9f));
    backdrop->rectTransform()->Stretch();
    // Takes the presses that miss the shop's own controls, so they do not reach whatever lies
    // under the screen.
    backdrop->raycastTarget = true;
    Label(s, "Title", "BOATS", 120.0f, Vector2(800.0f, 160.0f), Vector2(0.0f, 700.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleCenter, kGold);

    eng::RectTransform* grid = eng::UIBuilder::CreateRect("SkinHolder", s, Vector2(1020.0f, 1500.0f),
                                                          Vector2(0.0f, 580.0f), Vector2(0.5f, 0.5f));
    // A pivot on the top edge makes y 580 the top of the grid, so rows grow downwards from there.
    // Three columns take 3 * 320 + 2 * 20 = 1000 of the 1020 width, and four rows take 4 * 360 + 3
    // * 24 = 1512, ending at y -932.
    grid->SetPivot(Vector2(0.5f, 1.0f));
    auto* layout = grid->gameObject()->AddComponent<eng::GridLayoutGroup>();
    layout->cellSize = kCell;
    layout->spacing = Vector2(20.0f, 24.0f);
    layout->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 3;
    layout->childAlignment = eng::TextAnchor::UpperCenter;
    shop->skinHolderRect = grid;
    shop->smallCardTemplate = SmallCardTemplate(s);

    // The listeners hold this reference and test it before use, so a press does nothing once it is
    // empty.
    eng::Ref<ShopMenu> self(shop);
    eng::Button* back = eng::UIBuilder::CreateButton("BackButton", s, SF::Button(SF::ButtonColor::Blue),
                                                     SF::Button(SF::ButtonColor::Blue, true), Vector2(150.0f, 150.0f));
    back->GetComponent<eng::RectTransform>()->SetAnchoredPosition(Vector2(-420.0f, 700.0f));
    Picture(back->transform(), "Arrow", SF::Arrow(SF::Direction::Left), Vector2(90.0f, 90.0f), Vector2(0.0f, 6.0f));
    back->onClick.AddListener([self] {
        if (self) self->BackButton();
    });

    // The information page of one boat.
    eng::RectTransform* page = eng::UIBuilder::CreateStretched("InfoPage", s);
    shop->infoPage = page->gameObject();
    auto* pageCanvas = page->gameObject()->AddComponent<eng::Canvas>();  // over the grid's card canvases
    pageCanvas->overrideSorting = true;
    // Above the cards' 4 and 5. Without it the cards, which sort by their own canvases, would show
    // through the page.
    pageCanvas->sortingOrder = 10;
    eng::Transform* p = page->transform();
    eng::Image* dim = Picture(p, "Dim", SF::White(), Vector2(0.0f), Vector2(0.0f), Color(0.0f, 0.05f, 0.15f, 0.75f));
    dim->rectTransform()->Stretch();
    // Covers the grid for the pointer as well, so cards behind the page cannot be pressed while it
    // is open.
    dim->raycastTarget = true;
    eng::RectTransform* big = eng::UIBuilder::CreateRect("BigCard", p, Vector2(760.0f, 900.0f), Vector2(0.0f, 150.0f));
    auto* bigCard = big->gameObject()->AddComponent<UIShipSkin>();
    bigCard->type = UIShipSkin::Type::Big;
    CardFace(bigCard, big->transform(), Vector2(760.0f, 900.0f), 80.0f);
    eng::AttachAnimator(big->gameObject(), CardMotions(), eng::Animator::UpdateMode::UnscaledTime);
    shop->bigSkinCard = bigCard;
    shop->useButton = UseButton(p, "BuyButton", Vector2(560.0f, 180.0f), Vector2(0.0f, -470.0f), 86.0f);
    eng::Text* notEnough = Label(p, "NotEnough", "NOT ENOUGH COINS", 64.0f, Vector2(900.0f, 90.0f),
                                 Vector2(0.0f, -620.0f), Vector2(0.5f), eng::TextAnchor::MiddleCenter, kCoral);
    // Starts invisible through its alpha while the object stays active, so whoever shows the
    // message has to raise the alpha.
    notEnough->color.a = 0.0f;
    shop->useButton->_notEnoughText = notEnough;
    // Has the same size and place as the buy button, so the two are meant to be shown in turn;
    // with both active, this one, created later, covers the other. The empty text skips
    // BigButton's own label in favour of the arrow and caption below.
    eng::Button* video = BigButton(p, "WatchVideoButton", SF::ButtonColor::Orange, Vector2(560.0f, 180.0f),
                                   Vector2(0.0f, -470.0f), "", 70.0f, nullptr);
    Picture(video->transform(), "Play", SF::Arrow(SF::Direction::Right), Vector2(100.0f, 100.0f),
            Vector2(-200.0f, 8.0f));
    Label(video->transform(), "Caption", "FREE", 80.0f, Vector2(360.0f, 120.0f), Vector2(40.0f, 8.0f));
    video->onClick.AddListener([self] {
        if (self) self->OnWatchVideoButton();
    });
    shop->watchVideoButton = video;
    eng::Button* close = eng::UIBuilder::CreateButton("InfoBackButton", p, SF::Button(SF::ButtonColor::Blue),
                                                      SF::Button(SF::ButtonColor::Blue, true), Vector2(150.0f, 150.0f));
    close->GetComponent<eng::RectTransform>()->SetAnchoredPosition(Vector2(-420.0f, 700.0f));
    Picture(close->transform(), "Arrow", SF::Arrow(SF::Direction::Left), Vector2(90.0f, 90.0f), Vector2(0.0f, 6.0f));
    close->onClick.AddListener([self] {
        if (self) self->InfoPageBackButton();
    });
    // Closed last, once the page's parts are built and wired.
    page->gameObject()->SetActive(false);
}

}  // namespace content
