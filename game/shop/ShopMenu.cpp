/*
 * Runs the boat shop: a grid of cards cloned from a template, one per skin GameLogic lists, and an
 * info page for one chosen boat. Clicking an unowned boat's card stores the boat and card in the
 * menu and opens the page, whose refresh needs both. Each use button works out Buy or Play from
 * the ledger, the worn skin and the tried boat, and its click ends in GameLogic, the info page or
 * a fading notice. The grid is built at the first Refresh that finds a GameLogic and is reused
 * afterwards.
 */
#include "game/shop/ShopMenu.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/platform/AdsManager.h"
#include "game/presentation/Audio.h"
#include "game/progression/Ledger.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/GuiControl.h"

namespace {

// Compares object names, not pointers, so two separate skin objects with the same name count as
// the same boat.
bool worn(const ShipSkin* skin) {
    PlayerControl* player = The::player.get();
    return skin && player && player->currentSkin && player->currentSkin->name() == skin->name();
}

void playShopClick() {
    if (ResourceManager* res = The::resources.get()) Audio::PlayClip(res->sounds.shopClick, 1.0f, false);
}

ShopMenu* shop() { return The::shopMenu.get(); }

// Puts `click` on the object's button once. A copy of a card carries its template's listener
// (which would act on the template): that one is taken off first.
template <class T>
void listenOnce(T* owner, int& listenerId, void (T::*click)()) {
    eng::Button* b = owner->template GetComponent<eng::Button>();
    if (!b) return;
    if (listenerId) b->onClick.RemoveListener(listenerId);
    // The listener goes through a reference looked up at click time, and does nothing if the owner
    // is gone.
    eng::Ref<T> self(owner);
    listenerId = b->onClick.AddListener([self, click] {
        if (T* o = self.get()) (o->*click)();
    });
}

}  // namespace

// ------------------------------------------------------------------ UseSkinButton

void UseSkinButton::Awake() {
    button_ = GetComponent<eng::Button>();
    listenOnce<UseSkinButton>(this, clickListener_, &UseSkinButton::Click);
}

void UseSkinButton::Update() {
    // The price label is rewritten every frame, so it follows the skin's price and Var::suffixSize
    // without a Refresh.
    if (skin) GetBtnText();
}

std::string UseSkinButton::GetBtnText() {
    std::string text = skin
                           ? Nubo::Math::Math::GetNumberWithSuffix(static_cast<double>(skin->price), 1, false,
                                                                   Var::suffixSize, false, Nubo::Math::RoundingType::Up)
                           : std::string();
    if (priceText) priceText->text = text;
    return text;
}

// Buy needs a skin that is not owned, not worn and not being tried; everything else, a missing
// skin included, gives Play.
void UseSkinButton::Refresh() {
    ShipSkin* s = skin.get();
    const bool tried = s && !Var::tempSelectedShip.empty() && Var::tempSelectedShip == s->name();
    SetType(s && !Ledger::Owns(s->name()) && !worn(s) && !tried ? UseSkinButtonType::Buy : UseSkinButtonType::Play);
}

void UseSkinButton::SetType(UseSkinButtonType targetState) {
    type = targetState;
    // Both contents go off before one goes on, so a change of type cannot leave the two showing
    // together.
    if (buyButtonContent) buyButtonContent->SetActive(false);
    if (playButtonContent) playButtonContent->SetActive(false);
    ResourceManager* res = The::resources.get();
    // The lookup covers a call made before Awake has filled button_.
    eng::Button* b = button_ ? button_.get() : GetComponent<eng::Button>();
    eng::Image* face = b ? b->GetComponent<eng::Image>() : nullptr;
    if (type == UseSkinButtonType::Buy) {
        if (buyButtonContent) buyButtonContent->SetActive(true);
        const bool affordable = skin && Ledger::CanAfford(skin->price);
        if (face && res) face->sprite = affordable ? res->sprites.buttonGreen : res->sprites.buttonBlue;
    } else {
        if (playButtonContent) playButtonContent->SetActive(true);
        if (face && res) face->sprite = res->sprites.buttonGreen;
    }
    if (b) {
        if (res) b->spriteState.pressedSprite = res->sprites.buttonGreenPressed;
        // Stays clickable even when the boat is too dear, because that click is what shows the
        // not-enough notice.
        b->interactable = true;
    }
}

// Waits in real time, so a changed time scale does not stretch the half second Click asks for. The
// button is tested again after the wait, as it may have gone meanwhile.
eng::Routine UseSkinButton::ReenableAfter(float seconds) {
    if (button_) button_->interactable = false;
    co_await eng::wait_real_seconds(seconds);
    if (button_) button_->interactable = true;
}

