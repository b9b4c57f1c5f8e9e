#pragma once
#include "game/platform/AdsBridge.h"

// Headless runs: every ad is ready and answers as soon as it is shown, so the answer is
// delivered at the start of the next frame: the rewarded video always pays, the interstitial
// closes. The dialogs do nothing.
class NullAdsBridge : public AdsBridge {
public:
    const char* Name() const override { return "null"; }
    bool IsAdVideoEnable() override { return true; }
    bool IsAdInterEnable() override { return true; }
    void ShowAdInt() override;
    void ShowAdVideo() override;
    void ShowRate() override {}
    void ShowExitPopUp() override {}
};
