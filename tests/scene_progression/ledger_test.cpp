/*
 * Checks that coins, boats and upgrade levels change together and reach the save files without a
 * further step. The tests set the balance and levels in the static Var, act through GameLogic or
 * an UpgradeButton, then compare Var with the saved file or with what a relaunch loads. Upgrade
 * buttons cache their labels and disabled look, so a test that changes Var calls Refresh before
 * reading them.
 */
#include <algorithm>

#include "ProgressionFixture.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/progression/UpgradeButton.h"
#include "game/shop/ShipSkin.h"

namespace {

using Ledger = ProgressionFixture;

// Counting instead of searching makes a boat listed twice fail just like a missing one; an unset
// list counts as not owned.
bool OwnsOnce(const std::string& name) {
    return Var::boughtShips && std::count(Var::boughtShips->begin(), Var::boughtShips->end(), name) == 1;
}

// What a purchase takes and gives, and that the files hold it at once (a relaunch reads them).
TEST_F(Ledger, ABoatIsPaidOnceOnlyWhenCoveredAndBothFilesFollowAtOnce) {
    struct Case {
        const char* what;
        double balance;
        bool ownedBefore;
        bool forCoins;
        double balanceAfter;
        bool ownedAfter;
    };
    // With the price at 300, a balance of 1000 leaves 700, 300 leaves 0 and 299 stays whole. The
    // video row passes forCoins as false, so an empty balance still gets the boat.
    const Case cases[] = {
        {"covered", 1000, false, true, 700, true},
        {"exactly covered", 300, false, true, 0, true},
        {"one coin short", 299, false, true, 299, false},
        {"owned already: no second payment", 1000, true, true, 1000, true},
        {"unlocked by a video", 0, false, false, 0, true},
    };
    for (const Case& c : cases) {
        Launch();
        ShipSkin* skin = logic->shipSkins.back().get();
        skin->price = 300;
        Var::totalScore = c.balance;
        Var::boughtShips = std::vector<std::string>{Var::defaultAndroidShip};
        if (c.ownedBefore) Var::boughtShips->push_back(skin->name());
        // Puts the state before the purchase on disk, so the new values found after the relaunch
        // must have been written by BuySkin itself.
        Var::SaveShopData();
        Var::SaveData();
        // Copied because the skin belongs to the scene that Relaunch replaces.
        const std::string name = skin->name();
        logic->BuySkin(skin, c.forCoins);
        EXPECT_DOUBLE_EQ(Var::totalScore, c.balanceAfter) << c.what;
        EXPECT_EQ(OwnsOnce(name), c.ownedAfter) << c.what;
        Relaunch();
        EXPECT_DOUBLE_EQ(Var::totalScore, c.balanceAfter) << c.what << " (after a relaunch)";
        EXPECT_EQ(OwnsOnce(name), c.ownedAfter) << c.what << " (after a relaunch)";
        // Var is static and outlives the engine, so both are cleared before the next row launches.
        engine.reset();
        Var::ResetToInitialValues();
    }
}

TEST_F(Ledger, TheRaceCoinsAreCreditedOnceAndWrittenWithTheRaceEnd) {
    Launch();
    // Leaves no mission reward to blur the sum, which is then 50 + 120 = 170.
    MissionsAllDone();
    Var::totalScore = 50;
    logic->gameState = GameState::Gameplay;
    Var::scoreInRun = 120;
    logic->GameOver(GameOverType::Crash, 0.3f);
    // The second end of the same race must add nothing; crediting it again would give 290.
    logic->GameOver(GameOverType::Crash, 0.3f);
    EXPECT_DOUBLE_EQ(Var::totalScore, 170);
    ASSERT_TRUE(SaveFile());
    EXPECT_DOUBLE_EQ(SaveFile()->totalScore, 170);
}

class Upgrades : public ProgressionFixture {
protected:
    // Gives the first button of that type, or null when the scene has none.
    UpgradeButton* Button(UpgradeType type) {
        for (UpgradeButton* b : engine->FindObjectsOfType<UpgradeButton>(true))
            if (b->type == type) return b;
        return nullptr;
    }
};

TEST_F(Upgrades, LabelsShowTheEffectAndThePriceOfTheNextLevel) {
    Launch();
    UpgradeButton* boost = Button(UpgradeType::FlipBoost);
    UpgradeButton* earnings = Button(UpgradeType::Earnings);
    ASSERT_TRUE(boost && earnings);
    struct Case {
        int level;
        const char* effect;
        const char* price;
    };
    // The effect is 100% plus 10 points for each level above the first, and the price is 200 times
    // the level. From 1000 on the price is shortened: level 11 costs 2200, shown as 2.20 with a
    // small k. Both upgrades follow the same figures.
    const Case cases[] = {
        {1, "100%", "200"},
        {2, "110%", "400"},
        {5, "140%", "1.00<size=50>k</size>"},
        {10, "190%", "2.00<size=50>k</size>"},
        {11, "200%", "2.20<size=50>k</size>"},
    };
    for (const Case& c : cases) {
        Var::boostLevel = c.level;
        Var::earningLevel = c.level;
        boost->Refresh();
        earnings->Refresh();
        EXPECT_EQ(boost->levelText->text, c.effect) << c.level;
        EXPECT_EQ(boost->priceText->text, c.price) << c.level;
        EXPECT_EQ(earnings->levelText->text, c.effect) << c.level;
        EXPECT_EQ(earnings->priceText->text, c.price) << c.level;
    }
}

TEST_F(Upgrades, APurchaseTakesThePriceRaisesTheLevelAndIsSavedWithIt) {
    Launch();
    UpgradeButton* earnings = Button(UpgradeType::Earnings);
    ASSERT_TRUE(earnings);
    auto* anim = earnings->GetComponent<eng::Animator>();
    ASSERT_TRUE(anim);
    Var::earningLevel = 2;
    // Level 2 costs 2 * 200 = 400, so this is one coin short.
    Var::totalScore = 399;
    earnings->Refresh();
    EXPECT_TRUE(anim->GetBool("Disabled"));
    earnings->BuyUpgrade();
    EXPECT_EQ(Var::earningLevel, 2) << "one coin short buys nothing";
    EXPECT_DOUBLE_EQ(Var::totalScore, 399);

    Var::totalScore = 400;
    // The disabled look follows the balance at the last Refresh, not the balance itself.
    earnings->Refresh();
    EXPECT_FALSE(anim->GetBool("Disabled")) << "equality is not the disabled look";
    earnings->BuyUpgrade();
    EXPECT_EQ(Var::earningLevel, 3);
    EXPECT_DOUBLE_EQ(Var::totalScore, 0);
    EXPECT_EQ(earnings->levelText->text, "120%");
    EXPECT_EQ(earnings->priceText->text, "600");
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(SaveFile()->earningLevel, 3);
    EXPECT_DOUBLE_EQ(SaveFile()->totalScore, 0);
}

TEST_F(Upgrades, BoostPurchasesCountUpToFivePerLevelAndBuyingStopsThePulse) {
    // Set and saved before Launch, so that the scene already starts with the lost race and the
    // full balance.
    Var::lastRaceWasLost = true;
    Var::totalScore = 100000;  // every button affordable: none shows the disabled look
    Var::SaveData();
    Launch();
    UpgradeButton* boost = Button(UpgradeType::FlipBoost);
    ASSERT_TRUE(boost);
    auto* anim = boost->GetComponent<eng::Animator>();
    auto* other = Button(UpgradeType::Earnings)->GetComponent<eng::Animator>();
    Frames(2);
    EXPECT_TRUE(anim->IsInState("Normal"));
    EXPECT_GE(anim->normalizedTime(), 0.5f) << "after a lost race the boost button pulses from half-way";
    EXPECT_LT(other->normalizedTime(), 0.5f) << "only the boost button";
    // Raised by hand, so the zero read after buying shows that the purchase cleared it.
    anim->SetFloat("PulsingAmount", 1.0f);
    Var::totalScore = 100000;
    // Six purchases lead from level 1 to 7, while the count of upgrades in this level stops at 5.
    // The prices run from 200 to 1200 and add up to 4200.
    for (int i = 0; i < 6; ++i) boost->BuyUpgrade();
    EXPECT_EQ(Var::boostLevel, 7);
    EXPECT_EQ(Var::timesUpgradedInLevel, 5);
    EXPECT_EQ(anim->GetFloat("PulsingAmount"), 0.0f);
    EXPECT_DOUBLE_EQ(Var::totalScore, 100000 - (200 + 400 + 600 + 800 + 1000 + 1200));
}

// The last level the save keeps sells nothing more; and a label not yet refreshed after the
// level moved never sells a level at the old price.
TEST_F(Upgrades, TheLastLevelTakesNoCoinsAndAStaleLabelSellsAtTheLevelsPrice) {
    Launch();
    UpgradeButton* earnings = Button(UpgradeType::Earnings);
    ASSERT_TRUE(earnings);
    Var::totalScore = 1e9;
    Var::earningLevel = Var::maxUpgradeLevel;
    earnings->Refresh();
    EXPECT_FALSE(earnings->GetComponent<eng::Button>()->interactable);
    EXPECT_TRUE(earnings->GetComponent<eng::Animator>()->GetBool("Disabled"));
    // Called directly, past the button that no longer reacts, so the limit has to hold inside
    // BuyUpgrade too.
    earnings->BuyUpgrade();
    EXPECT_EQ(Var::earningLevel, Var::maxUpgradeLevel);
    EXPECT_DOUBLE_EQ(Var::totalScore, 1e9);

    Var::earningLevel = 2;
    Var::totalScore = 1000;
    earnings->Refresh();    // shows 400
    Var::earningLevel = 4;  // moved on elsewhere (a load, another button)
    // The price is taken from level 4, 4 * 200 = 800, and not from the 400 still on the label,
    // which leaves 200 coins.
    earnings->BuyUpgrade();
    EXPECT_EQ(Var::earningLevel, 5);
    EXPECT_DOUBLE_EQ(Var::totalScore, 1000 - 800);
}

TEST_F(Upgrades, AButtonThatRaisesNoLevelTakesNoCoins) {
    Launch();
    UpgradeButton* boost = Button(UpgradeType::FlipBoost);
    ASSERT_TRUE(boost);
    // Turns a working button into one whose type BuyUpgrade raises no level for; the balance
    // covers the price shown for level 1, so a lack of coins is not what stops it.
    boost->type = UpgradeType::FuelCapacity;
    Var::totalScore = 1000;
    boost->Refresh();
    boost->BuyUpgrade();
    EXPECT_DOUBLE_EQ(Var::totalScore, 1000);
    EXPECT_EQ(Var::boostLevel, 1);
}

}  // namespace
