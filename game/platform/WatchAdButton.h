#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

// A watch-video button that comes in a text variant and an icon variant: it shows the text
// variant when it has one and the icon otherwise.
class WatchAdButton : public eng::Component {
    ENG_COMPONENT(WatchAdButton)
public:
    eng::Ref<eng::RectTransform> watchAdWithText;
    eng::Ref<eng::RectTransform> watchAdIcon;

    void Start() override;
};
