/*
 * Adds the sound switch and the sensitivity slider to the ordinary screen behaviour. Opening sets
 * both controls from the current values, and both ways back end at the main menu.
 */
#include "game/ui/OptionsMenu.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Selectable.h"
#include "game/core/The.h"
#include "game/nubo/Prefs.h"
#include "game/presentation/Audio.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"

void OptionsMenu::Awake() {
    // This override replaces the base Awake, so the component search has to be repeated here.
    FindComponents();
    if (autoOpen) Open(true, true);
    The::optionsMenu = this;
}

void OptionsMenu::Open(bool useAnimation, bool setPreviousMenu) {
    MenuScreen::Open(useAnimation, setPreviousMenu);
    ToggleAnimator(soundToggleAnimator.get(), Audio::enabled, false);
    if (GuiControl* ui = The::gameUI.get()) ui->HideProgressBar();
    // A stored sensitivity of 0 puts the slider at 3300; other values are shown as they are.
    if (eng::Slider* slider = sensitivitySlider.get())
        slider->SetValue(Var::controlSensitivity == 0.0f ? kDefaultSensitivity : Var::controlSensitivity);
}

void OptionsMenu::Close(bool useAnimation) {
    MenuScreen::Close(useAnimation);
    Var::SaveData();
}

namespace {
void OpenMainMenu() {
    GuiControl* ui = The::gameUI.get();
    if (MainMenu* menu = ui ? ui->mainScreen.get() : nullptr) menu->Open(true, true);
}
}  // namespace

void OptionsMenu::Back() {
    MenuScreen::Back();
    // If the base call has already reopened the main menu, this only brings the progress bar back.
    OpenMainMenu();
}

void OptionsMenu::BackButton() {
    if (GuiControl* ui = The::gameUI.get()) ui->ClickFeedback();
    Close(true);
    OpenMainMenu();
}

void OptionsMenu::SoundButton() {
    Audio::SetEnabled(!Audio::enabled);
    Prefs::SaveGameSettings();
    if (GuiControl* ui = The::gameUI.get()) ui->ClickFeedback();
    ToggleAnimator(soundToggleAnimator.get(), Audio::enabled, true);
}

void OptionsMenu::SetSensitivity(float sensitivity) { Var::controlSensitivity = sensitivity; }

void OptionsMenu::ToggleAnimator(eng::Animator* anim, bool t, bool trigger) {
    if (!anim) return;
    if (trigger) {
        // Clearing the opposite trigger keeps a quick double press from leaving a stale one that
        // would swing the switch back.
        anim->ResetTrigger(t ? "Off" : "On");
        anim->SetTrigger(t ? "On" : "Off");
    } else {
        anim->Play(t ? "On" : "Off", 0, 1.0f);
    }
}
