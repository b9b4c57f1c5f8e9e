/*
 * Drives the race rules of a loaded game scene: ranking the racers each frame, booking score and
 * counters when a race ends, and finding, trying and buying boat skins. The fixture loads the
 * scene and takes pointers to its live objects; a test then writes the static Var fields or moves
 * boats along z, runs frames or calls GameLogic directly, and reads the outcome from Var, the
 * pawns list and the race positions. Var is shared with the game code, so several checks compare
 * with a reading taken just before the act.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/log/Log.h"
#include "game/boats/BotBoat.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/The.h"
#include "game/progression/Challenges.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "support/CaseName.h"
#include "support/GameSceneFixture.h"

using testsupport::GameSceneFixture;

namespace {

class GameLogicTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadScene();
        Frames(1);
        logic = The::gameLogic.get();
        player = The::player.get();
        racing = The::racingControl.get();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
        // three pointers without checking them again.
        ASSERT_NE(logic, nullptr);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(racing, nullptr);
    }

    // A bot at forward position z, registered like every racer (before its first frame).
    BotBoat* AddBot(float z) {
        eng::GameObject* go = engine->CreateObject("bot", racing->racerParent.get());
        // The bot stands at z before its component exists, so the first ranking that sees it
        // already has the right position.
        go->transform()->SetPosition({0, 0, z});
        return go->AddComponent<BotBoat>();
    }
    // Keeps x and y as they are, so a move changes nothing but the forward distance that the
    // ranking compares.
    void SetZ(Pawn* p, float z) {
        auto pos = p->transform()->position();
        p->transform()->SetPosition({pos.x, pos.y, z});
    }

    GameLogic* logic = nullptr;
    PlayerControl* player = nullptr;
    RacingControl* racing = nullptr;
};

TEST_F(GameLogicTest, RankingSortsByForwardPositionAndKeepsTiesInOrder) {
    // With as many racers spawned as counted, no bot is still to come and the places run from 1
    // without an offset.
    racing->racerCount = 3;
    racing->racersSpawned = 3;
    BotBoat* a = AddBot(10);
    BotBoat* b = AddBot(10);  // same z as a, registered later: stays behind a
    SetZ(player, 5);
    Frames(1);
    ASSERT_EQ(logic->pawns.size(), 3u);
    EXPECT_EQ(logic->pawns[0].get(), a);
    EXPECT_EQ(logic->pawns[1].get(), b);
    EXPECT_EQ(logic->pawns[2].get(), player);
    EXPECT_EQ(a->racePosition, 1);
    EXPECT_EQ(b->racePosition, 2);
    EXPECT_EQ(player->racePosition, 3);
    // b moves ahead; a and the player now tie and keep their order from the last frame
    SetZ(b, 20);
    SetZ(player, 10);
    Frames(1);
    EXPECT_EQ(logic->pawns[0].get(), b);
    EXPECT_EQ(logic->pawns[1].get(), a);
    EXPECT_EQ(logic->pawns[2].get(), player);
}

// Bots still to come push the player's place back: with racerCount 3 and racersSpawned 1, two are
// pending, so the front runner reads 1 + 2 = 3. Once racersSpawned is 3 the same lead reads 1.
TEST_F(GameLogicTest, BotsNotYetSpawnedCountAsAhead) {
    racing->racerCount = 3;
    racing->racersSpawned = 1;
    AddBot(-10);
    SetZ(player, 0);
    Frames(1);
    EXPECT_EQ(player->racePosition, 3) << "alone at the front, two bots still to come";
    racing->racersSpawned = 3;
    AddBot(-20);
    AddBot(-30);
    Frames(1);
    EXPECT_EQ(player->racePosition, 1);
}

TEST_F(GameLogicTest, OvertakesCountOnlyForThePlayer) {
    racing->racerCount = 1;
    racing->racersSpawned = 1;
    BotBoat* bot = AddBot(10);
    SetZ(player, 0);
    // This frame settles the starting order, bot first and player second. The counter is read
    // after it, so the difference holds only the pass that follows.
    Frames(1);
    int before = Var::overtakes;
    SetZ(player, 20);
    Frames(1);
    EXPECT_EQ(player->racePosition, 1);
    EXPECT_EQ(bot->racePosition, 2);
    EXPECT_EQ(Var::overtakes, before + 1);
}

TEST_F(GameLogicTest, RankingStopsAfterGameOver) {
    racing->racerCount = 1;
    racing->racersSpawned = 1;
    BotBoat* bot = AddBot(10);
    Frames(1);
    // The state is written directly instead of calling GameOver, so only the ranking is tested.
    // The player then passes the bot, 50 against 10, and the bot must still hold place 1.
    logic->gameState = GameState::GameOver;
    SetZ(player, 50);
    Frames(1);
    EXPECT_EQ(bot->racePosition, 1);
}

// One way for a race to end. The type, place and earningLevel go in; bonus, finished, won and lost
// are what must come out.
struct EndCase {
    const char* name;
    GameOverType type;
    int place;
    // The cases fit a multiplier of 1 + 0.1 for each level above 1: level 3 turns 120 into 144,
    // level 6 turns 55 into 82.5 and level 11 turns 20 into 40.
    int earningLevel;
    double bonus;  // the scene's place bonuses are 120, 80, 55, 35, 20 before the earnings multiplier
    int finished, won;
    bool lost;
};
TESTSUPPORT_PRINT_CASE_NAME(EndCase)

class GameOverCounters : public GameLogicTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GameOverCounters, BookPerEndType) {
    const EndCase c = GetParam();
    Var::tutorialCompleted = true;
    Var::scoreInRun = 12.9;
    Var::totalScore = 100;
    // earlier races of the mission period left 7 wave jumps; this race adds 5 jumps, 2 off ramps
    Var::waveJumps = 7;
    // These two differ by 5, while the totals below grow by 5 and 2, which leaves 3 wave jumps.
    // Expecting 7 + 3 = 10 and not 12 shows that the growth of the totals counts, not these
    // fields.
    Var::jumps = 9;
    Var::rampJumps = 4;
    Var::jumpsTotal += 5;
    Var::rampJumpsTotal += 2;
    const int waveTotalBefore = Var::waveJumpsTotal;
    // Lost races and the wave jump total are compared with readings taken here; the finish and win
    // counters are compared as plain values, so they must be 0 when the body starts.
    int lostBefore = Var::lostRaceCount;
    Var::earningLevel = c.earningLevel;
    player->racePosition = c.place;
    logic->gameState = GameState::Gameplay;
    logic->GameOver(c.type, 1.25f);

    EXPECT_EQ(logic->gameState, GameState::GameOver);
    EXPECT_EQ(logic->gameOverType, c.type);
    EXPECT_EQ(Var::timesFinished, c.finished);
    EXPECT_EQ(Var::timesFinishedTotal, c.finished);
    EXPECT_EQ(Var::timesWon, c.won);
    EXPECT_EQ(Var::timesWonTotal, c.won);
    EXPECT_EQ(Var::lastRaceWasLost, c.lost);
    EXPECT_EQ(Var::lostRaceCount, lostBefore + (c.lost ? 1 : 0));
    EXPECT_EQ(Var::waveJumps, 10);
    EXPECT_EQ(Var::waveJumpsTotal, waveTotalBefore + 3);
    const double bonus = c.bonus;
    EXPECT_NEAR(Var::scoreInRun, 12.9 + bonus, 1e-4);
    EXPECT_NEAR(Var::totalScore, 100 + 12.9 + bonus, 1e-4);
    // Coins are the whole part of the final run score, cut and not rounded: a first place at level
    // 1 gives 12.9 + 120 = 132.9, so 132 coins.
    EXPECT_EQ(Var::coinsEarned, static_cast<int>(12.9 + bonus));
    EXPECT_EQ(The::challanges->checks, 1);

    // a second call books nothing again
    logic->GameOver(c.type, 1.25f);
    EXPECT_EQ(Var::timesFinished, c.finished);
    EXPECT_NEAR(Var::totalScore, 100 + 12.9 + bonus, 1e-4);

    // the game-over screen opens after the delay, in game time
    GameOverScreen* screen = The::gameUI->gameOverScreen.get();
    // The delay given above is 1.25 s, so looking at 1.0 s and at 1.5 s brackets the opening
    // without depending on the exact frame.
    Seconds(1.0f);
    EXPECT_FALSE(screen->open);
    Seconds(0.5f);
    EXPECT_TRUE(screen->open);
    // The end type alone picks the block: a crash while leading shows the crashed block, although
    // the place is 1.
    eng::GameObject* block = c.type == GameOverType::WinRace    ? screen->firstPlaceHolder.get()
                             : c.type == GameOverType::LoseRace ? screen->placeHolder.get()
                                                                : screen->crashedHolder.get();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->activeSelf()) << "the result block of the race's end";
}

// A lost race takes the bonus at its place: third gets 55 and fifth gets 20, the last of the five
// entries, which place 99 also falls back to.
INSTANTIATE_TEST_SUITE_P(
    EndTypes, GameOverCounters,
    ::testing::Values(EndCase{"WinFirst", GameOverType::WinRace, 1, 1, 120.0, 1, 1, false},
                      EndCase{"WinFirstEarningsLevel3", GameOverType::WinRace, 1, 3, 144.0, 1, 1, false},  // x 1.2
                      EndCase{"LoseThird", GameOverType::LoseRace, 3, 1, 55.0, 1, 0, true},
                      EndCase{"LoseThirdEarningsLevel6", GameOverType::LoseRace, 3, 6, 82.5, 1, 0, true},  // x 1.5
                      EndCase{"LoseFifth", GameOverType::LoseRace, 5, 1, 20.0, 1, 0, true},
                      // beyond the bonus list: the last entry
                      EndCase{"LoseNinetyNinth", GameOverType::LoseRace, 99, 11, 40.0, 1, 0, true},  // x 2.0
                      // crashed while leading: no win, no finish, and no place bonus
                      EndCase{"CrashFirst", GameOverType::Crash, 1, 3, 0.0, 0, 0, false},
                      EndCase{"CrashSecond", GameOverType::Crash, 2, 1, 0.0, 0, 0, false}),
    testsupport::CaseName());

TEST_F(GameLogicTest, TutorialRaceEndBooksNoCountersAndStillShowsTheScreen) {
    Var::tutorialCompleted = false;
    Var::scoreInRun = 5;
    logic->GameOver(GameOverType::Crash, 2.5f);
    EXPECT_EQ(Var::timesFinished, 0);
    EXPECT_EQ(Var::coinsEarned, 0);
    EXPECT_EQ(The::challanges->checks, 0);
    Seconds(2.6f);
    EXPECT_TRUE(The::gameUI->gameOverScreen->open);
}

TEST_F(GameLogicTest, GameOverRaisesBestTravelDistanceAndSaves) {
    Var::bestTravelDistance = 10;
    // 42.5 has an exact float form, so widening it to the double in Var loses nothing and the
    // strict comparison below holds.
    SetZ(player, 42.5f);
    logic->GameOver(GameOverType::Crash);
    EXPECT_DOUBLE_EQ(Var::bestTravelDistance, 42.5);
    EXPECT_TRUE(std::filesystem::exists(Var::savePath));
}

// The lookup ignores case but needs the whole name. An empty or unknown name gives null, so
// callers must check the result.
TEST_F(GameLogicTest, GetSkinByNameIgnoresCaseAndRefusesUnknownNames) {
    ASSERT_FALSE(logic->shipSkins.empty());
    ShipSkin* first = logic->shipSkins.front().get();
    EXPECT_EQ(logic->GetSkinByName("SnowMobile2"), first);
    EXPECT_EQ(logic->GetSkinByName("snowmobile2"), first);
    EXPECT_EQ(logic->GetSkinByName("SNOWMOBILE2"), first);
    EXPECT_EQ(logic->GetSkinByName(""), nullptr);
    EXPECT_EQ(logic->GetSkinByName("NoSuchBoat"), nullptr);
}

TEST_F(GameLogicTest, SelectingAnUnownedSkinOnlyTriesIt) {
    ShipSkin* skin = logic->shipSkins.front().get();
    // Owning only some other boat makes this skin unowned, so the choice must go to
    // tempSelectedShip and leave selectedShipName alone.
    Var::boughtShips = std::vector<std::string>{"Other"};
    std::string selected = Var::selectedShipName;
    logic->SelectBoatToPlay(skin);
    EXPECT_EQ(Var::selectedShipName, selected);
    EXPECT_EQ(Var::tempSelectedShip, skin->name());
    ASSERT_TRUE(player->currentSkin);
    EXPECT_EQ(player->currentSkin->name(), skin->name());
    EXPECT_FLOAT_EQ(player->transform()->position().y, 2.0f);
}

TEST_F(GameLogicTest, BuyingTakesThePriceAndOwnsTheSkinOnce) {
    ShipSkin* skin = logic->shipSkins.front().get();
    skin->price = 300;
    Var::totalScore = 1000;
    Var::boughtShips = std::vector<std::string>{};
    logic->BuySkin(skin, true);
    // BuySkin has already unlocked the skin, so this repeat must neither add the name again nor
    // take the price again: 1000 - 300 stays 700.
    logic->UnlockSkin(skin);
    EXPECT_DOUBLE_EQ(Var::totalScore, 700);
    ASSERT_TRUE(Var::boughtShips.has_value());
    EXPECT_EQ(std::count(Var::boughtShips->begin(), Var::boughtShips->end(), skin->name()), 1);
    logic->UnlockSkin(nullptr);  // adds nothing, still saves
    EXPECT_EQ(Var::boughtShips->size(), 1u);
}

}  // namespace
