/*
 * Stands in for an ad network and an exit pop-up with two overlays built in code. Showing an ad
 * opens a card that counts down in Update and ends through Close, Withdraw or OnDestroy; answered_
 * makes sure that it sends at most one message. The message goes through NativeMessageQueue, so
 * AdsManager hears it the same way as an answer from a phone. The exit dialog sends no message:
 * its buttons act on the application or on the dialog itself.
 */
#include "game/platform/DesktopAdsBridge.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/UIBuilder.h"
#include "game/platform/NativeMessageQueue.h"

namespace {
using eng::Color;
using eng::Vector2;

// Above every screen of the game.
constexpr int kOverlaySortingOrder = 1000;

eng::FontPtr boldFont() { return eng::Fonts::Get(eng::Fonts::Face::LeagueSpartanBlack); }

eng::Text* label(eng::Transform* parent, const char* name, const std::string& text, float size, float y,
                 Color color = eng::color::white) {
    eng::Text* t = eng::UIBuilder::CreateText(name, parent, text, size, Vector2(1000.0f, size * 1.6f), color,
                                              eng::TextAnchor::MiddleCenter, boldFont());
    t->rectTransform()->SetAnchoredPosition(Vector2(0.0f, y));
    // Labels let presses through, so a tap on the card's text still reaches the button on the
    // backdrop.
    t->raycastTarget = false;
    return t;
}

// A canvas over everything with a full-screen backdrop that takes every press.
eng::Image* overlay(const char* name, Color backdrop) {
    eng::Canvas* canvas = eng::UIBuilder::CreateCanvas(name, kOverlaySortingOrder, nullptr, 0.5f);
    eng::Image* back = eng::UIBuilder::CreateImage("Backdrop", canvas->transform(), eng::SpriteFactory::White(),
                                                   Vector2(1080.0f, 1920.0f), backdrop);
    back->rectTransform()->Stretch();
    return back;
}

// The card opened last, kept so that the next Open can withdraw it. The reference may be empty, so
// callers test get().
eng::Ref<AdPlaceholderCard>& openCard() {
    static eng::Ref<AdPlaceholderCard> card;
    return card;
}
}  // namespace

// ---------------------------------------------------------------- the bridge

void DesktopAdsBridge::ShowAdInt() { AdPlaceholderCard::Open(AdPlaceholderCard::Kind::Interstitial); }

void DesktopAdsBridge::ShowAdVideo() { AdPlaceholderCard::Open(AdPlaceholderCard::Kind::RewardedVideo); }

void DesktopAdsBridge::ShowRate() { eng::Log::Info("Rate the game: there is no store page on a desktop"); }

void DesktopAdsBridge::ShowExitPopUp() { QuitDialog::Open(); }

// ---------------------------------------------------------------- the card

AdPlaceholderCard* AdPlaceholderCard::Open(Kind kind) {
    // The overlay can't be built without a running engine; the caller gets null and no answer is
    // queued.
    if (!eng::Engine::Current()) return nullptr;
    // Only one card is open at a time. The old one leaves silently, since its message carries no
    // request id and would be taken as the answer to the new ad.
    if (AdPlaceholderCard* old = openCard().get()) old->Withdraw();

    eng::Image* back = overlay("AdPlaceholder", Color(0.08f, 0.08f, 0.12f, 0.96f));
    eng::Transform* t = back->transform();
    eng::Image* frame = eng::UIBuilder::CreateImage("Frame", t, eng::SpriteFactory::Panel(), Vector2(960.0f, 900.0f),
                                                    Color(1.0f, 0.85f, 0.1f, 1.0f));
    frame->type = eng::Image::Type::Sliced;
    frame->raycastTarget = false;
    label(t, "Title", "AD PLACEHOLDER", 110.0f, 240.0f, Color(0.1f, 0.1f, 0.15f, 1.0f));
    label(t, "Kind", kind == Kind::RewardedVideo ? "REWARDED VIDEO" : "INTERSTITIAL", 72.0f, 60.0f,
          Color(0.1f, 0.1f, 0.15f, 1.0f));
    label(t, "Note", "No ad network on a desktop", 48.0f, -80.0f, Color(0.25f, 0.25f, 0.3f, 1.0f));

    // The button and the card sit on the full-screen backdrop, so a tap anywhere closes the card.
    auto* button = back->gameObject()->AddComponent<eng::Button>();
    button->targetGraphic = back;
    auto* card = back->gameObject()->AddComponent<AdPlaceholderCard>();
    card->kind = kind;
    card->openedAt_ = eng::Time::unscaledTime();
    // Comes after kind and openedAt_ are set, because CountdownText reads both.
    card->countdown = label(t, "Countdown", card->CountdownText(), 56.0f, -220.0f, Color(0.1f, 0.1f, 0.15f, 1.0f));
    eng::Ref<AdPlaceholderCard> self(card);
    // The listener holds a Ref instead of the raw pointer and checks it on each click, in case the
    // card has gone.
    button->onClick.AddListener([self] {
        if (AdPlaceholderCard* c = self.get()) c->Close();
    });
    openCard() = self;
    return card;
}

