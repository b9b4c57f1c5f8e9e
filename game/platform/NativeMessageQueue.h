#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"

namespace eng {
class Engine;
}

// The scene object that carries ExternalMessage; the plug-in addresses its answers to it.
inline constexpr const char* kNativeReceiverName = "NativeMessageReceiver";

struct NativeMessage {
    std::string target;  // scene object name
    std::string method;  // message name, e.g. "videoCallBack"
};

// Answers from native code arrive on whatever thread the plug-in uses; they wait here until the
// main thread takes them at the start of a frame. This is the game's only lock: nothing else is
// touched from another thread.
class NativeMessageQueue {
public:
    static void Push(std::string target, std::string method);
    static std::vector<NativeMessage> TakeAll();
    static void Clear();

private:
    static std::mutex& Mutex();
    static std::vector<NativeMessage>& Pending();
};

// Hands every queued message to the ExternalMessage component of the object it names, in the
// order they arrived. A message for an object that is not there is logged and dropped.
void DeliverNativeMessages(eng::Engine& engine);

// Delivers the queued messages at the start of each frame, then lets AdsManager give up on a
// rewarded video that never answered.
class NativeMessagePump : public eng::EngineSystem {
public:
    explicit NativeMessagePump(eng::Engine& engine) : engine_(engine) {}
    void BeginFrame() override;

private:
    eng::Engine& engine_;
};