void UseSkinButton::Click() {
    playShopClick();
    eng::StartRoutine(this, ReenableAfter(0.5f));
    GameLogic* logic = The::gameLogic.get();
    ShipSkin* s = skin.get();
    if (!logic || !s) return;
    if (type == UseSkinButtonType::Buy) {
        // A video boat is not paid for: its card's button leads to the page with the video.
        if (s->IsUnlockFromVideo) {
            if (ShopSmallCard* card = UiSkin ? UiSkin->GetComponent<ShopSmallCard>() : nullptr) card->OpenInfoScreen();
            return;
        }
        // Affordability is asked again at the click, since the balance may have changed after the
        // last Refresh coloured the button.
        if (Ledger::CanAfford(s->price)) {
            if (UIShipSkin* card = UiSkin.get()) card->Unlock();
            logic->BuySkin(s, true);
        } else if (eng::Text* notice = _notEnoughText.get()) {
            notice->gameObject()->SetActive(true);
            notice->color.a = 1.0f;
            eng::Ref<eng::Text> label(notice);
            // Stops a fade still running from an earlier click; otherwise two tweens would write
            // the same alpha. The new one starts from full opacity and takes 1.5 seconds.
            eng::Tween::Cancel(notice->gameObject());
            eng::Tween::Value(notice->gameObject(), 1.0f, 0.0f, 1.5f)
                .SetIgnoreTimeScale(true)
                .SetOnUpdate([label](float a) {
                    if (label) label->color.a = a;
                });
        }
        return;
    }
    logic->SelectBoatToPlay(s);
}

// ------------------------------------------------------------------ ShopSmallCard

void ShopSmallCard::Awake() {
    UIShipSkin::Awake();
    listenOnce<ShopSmallCard>(this, clickListener_, &ShopSmallCard::Click);
}

void ShopSmallCard::Setup(ShipSkin* newSkin) {
    UIShipSkin::Setup(newSkin);
    // The button needs the skin for price and state, and the card for Unlock and for opening the
    // info page.
    if (useButton) {
        useButton->UiSkin = this;
        useButton->skin = newSkin;
    }
}

void ShopSmallCard::Refresh() {
    UIShipSkin::Refresh();
    if (selectedBackground) selectedBackground->SetActive(worn(skin.get()));
    if (useButton && skin) useButton->Refresh();  // the grid shows a price or "PLAY" from the start
}

// An unowned boat leads to the info page; an owned one only raises or lowers its card in the grid.
void ShopSmallCard::Click() {
    ShipSkin* s = skin.get();
    if (!s) return;
    if (!Ledger::Owns(s->name())) {
        OpenInfoScreen();
        return;
    }
    ToggleHighlight(!highlighted);
    playShopClick();
}

void ShopSmallCard::OpenInfoScreen() {
    ShopMenu* menu = shop();
    if (!menu) return;
    menu->DehighlightAllCards();
    // Boat and card must be set before OpenInfoPage, which fills the page from them.
    menu->currentSkin = skin;
    menu->currentUISkin = this;
    menu->OpenInfoPage();
    ToggleHighlight(false);
}

void ShopSmallCard::SetSorting(int card, int front) {
    if (canvas) canvas->sortingOrder = card;
    if (frontLayerCanvas) frontLayerCanvas->sortingOrder = front;
}

// The opening card starts at 7 and 8, above a closing one still at 5 and 6. After 0.2 seconds the
// closing card drops to 4 and 5 and this one settles at 5 and 6.
eng::Routine ShopSmallCard::Highlight() {
    SetSorting(7, 8);
    co_await eng::wait_real_seconds(0.2f);
    SetSorting(5, 6);
}

eng::Routine ShopSmallCard::Dehighlight() {
    co_await eng::wait_real_seconds(0.2f);
    SetSorting(4, 5);
    // Only the depth is put back; x and y stay as they are.
    eng::Vector3 p = transform()->localPosition();
    transform()->SetLocalPosition({p.x, p.y, 0.0f});
}

void ShopSmallCard::ToggleHighlight(bool toggle) {
    // A routine left waiting would apply its sorting order after the new state had been set.
    eng::StopRoutine(highlight_);
    highlight_ = {};
    if (toggle) {
        // Lowers the other cards first, so that one card at a time is raised.
        if (ShopMenu* menu = shop()) menu->DehighlightAllCards();
        if (!highlighted) {
            if (anim) anim->SetTrigger("Open");
            highlight_ = eng::StartRoutine(this, Highlight());
        }
        highlighted = true;
        eng::Vector3 p = transform()->localPosition();
        transform()->SetLocalPosition({p.x, p.y, -300.0f});
        if (useButton) useButton->Refresh();
    } else if (highlighted) {
        if (anim) anim->SetTrigger("Close");
        highlight_ = eng::StartRoutine(this, Dehighlight());
        highlighted = false;
    }
}

