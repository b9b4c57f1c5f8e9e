#pragma once

// The six calls the game makes into the phone's ads plug-in, named after the plug-in's own
// static methods. One implementation is chosen at start (see AdsBridgeSetup.h): the plug-in
// over JNI, a desktop stand-in, or a null one for headless runs. None of them may block: the
// answers come back later as named messages through NativeMessageQueue.
class AdsBridge {
public:
    virtual ~AdsBridge() = default;
    virtual const char* Name() const = 0;

    virtual bool IsAdVideoEnable() = 0;  // a rewarded video is loaded and can be shown
    virtual bool IsAdInterEnable() = 0;  // an interstitial is loaded and can be shown
    virtual void ShowAdInt() = 0;
    virtual void ShowAdVideo() = 0;
    virtual void ShowRate() = 0;
    virtual void ShowExitPopUp() = 0;
};
