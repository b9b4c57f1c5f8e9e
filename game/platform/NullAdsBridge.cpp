/*
 * Queues the callback message of each ad at once, so answers take the normal native route.
 */
#include "game/platform/NullAdsBridge.h"

#include "game/platform/NativeMessageQueue.h"

void NullAdsBridge::ShowAdInt() { NativeMessageQueue::Push(kNativeReceiverName, "interstitialAdCallBack"); }

void NullAdsBridge::ShowAdVideo() { NativeMessageQueue::Push(kNativeReceiverName, "videoCallBack"); }
