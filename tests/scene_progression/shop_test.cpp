/*
 * Drives the shop as a player would, through cards, the information page, the buy and play button
 * and rewarded videos, and checks ownership, balance and saved files after each step. The fixture
 * replaces the ads bridge with a recording one, so the tests decide when a video is answered and
 * how. Card states, button types and page visibility follow from Var::boughtShips, the prices and
 * the video flag. The skin, card and shop pointers belong to the loaded scene and go stale once it
 * is relaunched.
 */
#include <algorithm>
#include <memory>

#include "ProgressionFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/ResourceManager.h"
#include "game/platform/AdsManager.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "platform/RecordingAdsBridge.h"

namespace {

// The shop on the main menu with a known balance and boats: the first owned and worn, the
// second and third for sale (the third costs more than the balance), the fourth unlocked by a video.
class Shop : public ProgressionFixture {
protected:
    void SetUp() override {
        ProgressionFixture::SetUp();
        // Drops a manager left by an earlier test, so the recording bridge goes into a fresh one
        // before the scene launches.
        AdsManager::DestroyInstance();
        auto recording = std::make_unique<RecordingBridge>();
        recording->videoReady = true;
        // Taken before the move: from then on the manager owns the bridge, and this pointer is
        // valid just until DestroyInstance.
        ads = recording.get();
        AdsManager::Instance().SetBridge(std::move(recording));
        Launch();
        shop = The::shopMenu.get();
        ASSERT_TRUE(shop);
        ASSERT_GE(logic->shipSkins.size(), 4u);
        for (int i = 0; i < 4; ++i) skins[i] = logic->shipSkins[static_cast<size_t>(i)].get();
        skins[1]->price = 300;
        skins[2]->price = 900;
        skins[3]->IsUnlockFromVideo = true;
        // Clears the video flag on the second and third boat as well, whatever the scene's data
        // says, so that exactly one of these three is a video boat.
        for (int i = 1; i < 4; ++i) skins[i]->IsUnlockFromVideo = i == 3;
        Var::boughtShips = std::vector<std::string>{skins[0]->name()};
        Var::SaveShopData();
        Var::totalScore = 300;
        // Opened last, once prices, flags, ownership and balance are in place for the cards to
        // show.
        MenuScreen::Open(shop, true);
        Frames(1);
    }
    void TearDown() override {
        AdsManager::DestroyInstance();
        ProgressionFixture::TearDown();
    }
    // Matches by pointer, so it works with skins of the present scene. Empty slots are skipped,
    // and a boat without a card gives null.
    ShopSmallCard* CardOf(const ShipSkin* s) const {
        for (auto& c : shop->cards())
            if (c && c->skin.get() == s) return c.get();
        return nullptr;
    }
    // A boat entered twice counts as not owned, so a doubled purchase shows up as a failure.
    bool Owns(const ShipSkin* s) const {
        return Var::boughtShips && std::count(Var::boughtShips->begin(), Var::boughtShips->end(), s->name()) == 1;
    }
    bool VideoShown() const { return shop->watchVideoButton->gameObject()->activeSelf(); }
    bool BuyShown() const { return shop->useButton->gameObject()->activeSelf(); }

