#include "game/ui/Tutorial.h"

#include "game/boats/PlayerControl.h"
#include "game/core/The.h"

void Tutorial::Awake() {
    The::tutorial = this;
    jumpsFailed = 3;
}

float Tutorial::GetResetPoint() const {
    PlayerControl* p = The::player.get();
    return GetResetPoint(p ? p->transform()->position().z : 0.0f);
}
