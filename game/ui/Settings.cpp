/*
 * Flips the shared sound setting, stores it at once and shows whichever button matches it.
 */
#include "game/ui/Settings.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "game/core/The.h"
#include "game/nubo/Prefs.h"
#include "game/presentation/Audio.h"
#include "game/ui/GuiControl.h"

void Settings::SoundButton() {
    Audio::SetEnabled(!Audio::enabled);
    Prefs::SaveGameSettings();
    if (GuiControl* ui = The::gameUI.get()) ui->ClickFeedback();
    // Must follow SetEnabled, because the buttons are chosen by reading Audio::enabled back.
    ShowButtons();
}

void Settings::ShowButtons() {
    if (eng::Button* on = soundButtonOn.get()) on->gameObject()->SetActive(Audio::enabled);
    if (eng::Button* off = soundButtonOff.get()) off->gameObject()->SetActive(!Audio::enabled);
}