// Puts the card back as the grid laid it out: pivot at the top left, full size, opaque and
// clickable. origPosition must have been recorded before, which ShopMenu::Refresh does right after
// creating the card.
void ShopSmallCard::ResetTransform() {
    if (auto* rt = GetComponent<eng::RectTransform>()) rt->SetPivot(eng::Vector2(0.0f, 1.0f));
    transform()->SetLocalScale(eng::Vector3(1.0f));
    transform()->SetLocalPosition(origPosition);
    if (canvasGroup) {
        canvasGroup->alpha = 1.0f;
        canvasGroup->interactable = true;
    }
}

// ------------------------------------------------------------------ ShopMenu

void ShopMenu::Awake() {
    The::shopMenu = this;
    MenuScreen::Awake();
    // The template serves only for cloning and stays hidden; CreateShopItem switches each copy on.
    if (smallCardTemplate) smallCardTemplate->gameObject()->SetActive(false);
    CloseInfoPage();
}

// Drops the chosen boat too, so the shop comes back on its grid and not on an old page.
void ShopMenu::OnDisable() { CloseInfoPage(); }

void ShopMenu::Open(bool useAnimation, bool setPreviousMenu) {
    MenuScreen::Open(useAnimation, setPreviousMenu);
    DehighlightAllCards();
    hasNewShips = false;
    // The owned boats are read before Refresh, because the cards choose between price and play
    // from them.
    Var::LoadShopData();
    Refresh();
    if (GuiControl* gui = The::gameUI.get()) {
        gui->HideProgressBar();  // it would stand over the title
        gui->UnhideCurrency();
    }
}

void ShopMenu::Close(bool useAnimation) {
    MenuScreen::Close(useAnimation);
    Var::SaveShopData();
}

void ShopMenu::Refresh() {
    GameLogic* logic = The::gameLogic.get();
    // Without a GameLogic there are no skins to list, so the flag stays false and a later Refresh
    // builds the grid.
    if (!skinsHaveGenerated_ && logic) {
        ClearSkins();
        eng::Transform* holder = skinHolderRect ? skinHolderRect->transform() : transform();
        auto* group = GetComponent<eng::CanvasGroup>();
        for (auto& s : logic->shipSkins) {
            if (!s) continue;
            ShopSmallCard* card = CreateShopItem(holder, s.get(), group);
            if (!card) continue;
            // Has to be recorded before the loop below, where ResetTransform moves the card to
            // this position.
            card->origPosition = card->transform()->localPosition();
            generatedCards_.push_back(card);
        }
        if (skinHolderRect) {
            eng::Vector2 size = skinHolderRect->sizeDelta();
            // Fixes the height at 650 and keeps the width.
            skinHolderRect->SetSizeDelta({size.x, 650.0f});
        }
        skinsHaveGenerated_ = true;
    }
    RefreshSkinInfoScreen();
    for (auto& card : generatedCards_)
        if (card) {
            card->Refresh();
            card->ResetTransform();
        }
}

void ShopMenu::RefreshSkinInfoScreen() {
    if (!currentSkin || !currentUISkin) return;
    // Starts from the plain layout, since the boat shown before may have swapped the use button
    // for the video button.
    if (useButton) useButton->gameObject()->SetActive(true);
    if (watchVideoButton) watchVideoButton->gameObject()->SetActive(false);
    if (!useButton) return;
    useButton->skin = currentSkin;
    useButton->UiSkin = currentUISkin.get();
    // The big card copies the grid card's state, so page and grid agree.
    if (bigSkinCard) bigSkinCard->SetState(currentUISkin->state);
    useButton->Refresh();
    // A video boat already owned, worn or being tried keeps its play button; only one still to be
    // unlocked gets the video button.
    if (useButton->type == UseSkinButtonType::Play) return;
    if (currentSkin->IsUnlockFromVideo && watchVideoButton) {
        watchVideoButton->gameObject()->SetActive(true);
        useButton->gameObject()->SetActive(false);
        watchVideoButton->interactable = true;
    }
}

void ShopMenu::OpenInfoPage() {
    if (infoPage) infoPage->SetActive(true);
    if (useButton) {
        // Undoes the lock a recent click may have left on the button.
        if (eng::Button* b = useButton->GetComponent<eng::Button>()) b->interactable = true;
    }
    if (currentSkin && bigSkinCard) {
        bigSkinCard->Setup(currentSkin.get());
        bigSkinCard->parentCanvas = GetComponent<eng::CanvasGroup>();
    }
    RefreshSkinInfoScreen();
}

