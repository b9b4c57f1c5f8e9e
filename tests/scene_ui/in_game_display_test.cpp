/*
 * Drives the in-race display and checks what it shows: boost messages, coin pop-ups, the place
 * label, and the sprites and powers in the shared resources. The tests start with the race state
 * entered and the display open, call display methods directly, then step frames or seconds so that
 * animation and expiry can be seen. Live pop-ups are found by searching the engine for their
 * component, so a test that counts them must first let earlier ones expire.
 */
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/ResourceManager.h"
#include "game/nubo/WorldToCanvasRect.h"
#include "game/presentation/EffectParts.h"

namespace {
using Msg = InGameScreen::ActionMessageType;

class InGameDisplay : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The state is set after the base set-up, which supplies logic and display, and needs a
        // frame to take effect. The assertion below stops any test whose display did not open.
        logic->gameState = GameState::Gameplay;
        Frames(1);  // the controller opens the display for the race
        ASSERT_TRUE(display->open);
    }
    bool BoostShown() const { return display->boostText->gameObject()->activeSelf(); }
    // Leaves out coinAddEffect, the display's own instance, so an empty list means that no created
    // pop-up is alive.
    std::vector<CoinAddEffect*> PopUps() const {
        std::vector<CoinAddEffect*> out;
        for (CoinAddEffect* e : engine->FindObjectsOfType<CoinAddEffect>(false))
            if (e != display->coinAddEffect.get()) out.push_back(e);
        return out;
    }
};

// One row of the message table: the call's arguments and the tutorial flag, then the expected
// texts.
struct MessageCase {
    Msg message;
    int value;
    bool tutorialDone;
    const char* boost;  // nullptr: no boost message
    const char* popUp;  // nullptr: no pop-up
};

TEST_F(InGameDisplay, ActionMessagesSizeTheirTextAndPayFlipsAsPopUps) {
    // The text size grows with the value: 1 gives 60, 2 gives 70, and 5 gives 80, while a perfect
    // landing with 0 gives 60 and no multiplier. An unfinished tutorial silences the plain landing
    // but not the perfect one, and a flip count of 0 pays nothing.
    const MessageCase cases[] = {
        {Msg::Landing, 1, true, "<size=60>FLIP BOOST</size>", nullptr},
        {Msg::Landing, 2, true, "<size=70>FLIP BOOST x2</size>", nullptr},
        {Msg::Landing, 1, false, nullptr, nullptr},  // the tutorial coaches in its own words
        {Msg::LandingPerfect, 2, true, "<size=70>SUPER FLIP \nBOOST x2</size>", nullptr},
        {Msg::LandingPerfect, 5, true, "<size=80>SUPER FLIP \nBOOST x5</size>", nullptr},
        {Msg::LandingPerfect, 0, false, "<size=60>SUPER FLIP \nBOOST</size>", nullptr},
        {Msg::FlipCount, 0, true, nullptr, nullptr},
        {Msg::FlipCount, 20, true, nullptr, "+20"},
    };
    for (const MessageCase& c : cases) {
        Var::tutorialCompleted = c.tutorialDone;
        Seconds(2.0f);  // the last message and pop-up are gone
        ASSERT_FALSE(BoostShown());
        ASSERT_TRUE(PopUps().empty());
        display->ShowActionMessage(c.message, c.value);
        Frames(1);
        EXPECT_EQ(BoostShown(), c.boost != nullptr) << static_cast<int>(c.message) << " " << c.value;
        if (c.boost) {
            EXPECT_EQ(display->boostText->text, c.boost);
        }
        std::vector<CoinAddEffect*> pops = PopUps();
        // Fatal on a wrong count, because pops[0] is read below.
        ASSERT_EQ(pops.size(), c.popUp ? 1u : 0u) << c.value;
        if (c.popUp) {
            EXPECT_EQ(pops[0]->text->text, c.popUp);
        }
    }
}

TEST_F(InGameDisplay, TheBoostLabelStaysUpForOneAndAHalfSecondsAfterTheLastMessage) {
    display->ShowActionMessage(Msg::Landing, 1);
    Seconds(1.0f);
    // The second message restarts the label's time. It is 1.2 s old at the first check and 1.6 s
    // at the next, on either side of the 1.5 s limit; a timer still running from the first message
    // would have hidden the label by then.
    display->ShowActionMessage(Msg::LandingPerfect, 3);
    Seconds(1.2f);  // 2.2 s after the first message
    EXPECT_TRUE(BoostShown());
    EXPECT_EQ(display->boostText->text, "<size=80>SUPER FLIP \nBOOST x3</size>");
    Seconds(0.4f);
    EXPECT_FALSE(BoostShown());
}

