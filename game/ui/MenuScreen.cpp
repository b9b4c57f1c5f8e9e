/*
 * Opens and closes screens and keeps the history they share. The static functions find a screen by
 * name or pointer, close others where needed and then call the virtual instance Open or Close,
 * which handles sound, animation and the shared activeScreen and currentMenu. SetupMenuScreens has
 * to fill the list first, because name lookup and the static Open and Close act on listed screens
 * only.
 */
#include "game/ui/MenuScreen.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/progression/MissionScreen.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GuiControl.h"

// ---------------------------------------------------------------- one screen

void MenuScreen::Start() {
    if (autoOpen) Open(true, true);
}

void MenuScreen::FindComponents() {
    // A reference that is already set is kept; the search only fills gaps, so calling this again
    // from Open does no harm.
    if (!anim) anim = GetComponent<eng::Animator>();
    if (!canvasGroup) canvasGroup = GetComponent<eng::CanvasGroup>();
}

// The previous screen opens without recording history. Otherwise it would store this screen as its
// own previous one, and Back would bounce between the two.
void MenuScreen::Back() {
    Close(true);
    if (MenuScreen* previous = previousMenu.get()) previous->Open(true, false);
}

void MenuScreen::Open(bool useAnimation, bool setPreviousMenu) {
    if (open) return;
    gameObject()->SetActive(true);
    // A closing routine still under way sees this flag on its next step and leaves the object
    // switched on.
    open = true;
    activeScreen = this;
    // There is no keyboard focus to hand to defaultSelectable: the game is played by touch.
    if (openSound) Audio::PlayClip(openSound, 1.0f, false);
    FindComponents();
    if (eng::CanvasGroup* group = canvasGroup.get(); group && resetAlphaOnOpen) group->alpha = 0.0f;
    if (eng::Animator* a = anim.get(); useAnimation && a) a->SetTrigger("Open");
    if (autoOrder) {
        // The old head must be read before currentMenu is overwritten, or the screen would name
        // itself as its previous one.
        if (setPreviousMenu) previousMenu = currentMenu;
        currentMenu = this;
    }
}

void MenuScreen::Close(bool useAnimation) {
    // A screen that is not open, or is inactive in the hierarchy, is left untouched: no sound, no
    // change of flags.
    if (!open || !gameObject()->activeInHierarchy()) return;
    eng::StopRoutine(closing_);
    closing_ = {};
    open = false;
    // Cleared whichever screen closes. The static Open therefore closes the others before it opens
    // its target, which then ends up as activeScreen.
    activeScreen = nullptr;
    if (closeSound) Audio::PlayClip(closeSound, 1.0f, false);
    eng::Animator* a = anim.get();
    if (!useAnimation || !a) {
        gameObject()->SetActive(false);
        return;
    }
    a->SetTrigger("Close");
    closing_ = eng::StartRoutine(this, ClosingSequence());
}

// Unscaled time, so a screen closes while the game is paused.
eng::Routine MenuScreen::ClosingSequence() {
    float t = 0.0f;
    for (;;) {
        // The check comes before the wait, so a duration of zero switches the screen off on the
        // first step. With 0.24 seconds at 60 frames per second it takes about 15 frames. If the
        // screen was reopened meanwhile, `open` is true and the object stays on.
        if (t >= closeDuration || open) {
            gameObject()->SetActive(open);
            co_return;
        }
        t += eng::Time::unscaledDeltaTime();
        co_await eng::next_frame();
    }
}

void MenuScreen::SetCurrent() { activeScreen = this; }
void MenuScreen::SetCurrent(const std::string& menuName) { activeScreen = GetByName(menuName); }
void MenuScreen::SetCurrent(MenuScreen* targetMenu) { activeScreen = targetMenu; }

// ---------------------------------------------------------------- the scene's screens

bool MenuScreen::Listed(const MenuScreen* s) {
    // Null counts as not listed, so the result of a failed name lookup can be passed straight in.
    return s &&
           std::any_of(screens.begin(), screens.end(), [s](const eng::Ref<MenuScreen>& r) { return r.get() == s; });
}

void MenuScreen::SetupMenuScreens(eng::Transform* menuParent) {
    // Emptied before the null check, so a call without a parent leaves no screens registered.
    screens.clear();
    if (!menuParent) return;
    for (MenuScreen* s : menuParent->gameObject()->GetComponentsInChildren<MenuScreen>(true)) screens.emplace_back(s);
    for (auto& s : screens) s->gameObject()->SetActive(false);
}