float AdPlaceholderCard::Elapsed() const { return static_cast<float>(eng::Time::unscaledTime() - openedAt_); }

std::string AdPlaceholderCard::CountdownText() const {
    // Rounds up, so the count shows 1 until time runs out: 0.5 s after opening, 1.5 s remain and
    // it reads 2; after 1.2 s, 0.8 s remain and it reads 1. The max keeps a late frame from
    // showing a negative number.
    int left = static_cast<int>(std::ceil(std::max(0.0f, kShowSeconds - Elapsed())));
    if (kind == Kind::RewardedVideo) return "Reward in " + std::to_string(left) + " s - tap to skip";
    return "Closes in " + std::to_string(left) + " s - tap to close";
}

void AdPlaceholderCard::Update() {
    // An answered card is already on its way out; nothing more is counted or sent.
    if (answered_) return;
    if (Elapsed() >= kShowSeconds) {
        Close();
        return;
    }
    if (eng::Text* t = countdown.get()) t->text = CountdownText();
}

void AdPlaceholderCard::Close() {
    if (answered_) return;
    // The elapsed time decides the reward, not the way the card was closed: a tap after 1.2 s
    // gives false, the call from Update at 2 s or later gives true.
    Answer(Elapsed() >= kShowSeconds);
    // The component sits on the backdrop, below the canvas, so the root is destroyed to take the
    // whole overlay away. Answer has already set answered_, which keeps OnDestroy quiet.
    eng::Destroy(transform()->root()->gameObject());
}

void AdPlaceholderCard::Withdraw() {
    // Must be set before the destruction, or OnDestroy would send a failure for the replaced card.
    answered_ = true;
    eng::Destroy(transform()->root()->gameObject());
}

void AdPlaceholderCard::OnDestroy() {
    // Reached unanswered only when something other than Close or Withdraw removed the card.
    // Nothing is sent once the application has stopped playing.
    if (!answered_ && eng::Application::isPlaying()) Answer(false);
}

void AdPlaceholderCard::Answer(bool ranFullTime) {
    answered_ = true;
    // These names must match the ones ExternalMessage::ReceiveMessage compares with; a misspelt
    // one would be logged as unknown and the waiting handler would hear nothing from this card.
    const char* message = kind == Kind::Interstitial ? "interstitialAdCallBack"
                          : ranFullTime              ? "videoCallBack"
                                                     : "videoCallBackFail";
    NativeMessageQueue::Push(kNativeReceiverName, message);
}

// ---------------------------------------------------------------- the exit dialog

QuitDialog* QuitDialog::Open() {
    if (!eng::Engine::Current()) return nullptr;
    // A repeated request returns the dialog already on screen, so dialogs don't stack.
    if (QuitDialog* open = eng::Engine::Current()->FindObjectOfType<QuitDialog>()) return open;

    eng::Image* back = overlay("QuitDialog", Color(0.0f, 0.05f, 0.15f, 0.7f));
    eng::Transform* t = back->transform();
    eng::Image* panel = eng::UIBuilder::CreateImage("Panel", t, eng::SpriteFactory::Panel(), Vector2(860.0f, 620.0f),
                                                    Color(0.1f, 0.3f, 0.6f, 1.0f));
    panel->type = eng::Image::Type::Sliced;
    label(t, "Question", "Quit?", 130.0f, 140.0f);
    auto* dialog = back->gameObject()->AddComponent<QuitDialog>();
    eng::Ref<QuitDialog> self(dialog);
    // Builds one button at horizontal offset x. The action is a QuitDialog member function, called
    // through the Ref so that a press after the dialog has gone does nothing.
    auto button = [&](const char* name, eng::SpriteFactory::ButtonColor colour, float x, auto action) {
        eng::Button* b = eng::UIBuilder::CreateButton(name, t, eng::SpriteFactory::Button(colour),
                                                      eng::SpriteFactory::Button(colour, true), Vector2(340.0f, 170.0f),
                                                      name, 80.0f);
        b->GetComponent<eng::RectTransform>()->SetAnchoredPosition(Vector2(x, -120.0f));
        b->onClick.AddListener([self, action] {
            if (QuitDialog* d = self.get()) (d->*action)();
        });
    };
    button("Yes", eng::SpriteFactory::ButtonColor::Red, -190.0f, &QuitDialog::Yes);
    button("No", eng::SpriteFactory::ButtonColor::Green, 190.0f, &QuitDialog::No);
    return dialog;
}

void QuitDialog::Yes() {
    eng::Log::Info("Quit from the exit dialog");
    eng::Application::Quit();
}

// Destroys the root and not just the backdrop that carries this component, so the canvas goes too.
void QuitDialog::No() { eng::Destroy(transform()->root()->gameObject()); }