TEST_F(InGameDisplay, PopUpsRoundHalvesToEvenShowTheCoinAndTheOldOneMakesWay) {
    // Both values lie exactly half-way. Rounding halves up would turn 2.5 into 3, and cutting off
    // the fraction would turn 3.5 into 3, so the pair together pins the rule to 2 and 4.
    display->CreateCurrencyAddEffect(2.5, CurrencyType::Primary);
    CoinAddEffect* first = display->currentCoinAddEffect.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text->text, "+2");
    EXPECT_EQ(first->icon->sprite, The::resources->sprites.coinIcon);
    // Rules out a match of two null sprites in the check above.
    EXPECT_NE(first->icon->sprite, nullptr);
    display->CreateCurrencyAddEffect(3.5, CurrencyType::Primary);
    CoinAddEffect* second = display->currentCoinAddEffect.get();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->text->text, "+4");
    // Gives the animators a step to enter their states. The replaced pop-up is still read after
    // it, so it has to fade out and not vanish at once.
    Frames(1);
    EXPECT_TRUE(first->anim->IsInState("Disappear"));
    EXPECT_FALSE(second->anim->IsInState("Disappear"));
    Seconds(1.1f);
    EXPECT_TRUE(PopUps().empty()) << "a pop-up lives one second";
}

TEST_F(InGameDisplay, APopUpStaysOverTheMovingBoat) {
    SetZ(40.0f);
    display->CreateCurrencyAddEffect(5, CurrencyType::Primary);
    CoinAddEffect* pop = display->currentCoinAddEffect.get();
    ASSERT_NE(pop, nullptr);
    auto* rect = pop->GetComponent<eng::RectTransform>();
    eng::Vector2 placed = rect->anchoredPosition();
    auto* follow = pop->worldToCanvasRect.get();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->vectorTarget, player->transform()->position()) << "placed at once, before its first step";
    eng::Vector3 p = player->transform()->position();
    // No frame runs after this move, so the camera gets no step in which to follow the boat and
    // cancel the shift on screen. That is why the target is copied and refreshed by hand.
    player->transform()->SetPosition({p.x + 3.0f, p.y, p.z});
    follow->vectorTarget = player->transform()->position();
    follow->Refresh();
    EXPECT_GT(rect->anchoredPosition().x, placed.x) << "the boat moved right on screen, so does its label";
}

TEST_F(InGameDisplay, ThePlaceLabelShowsTheOrdinalAndFlashesOnEveryChange) {
    player->racePosition = 2;
    display->UpdatePositionText();
    EXPECT_EQ(display->racePositionText->text, "2nd");
    Frames(1);
    ASSERT_NE(display->racePositionTextAnimator.get(), nullptr);
    EXPECT_TRUE(display->racePositionTextAnimator->IsInState("Flash"));
    player->racePosition = 3;
    display->UpdatePositionText();
    EXPECT_EQ(display->racePositionText->text, "3rd");
}

TEST_F(InGameDisplay, TheResourceHolderCarriesTheSharedSpritesAndOneIconPerPower) {
    const ResourceManager::Sprites& s = The::resources->sprites;
    for (const auto& sprite : {s.coinIcon, s.coinInactiveIcon, s.buttonGreen, s.buttonGreenPressed, s.buttonBlue,
                               s.cardBgBlue, s.cardBgGrey})
        EXPECT_NE(sprite, nullptr);
    // The null checks would not notice both button states sharing one sprite.
    EXPECT_NE(s.buttonGreen, s.buttonGreenPressed);
    const auto& powers = The::resources->powers;
    ASSERT_EQ(powers.size(), 6u);
    for (size_t i = 0; i < powers.size(); ++i) {
        // Types start at 1 and follow the list order without gaps, so the entry at index 4 carries
        // type 5.
        EXPECT_EQ(powers[i].powerType, static_cast<int32_t>(i) + 1) << powers[i].Name;
        EXPECT_NE(powers[i].icon, nullptr) << powers[i].Name;
    }
    EXPECT_EQ(powers[4].Name, "Unsinkable");
}

}  // namespace
