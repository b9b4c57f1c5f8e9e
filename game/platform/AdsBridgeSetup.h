#pragma once

namespace eng {
class Engine;
}

enum class AdsBridgeKind {
    Jni,      // the phone's plug-in
    Desktop,  // placeholder cards and an in-game exit dialog
    Null,     // headless: answers at once, shows nothing
};

// On a phone always the plug-in; on a desktop the stand-in when there is a window.
AdsBridgeKind ChooseAdsBridgeKind(bool windowed);

// Gives AdsManager its bridge and the engine the pump that delivers the plug-in's answers at the
// start of every frame. Once per engine, at start.
void InstallAdsBridge(eng::Engine& engine, AdsBridgeKind kind);