    RecordingBridge* ads = nullptr;
    ShopMenu* shop = nullptr;
    ShipSkin* skins[4] = {};
};

TEST_F(Shop, EveryBoatHasOneCardAndReopeningBuildsNoMore) {
    EXPECT_EQ(shop->cards().size(), logic->shipSkins.size());
    // A shop that built its cards again on opening would now hold twice as many.
    shop->Close(true);
    MenuScreen::Open(shop, true);
    EXPECT_EQ(shop->cards().size(), logic->shipSkins.size());
    EXPECT_EQ(CardOf(skins[0])->state, UIShipSkin::State::Normal);
    EXPECT_EQ(CardOf(skins[1])->state, UIShipSkin::State::Locked);
    EXPECT_TRUE(CardOf(skins[0])->selectedBackground->activeSelf()) << "the boat the player races";
    EXPECT_FALSE(CardOf(skins[1])->selectedBackground->activeSelf());
    EXPECT_TRUE(CardOf(skins[0])->graphics()) << "a copy of the boat's model on the card";
    EXPECT_EQ(CardOf(skins[0])->graphics()->gameObject()->layer, 5);
}

TEST_F(Shop, ExactlyTheBalanceBuysTheBoatAndTheInformationPageTurnsToPlay) {
    CardOf(skins[1])->Click();  // locked: the information page
    ASSERT_TRUE(shop->infoPage->activeSelf());
    EXPECT_EQ(shop->currentSkin.get(), skins[1]);
    EXPECT_TRUE(BuyShown());
    EXPECT_FALSE(VideoShown());
    EXPECT_EQ(shop->useButton->type, UseSkinButtonType::Buy);
    auto* face = shop->useButton->GetComponent<eng::Image>();
    EXPECT_EQ(face->sprite, The::resources->sprites.buttonGreen) << "affordable";
    // The price text is read after a frame has passed, unlike the type and the sprite, which are
    // right straight after the click.
    Frames(1);
    EXPECT_EQ(shop->useButton->priceText->text, "300");

    // 300 - 300 leaves 0, and the page's own button turns to Play without the page being opened
    // again.
    shop->useButton->Click();
    EXPECT_DOUBLE_EQ(Var::totalScore, 0);
    EXPECT_TRUE(Owns(skins[1]));
    EXPECT_EQ(shop->useButton->type, UseSkinButtonType::Play);
    EXPECT_EQ(CardOf(skins[1])->state, UIShipSkin::State::Normal);
    ASSERT_TRUE(SaveFile());
    EXPECT_DOUBLE_EQ(SaveFile()->totalScore, 0);
}

TEST_F(Shop, OneCoinShortShowsTheNoticeAndABlueButtonAndBuysNothing) {
    // The third boat costs 900.
    Var::totalScore = 899;
    CardOf(skins[2])->Click();
    EXPECT_EQ(shop->useButton->GetComponent<eng::Image>()->sprite, The::resources->sprites.buttonBlue);
    shop->useButton->Click();
    EXPECT_DOUBLE_EQ(Var::totalScore, 899);
    EXPECT_FALSE(Owns(skins[2]));
    // Fully visible right after the refused press, and faded out 1.6 seconds later.
    eng::Text* notice = shop->useButton->_notEnoughText.get();
    EXPECT_FLOAT_EQ(notice->color.a, 1.0f);
    Seconds(1.6f);
    EXPECT_FLOAT_EQ(notice->color.a, 0.0f);
}

TEST_F(Shop, AVideoBoatOffersTheVideoAndAWatchedOneUnlocksItForFree) {
    CardOf(skins[3])->Click();
    EXPECT_TRUE(VideoShown());
    EXPECT_FALSE(BuyShown());
    // a skipped video changes nothing
    shop->OnWatchVideoButton();
    // The answer is given two frames to take effect, here and for the watched video below, so the
    // unchanged list is not just one read too early.
    AdsManager::Instance().RewardedVideoCallBackFail();
    Frames(2);
    EXPECT_FALSE(Owns(skins[3]));
    EXPECT_DOUBLE_EQ(Var::totalScore, 300);
    // a watched one unlocks it, coins untouched
    shop->OnWatchVideoButton();
    AdsManager::Instance().RewardedVideoCallBackSucc();
    Frames(2);
    EXPECT_TRUE(Owns(skins[3]));
    EXPECT_DOUBLE_EQ(Var::totalScore, 300);
    EXPECT_FALSE(VideoShown());
    EXPECT_EQ(shop->useButton->type, UseSkinButtonType::Play);
}

// The answer of a video comes when it comes: with the page closed, the shop closed or a new
// scene loaded, the boat asked for is the one unlocked; two presses on the button give one answer.
TEST_F(Shop, AVideoAnsweredAfterTheShopClosedStillUnlocksTheBoatItWasFor) {
    // The order matters: the reload comes last because it replaces the scene that shop and skins
    // point into. The loop breaks there instead of using them again.
    for (const char* when : {"page closed", "shop closed", "scene reloaded"}) {
        Var::boughtShips = std::vector<std::string>{skins[0]->name()};
        Var::SaveShopData();
        // The pass before may have left the shop closed.
        if (!shop->open) MenuScreen::Open(shop, true);
        CardOf(skins[3])->Click();
        ASSERT_TRUE(VideoShown()) << when;
        shop->OnWatchVideoButton();
        shop->OnWatchVideoButton();  // a double tap
        if (std::string(when) == "page closed") shop->InfoPageBackButton();
        if (std::string(when) == "shop closed") {
            shop->BackButton();  // the page, then the shop
            shop->BackButton();
            ASSERT_FALSE(shop->open);
        }
        // The name has to outlive the skin, which goes with the old scene on Relaunch.
        const std::string boat = skins[3]->name();
        if (std::string(when) == "scene reloaded") Relaunch();
        // Read after a possible relaunch, so that it compares the balance just before and after
        // the answer.
        const double balance = Var::totalScore;
        AdsManager::Instance().RewardedVideoCallBackSucc();
        // A second success for the same request must not enter the boat again; the count below has
        // to stay at 1.
        AdsManager::Instance().RewardedVideoCallBackSucc();
        Frames(2);
        // Emptied and loaded again, so the check sees what the file holds and not what is still in
        // memory.
        Var::boughtShips.reset();
        Var::LoadShopData();
        ASSERT_TRUE(Var::boughtShips) << when;
        EXPECT_EQ(std::count(Var::boughtShips->begin(), Var::boughtShips->end(), boat), 1) << when;
        EXPECT_DOUBLE_EQ(Var::totalScore, balance) << when << ": a video costs no coins";
        if (std::string(when) == "scene reloaded") break;
    }
}

// A video boat's card in the grid shows its price, yet its button leads to the video, not the coins.
TEST_F(Shop, AVideoBoatsCardButtonOpensItsPageAndTakesNoCoins) {
    // Far more than any price set in SetUp, so an unchanged balance cannot be put down to too few
    // coins.
    Var::totalScore = 100000;
    CardOf(skins[3])->useButton->Click();
    EXPECT_DOUBLE_EQ(Var::totalScore, 100000);
    EXPECT_FALSE(Owns(skins[3]));
    EXPECT_TRUE(shop->infoPage->activeSelf());
    EXPECT_EQ(shop->currentSkin.get(), skins[3]);
    EXPECT_TRUE(VideoShown());
}

// Two taps on the buy button before anything refreshes: the first buys, the second races the boat.
TEST_F(Shop, ADoubleTapOnBuyPaysOnce) {
    Var::totalScore = 1000;
    CardOf(skins[1])->Click();
    shop->useButton->Click();
    // The first press has already turned the button to Play, so this one selects the boat. Paying
    // twice would leave 400 instead of 1000 - 300 = 700.
    shop->useButton->Click();
    EXPECT_DOUBLE_EQ(Var::totalScore, 700);
    EXPECT_TRUE(Owns(skins[1]));
    EXPECT_EQ(Var::selectedShipName, skins[1]->name());
    ASSERT_TRUE(SaveFile());
    EXPECT_DOUBLE_EQ(SaveFile()->totalScore, 700);
}

TEST_F(Shop, AnOwnedCardOpensAndClosesAndOpeningAnotherClosesTheFirst) {
    // Writing to the list does not reach the cards by itself; they show the new owner's state
    // after RefreshAllCards.
    Var::boughtShips->push_back(skins[1]->name());
    shop->RefreshAllCards();
    ShopSmallCard* a = CardOf(skins[0]);
    ShopSmallCard* b = CardOf(skins[1]);
    a->Click();
    EXPECT_TRUE(a->highlighted);
    EXPECT_FALSE(shop->infoPage->activeSelf()) << "owned boats have no information page";
    a->Click();
    EXPECT_FALSE(a->highlighted);
    // Opened once more, so that the click on the other card has something to close.
    a->Click();
    b->Click();
    EXPECT_FALSE(a->highlighted);
    EXPECT_TRUE(b->highlighted);
}

TEST_F(Shop, PlayingABoatPutsItOnTheBoatAtOnceAndMovesTheMarker) {
    Var::boughtShips->push_back(skins[1]->name());
    shop->RefreshAllCards();
    ShopSmallCard* card = CardOf(skins[1]);
    card->Click();
    ASSERT_EQ(card->useButton->type, UseSkinButtonType::Play);
    card->useButton->Click();
    PlayerControl* player = The::player.get();
    ASSERT_TRUE(player->currentSkin);
    // Compared by name, so it holds whether or not the player shares the shop's skin object.
    EXPECT_EQ(player->currentSkin->name(), skins[1]->name());
    EXPECT_EQ(Var::selectedShipName, skins[1]->name());
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(SaveFile()->selectedShipName, skins[1]->name());
    // The marker is read after a refresh, while the boat and the saved selection are already right
    // before it.
    shop->RefreshAllCards();
    EXPECT_TRUE(CardOf(skins[1])->selectedBackground->activeSelf());
    EXPECT_FALSE(CardOf(skins[0])->selectedBackground->activeSelf());
}

TEST_F(Shop, ABoatBeingTriedShowsPlayAlthoughNotOwned) {
    // Trying a boat does not enter it in the owned list. The second boat is the counter-check: it
    // is neither tried nor owned and must still say Buy.
    Var::tempSelectedShip = skins[2]->name();
    CardOf(skins[2])->useButton->Refresh();
    EXPECT_EQ(CardOf(skins[2])->useButton->type, UseSkinButtonType::Play);
    CardOf(skins[1])->useButton->Refresh();
    EXPECT_EQ(CardOf(skins[1])->useButton->type, UseSkinButtonType::Buy);
}

TEST_F(Shop, ClosingTheShopWritesTheShopFile) {
    // Exists in memory alone until Close writes the file; resetting and loading then shows that it
    // got there.
    Var::boughtShips->push_back("Extra");
    shop->Close(true);
    Var::boughtShips.reset();
    Var::LoadShopData();
    ASSERT_TRUE(Var::boughtShips);
    EXPECT_NE(std::find(Var::boughtShips->begin(), Var::boughtShips->end(), "Extra"), Var::boughtShips->end());
}

}  // namespace

namespace {

// A card made from the template answers its own button, once, and so does its buy button.
TEST_F(Shop, ACardCopiedFromTheTemplateAnswersItsOwnButtons) {
    ShopSmallCard* card = CardOf(skins[0]);
    // Goes through the listeners instead of calling Click, because the wiring of the copy is what
    // is tested. A listener still tied to the template would highlight the template.
    card->GetComponent<eng::Button>()->onClick.Invoke();
    EXPECT_TRUE(card->highlighted);
    EXPECT_FALSE(shop->smallCardTemplate->highlighted);
    card->GetComponent<eng::Button>()->onClick.Invoke();
    EXPECT_FALSE(card->highlighted) << "one listener: a second press closes it again";

    Var::totalScore = 5000;
    ShopSmallCard* forSale = CardOf(skins[1]);
    // A second listener on the buy button could show up as a second payment, leaving 4400 instead
    // of 4700.
    forSale->useButton->GetComponent<eng::Button>()->onClick.Invoke();
    EXPECT_TRUE(Owns(skins[1]));
    EXPECT_DOUBLE_EQ(Var::totalScore, 5000 - 300) << "paid once";
}

}  // namespace
