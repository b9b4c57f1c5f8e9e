#pragma once
#include "engine/core/Component.h"

// Asks whether social apps are installed; none is ever reported.
class MobileUtility : public eng::Component {
    ENG_COMPONENT(MobileUtility)
public:
    bool CheckFacebook() const { return false; }
    bool CheckInstagram() const { return false; }
    bool CheckTwitter() const { return false; }
};
