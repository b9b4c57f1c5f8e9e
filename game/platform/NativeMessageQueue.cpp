/*
 * Takes messages that native code pushes and hands them to scene objects on the main thread. The
 * pump empties the queue in one go, finds each target by name and calls its ExternalMessage.
 */
#include "game/platform/NativeMessageQueue.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/platform/AdsManager.h"
#include "game/platform/ExternalMessage.h"

// A function-local static is built on first use, so a call during static start-up still finds a
// ready mutex.
std::mutex& NativeMessageQueue::Mutex() {
    static std::mutex m;
    return m;
}

std::vector<NativeMessage>& NativeMessageQueue::Pending() {
    static std::vector<NativeMessage> pending;
    return pending;
}

void NativeMessageQueue::Push(std::string target, std::string method) {
    std::lock_guard<std::mutex> lock(Mutex());
    Pending().push_back({std::move(target), std::move(method)});
}

std::vector<NativeMessage> NativeMessageQueue::TakeAll() {
    std::vector<NativeMessage> out;
    std::lock_guard<std::mutex> lock(Mutex());
    // The swap empties the queue while the lock is held, and the receivers run after its release.
    // A receiver may therefore Push without a deadlock; its message waits for the next delivery.
    out.swap(Pending());
    return out;
}

void NativeMessageQueue::Clear() { TakeAll(); }

void DeliverNativeMessages(eng::Engine& engine) {
    for (const NativeMessage& m : NativeMessageQueue::TakeAll()) {
        eng::GameObject* go = engine.Find(m.target);
        ExternalMessage* receiver = go ? go->GetComponent<ExternalMessage>() : nullptr;
        if (!receiver) {
            eng::Log::Error("Native message \"" + m.method + "\" for missing object \"" + m.target + "\" dropped");
            continue;
        }
        receiver->ReceiveMessage(m.method);
    }
}

void NativeMessagePump::BeginFrame() {
    DeliverNativeMessages(engine_);
    // Comes after delivery, so an answer already queued reaches its receiver before the timeout is
    // judged.
    AdsManager::Instance().CheckRewardedTimeout();
}
