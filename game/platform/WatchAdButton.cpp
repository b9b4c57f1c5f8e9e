/*
 * Hides the icon first, then shows the text if it is set or else turns the icon back on.
 */
#include "game/platform/WatchAdButton.h"

#include "engine/core/GameObject.h"

void WatchAdButton::Start() {
    if (eng::RectTransform* icon = watchAdIcon.get()) icon->gameObject()->SetActive(false);
    if (eng::RectTransform* text = watchAdWithText.get()) text->gameObject()->SetActive(true);
    else if (eng::RectTransform* icon = watchAdIcon.get()) icon->gameObject()->SetActive(true);
}