void ShopMenu::CloseInfoPage() {
    if (infoPage) infoPage->SetActive(false);
    // With both cleared, RefreshSkinInfoScreen does nothing, and a video that ends later finds no
    // card here to unlock.
    currentUISkin = nullptr;
    currentSkin = nullptr;
}

void ShopMenu::BackButton() {
    GuiControl* gui = The::gameUI.get();
    if (gui) gui->ClickFeedback();
    // The first press closes an open info page and stays in the shop; the next one goes to the
    // main screen.
    if (infoPage && infoPage->activeSelf()) {
        CloseInfoPage();
        return;
    }
    if (!gui) return;
    gui->Refresh();
    MenuScreen::Open(gui->mainScreen.get(), true);
    gui->EnableInteractivity();
}

void ShopMenu::InfoPageBackButton() {
    if (GuiControl* gui = The::gameUI.get()) gui->ClickFeedback();
    CloseInfoPage();
}

// Updates what the cards show but leaves their position and scale alone, unlike Refresh.
void ShopMenu::RefreshAllCards() {
    for (auto& card : generatedCards_)
        if (card) card->Refresh();
}

void ShopMenu::DehighlightAllCards() {
    for (auto& card : generatedCards_)
        if (card) card->ToggleHighlight(false);
}

// Leaves skinsHaveGenerated_ as it is: with the flag already true, Refresh would not fill the
// emptied grid again.
void ShopMenu::ClearSkins() {
    for (auto& card : generatedCards_)
        if (card) eng::Destroy(card->gameObject());
    generatedCards_.clear();
}

// Returns null without a template or a ship, and the caller skips that boat.
ShopSmallCard* ShopMenu::CreateShopItem(eng::Transform* parent, ShipSkin* ship, eng::CanvasGroup* CGroup) {
    if (!smallCardTemplate || !ship) return nullptr;
    ShopSmallCard* card = eng::Instantiate(smallCardTemplate.get(), parent, false);
    if (!card) return nullptr;
    eng::Transform* t = card->transform();
    t->SetLocalPosition(eng::Vector3(0.0f));
    t->SetLocalRotation(eng::IdentityQuat());
    t->SetLocalScale(eng::Vector3(1.0f));
    card->gameObject()->SetActive(true);
    if (CGroup) card->parentCanvas = CGroup;
    card->gameObject()->name = ship->name();
    card->Setup(ship);
    return card;
}

void ShopMenu::OnWatchVideoButton() {
    if (!AdsManager::Instance().IsReadyRewardedVideo() || !currentSkin) return;
    eng::Ref<ShopMenu> self(this);
    // The boat is the one on the page when the video was asked for: the answer may come after
    // the page or the shop has closed, or another scene has loaded, and the boat is earned all the same.
    const std::string boat = currentSkin->name();
    AdsManager::Instance().RequestRewardedVideo([self, boat](bool success) {
        if (!success) return;
        GameLogic* logic = The::gameLogic.get();
        // Looked up again by name, because the skin object from the time of the request may no
        // longer exist.
        ShipSkin* skin = logic ? logic->GetSkinByName(boat) : nullptr;
        if (!skin) {
            // With no GameLogic, or one that does not know the boat, the reward goes straight into
            // the ledger.
            Ledger::AddBoat(boat);
            return;
        }
        ShopMenu* menu = self.get();
        if (menu && menu->open) {
            if (GuiControl* gui = The::gameUI.get()) gui->ClickFeedback();
            // Unlocks the card only if the page still shows the boat the video was for; the player
            // may have moved on to another.
            if (menu->currentSkin.get() == skin && menu->currentUISkin) menu->currentUISkin->Unlock();
        }
        // Runs whether or not the shop is still open. The paid route in UseSkinButton::Click
        // passes true here.
        logic->BuySkin(skin, false);
    });
}

// The skin passed in goes to GameLogic, but the card unlocked is the one on the info page, so the
// two should be the same boat.
void ShopMenu::BuySkinAfterSocial(ShipSkin* skin) {
    if (GameLogic* logic = The::gameLogic.get()) logic->UnlockSkin(skin);
    if (currentUISkin) currentUISkin->Unlock();
    RefreshSkinInfoScreen();
}

// Touches only the card of the open page and gives the player no boat; with no page open it does
// nothing.
void ShopMenu::ShowUnlockEffect() {
    if (currentUISkin) currentUISkin->Unlock();
}