// With duplicate names the first in the list wins; empty references are skipped.
MenuScreen* MenuScreen::GetByName(const std::string& targetName) {
    for (auto& s : screens)
        if (s && s->name() == targetName) return s.get();
    return nullptr;
}

bool MenuScreen::IsOpen(const std::string& targetMenuName) {
    MenuScreen* s = GetByName(targetMenuName);
    return s && s->open;
}

MenuScreen* MenuScreen::Open(MenuScreen* targetMenu, bool useAnimation) {
    if (!targetMenu || targetMenu == currentMenu.get()) return nullptr;
    // The flag of the screen being opened decides, and it closes every other open screen in the
    // list, not just the previous one.
    if (targetMenu->closePreviousMenu) {
        std::vector<eng::Ref<MenuScreen>> list = screens;  // closing may run game code
        for (auto& s : list)
            if (s && s.get() != targetMenu && s->open) s->Close(true);
    }
    // The target is returned even if it is not listed, so a non-null result does not prove that it
    // opened.
    if (Listed(targetMenu)) targetMenu->Open(useAnimation, true);
    return targetMenu;
}

MenuScreen* MenuScreen::Open(const std::string& targetMenuName, bool useAnimation) {
    MenuScreen* s = GetByName(targetMenuName);
    if (!s) {
        eng::Log::Error("Can't find menu screen " + targetMenuName);
        return nullptr;
    }
    return Open(s, useAnimation);
}

// The history is adjusted first, even when the target turns out to be null or unlisted.
void MenuScreen::Close(MenuScreen* targetMenu, bool whipeCurrentMenu, bool useAnimation) {
    TestWhipeCurrentMenu(whipeCurrentMenu);
    if (Listed(targetMenu)) targetMenu->Close(useAnimation);
}

void MenuScreen::Close(const std::string& targetMenuName, bool whipeCurrentMenu, bool useAnimation) {
    Close(GetByName(targetMenuName), whipeCurrentMenu, useAnimation);
}

void MenuScreen::CloseAll(bool whipeCurrentMenu, bool useAnimation) {
    TestWhipeCurrentMenu(whipeCurrentMenu);
    std::vector<eng::Ref<MenuScreen>> list = screens;
    for (auto& s : list)
        if (s) s->Close(useAnimation);
}

void MenuScreen::TestWhipeCurrentMenu(bool whipeCurrentMenu) {
    // A head that has a previous screen is dropped in either case; the flag matters only for one
    // without. After main menu then shop, closing the shop clears currentMenu, whereas a main menu
    // with no previous screen stays the head unless the flag is set.
    if (MenuScreen* c = currentMenu.get(); c && c->previousMenu) currentMenu = nullptr;
    if (whipeCurrentMenu) currentMenu = nullptr;
}

void MenuScreen::OpenPrevious() {
    // Back is virtual, so a screen with its own way back, such as OptionsMenu, uses that.
    if (MenuScreen* c = currentMenu.get()) c->Back();
}

// ---------------------------------------------------------------- main menu

void MainMenu::Open(bool useAnimation, bool setPreviousMenu) {
    MenuScreen::Open(useAnimation, setPreviousMenu);
    // Runs even if the menu was already open and the base call did nothing.
    if (GuiControl* ui = The::gameUI.get()) ui->UnhideProgressBar();
}

void MainMenu::OpenMissionButton() {
    GuiControl* ui = The::gameUI.get();
    if (ui) ui->ClickFeedback();
    // Not wiping the history lets a main menu without a previous screen remain the head, ready to
    // be recorded as the place Back returns to.
    MenuScreen::Close(this, false, false);
    MissionScreen* missions = ui ? ui->missionScreen.get() : nullptr;
    if (missions) missions->needsBack = true;
    MenuScreen::Open(missions, true);
    // Started on the GuiControl, because this menu has just been switched off.
    if (ui) eng::StartRoutine(ui, ui->TempDisableInteractivity(0.25f));
}

void MainMenu::OpenShopButton() {
    GuiControl* ui = The::gameUI.get();
    if (ui) ui->ClickFeedback();
    ShopMenu* shop = ui ? ui->shopMenu.get() : nullptr;
    MenuScreen::Open(shop, true);
    if (shop) shop->CloseInfoPage();
    if (ui) eng::StartRoutine(ui, ui->TempDisableInteractivity(0.25f));
}

// ---------------------------------------------------------------- button

void GameButton::Awake() { button = GetComponent<eng::Button>(); }

void GameButton::Click() {
    if (GuiControl* ui = The::gameUI.get()) ui->ClickFeedback();
}
