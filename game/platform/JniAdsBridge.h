#pragma once
#include <memory>

#include "game/platform/AdsBridge.h"

struct JavaVM_;

// The phone's ads plug-in: static methods of the Java class "com.nubo.nativebridge.AdManager".
// Its answers come back through the class's `static native void sendMessage(String object,
// String method)`, which is bound here and only queues them (it runs on the plug-in's thread).
// A missing class or method is logged once when the bridge is made; after that its calls answer
// "not ready" or do nothing.
class JniAdsBridge : public AdsBridge {
public:
    static constexpr const char* kClassName = "com/nubo/nativebridge/AdManager";

    // `vm` must outlive the bridge. Call from a thread attached to it (the main thread).
    explicit JniAdsBridge(JavaVM_* vm);
    ~JniAdsBridge() override;
#ifdef __ANDROID__
    // The application's Java VM, as SDL holds it.
    static std::unique_ptr<JniAdsBridge> FromSdl();
#endif

    const char* Name() const override { return "JNI"; }
    bool IsAdVideoEnable() override;
    bool IsAdInterEnable() override;
    void ShowAdInt() override;
    void ShowAdVideo() override;
    void ShowRate() override;
    void ShowExitPopUp() override;

    bool classFound() const;
    bool answersBound() const;

private:
    struct Java;
    std::unique_ptr<Java> java_;
};
