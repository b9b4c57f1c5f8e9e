#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/platform/AdsBridge.h"

// A desktop has no ad network: the interstitial and the rewarded video are a full-screen card
// of our own, plainly marked as a placeholder, that answers the way the plug-in would. The exit
// pop-up is an in-game "Quit?" dialog.
class DesktopAdsBridge : public AdsBridge {
public:
    const char* Name() const override { return "desktop stand-in"; }
    bool IsAdVideoEnable() override { return true; }
    bool IsAdInterEnable() override { return true; }
    void ShowAdInt() override;
    void ShowAdVideo() override;
    void ShowRate() override;
    void ShowExitPopUp() override;
};

// The placeholder card. It closes by itself after kShowSeconds of real time, or on a tap. A
// video pays only when it ran its full time; an interstitial answers "closed" either way. A card
// that goes away unanswered (scene reload) answers as if tapped away.
class AdPlaceholderCard : public eng::Component {
    ENG_COMPONENT(AdPlaceholderCard)
public:
    static constexpr float kShowSeconds = 2.0f;
    enum class Kind { Interstitial, RewardedVideo };

    static AdPlaceholderCard* Open(Kind kind);

    Kind kind = Kind::Interstitial;
    eng::Ref<eng::Text> countdown;

    void Update() override;
    void OnDestroy() override;
    void Close();
    // Takes the card away without an answer (another card replaces it).
    void Withdraw();
    bool answered() const { return answered_; }

private:
    void Answer(bool ranFullTime);
    float Elapsed() const;
    std::string CountdownText() const;

    double openedAt_ = 0.0;
    bool answered_ = false;
};

// "Quit?" with Yes (ends the application) and No (closes the dialog).
class QuitDialog : public eng::Component {
    ENG_COMPONENT(QuitDialog)
public:
    static QuitDialog* Open();
    void Yes();
    void No();
};
