/*
 * Picks the kind of ads bridge for the platform and run mode, then hands the bridge to AdsManager
 * and gives the engine its message pump.
 */
#include "game/platform/AdsBridgeSetup.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/platform/AdsManager.h"
#include "game/platform/DesktopAdsBridge.h"
#include "game/platform/JniAdsBridge.h"
#include "game/platform/NativeMessageQueue.h"
#include "game/platform/NullAdsBridge.h"

AdsBridgeKind ChooseAdsBridgeKind(bool windowed) {
#ifdef __ANDROID__
    (void)windowed;
    return AdsBridgeKind::Jni;
#else
    return windowed ? AdsBridgeKind::Desktop : AdsBridgeKind::Null;
#endif
}

void InstallAdsBridge(eng::Engine& engine, AdsBridgeKind kind) {
    std::unique_ptr<AdsBridge> bridge;
    switch (kind) {
        case AdsBridgeKind::Jni:
#ifdef __ANDROID__
            // FromSdl returns a bridge even when no Java VM is found; its calls then do nothing.
            bridge = JniAdsBridge::FromSdl();
#else
            // A desktop process has no Java VM of its own to talk to.
            eng::Log::Error("No Java VM on this platform; ads use the null bridge");
#endif
            break;
        case AdsBridgeKind::Desktop: bridge = std::make_unique<DesktopAdsBridge>(); break;
        case AdsBridgeKind::Null: break;
    }
    // For Null, and for Jni off Android, the pointer is still empty here; SetBridge turns that
    // into a NullAdsBridge.
    AdsManager::Instance().SetBridge(std::move(bridge));
    // Keeps a repeated call from adding a second pump.
    if (!engine.GetSystem<NativeMessagePump>()) engine.AddSystem<NativeMessagePump>(engine);
}
