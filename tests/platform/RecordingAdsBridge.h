/*
 * Replaces the ad bridge in tests by appending the name of each call to one list, in order, and
 * answering readiness from two flags.
 */
#pragma once
#include <string>
#include <vector>

#include "game/platform/AdsBridge.h"

// Records the calls the game makes, with readiness set by the test.
struct RecordingBridge : AdsBridge {
    bool videoReady = true;
    bool interReady = true;
    std::vector<std::string> calls;

    const char* Name() const override { return "recording"; }
    // The comma records the call first and then returns the flag.
    bool IsAdVideoEnable() override { return calls.push_back("IsAdVideoEnable"), videoReady; }
    bool IsAdInterEnable() override { return calls.push_back("IsAdInterEnable"), interReady; }
    void ShowAdInt() override { calls.push_back("ShowAdInt"); }
    void ShowAdVideo() override { calls.push_back("ShowAdVideo"); }
    void ShowRate() override { calls.push_back("ShowRate"); }
    // Recorded with a small s, so expected lists must spell it that way.
    void ShowExitPopUp() override { calls.push_back("showExitPopUp"); }
};
