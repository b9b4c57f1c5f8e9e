#pragma once
#include <string>

#include "engine/core/Component.h"

// Receives the plug-in's answers by name and forwards them to AdsManager. The object that
// carries it is named kNativeReceiverName, since that is where the plug-in sends them.
class ExternalMessage : public eng::Component {
    ENG_COMPONENT(ExternalMessage)
public:
    void Awake() override;

    // Calls the message method of that name; an unknown name is logged and ignored.
    void ReceiveMessage(const std::string& method);

    void videoCallBack();
    void videoCallBackFail();
    void interstitialAdCallBack();
    void interstitialAdBackFail();
};
