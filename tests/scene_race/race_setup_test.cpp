/*
 * Drives a loaded race by hand to check where it ends, which place the player gets and how rival
 * boats are spawned. Each test loads the scene, sets the racer counters directly, then either puts
 * the boat around a line at z = 60 or asks for racers at chosen points. Where the field is
 * cleared, that comes after the load and before the counters are set, because clearing resets the
 * spawned count. Results are read back after a few steps.
 */
#include "RaceFixture.h"
#include "game/boats/BotBoat.h"
#include "game/core/FinishLine.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "support/CaseName.h"

namespace {

class RaceSetup : public RaceFixture {
protected:
    // A finish line of our own at z (the course's own one is still switched off far ahead).
    FinishLine* LineAt(float z) {
        eng::GameObject* g = engine->CreateObject("TestFinishLine");
        // Placed before the component is added, so the line finds itself at z from the start.
        g->transform()->SetPosition({0.0f, 0.0f, z});
        FinishLine* line = g->AddComponent<FinishLine>();
        Steps(1);
        return line;
    }

    // The scene's own bot template spawns the field as the course is laid out: start over with
    // no bots and no template.
    void ClearField() {
        // Dropped before the step below, so the course has nothing to spawn from while the old
        // bots go.
        res->templates.bot = nullptr;
        for (BotBoat* b : racing->racerParent->gameObject()->GetComponentsInChildren<BotBoat>())
            eng::Destroy(b->gameObject());
        Steps(1);
        racing->racersSpawned = 0;
    }
};

struct FinishCase {
    const char* name;
    int racerCount;  // with none spawned: the player's place is this + 1
    bool gameplay;
    GameOverType expected;
};
TESTSUPPORT_PRINT_CASE_NAME(FinishCase)
class Finish : public RaceSetup, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(Finish, PassingTheLineEndsTheRaceByThePlace) {
    Load();
    ClearField();
    const FinishCase& c = GetParam();
    FinishLine* line = LineAt(60.0f);
    EXPECT_EQ(The::finishline.get(), line);
    EXPECT_FLOAT_EQ(The::world->finishPosition, 60.0f);
    // With nobody spawned the place follows from this count alone: 0 gives place 1 and a win, 3
    // gives place 4 and a loss.
    racing->racerCount = c.racerCount;
    racing->racersSpawned = 0;
    if (c.gameplay) Start();
    Place({0.0f, WaterAt(0.0f, 55.0f) + player->capsuleRadius(), 55.0f});
    Steps(1);
    EXPECT_FALSE(line->passed);
    Place({0.0f, WaterAt(0.0f, 61.0f) + player->capsuleRadius(), 61.0f});
    Steps(2);
    EXPECT_EQ(line->passed, c.gameplay);
    EXPECT_EQ(logic->gameOverType, c.expected);
    if (!c.gameplay) return;
    EXPECT_EQ(player->racePosition, c.racerCount + 1);
    GameOverScreen* screen = The::gameUI->gameOverScreen.get();
    // Closed after 1.2 seconds and open 0.1 later: the two checks pin the delay from both sides.
    StepSeconds(1.2f);
    EXPECT_FALSE(screen->open);
    StepSeconds(0.1f);
    EXPECT_TRUE(screen->open);
}
INSTANTIATE_TEST_SUITE_P(Places, Finish,
                         ::testing::Values(FinishCase{"First", 0, true, GameOverType::WinRace},
                                           FinishCase{"Second", 1, true, GameOverType::LoseRace},
                                           FinishCase{"Fourth", 3, true, GameOverType::LoseRace},
                                           FinishCase{"NotRacing", 0, false, GameOverType::None}),
                         testsupport::CaseName());

TEST_F(RaceSetup, TheRaceEndsOnlyOnceTheBoatIsPastTheLine) {
    Load();
    ClearField();
    FinishLine* line = LineAt(60.0f);
    racing->racerCount = 0;
    Start();
    rb->constraints |= eng::RigidbodyConstraints::FreezePositionZ;  // each step checks exactly where it was put
    // 60.0 belongs to the values that must not count: standing exactly on the line is not past it,
    // while 60.01 below is.
    for (float z : {59.0f, 59.6f, 59.99f, 60.0f}) {
        SCOPED_TRACE(z);
        Place({0.0f, WaterAt(0.0f, z) + player->capsuleRadius(), z});
        Steps(1);
        ASSERT_FLOAT_EQ(player->transform()->position().z, z);
        EXPECT_FALSE(line->passed);
        EXPECT_EQ(logic->gameOverType, GameOverType::None);
    }
    Place({0.0f, WaterAt(0.0f, 60.01f) + player->capsuleRadius(), 60.01f});
    Steps(1);
    EXPECT_TRUE(line->passed);
    EXPECT_EQ(logic->gameOverType, GameOverType::WinRace);
}

TEST_F(RaceSetup, RacersAreSpawnedOnTheWaterUpToTheCountAndTheLastOneLeads) {
    Load();
    ClearField();
    // Without a template the call spawns nothing and must not use up a place.
    racing->GenerateRacer({0.0f, 3.0f, 50.0f});
    EXPECT_EQ(racing->racersSpawned, 0);

    eng::GameObject* botTemplate = engine->CreateTemplate("Bot");
    res->templates.bot = botTemplate->AddComponent<BotBoat>();
    racing->racerCount = 3;
    racing->GenerateRacer({-2.0f, 3.0f, 50.0f});
    racing->GenerateRacer({2.0f, 3.0f, -500.0f});  // no water under it: the asked height stays
    racing->GenerateRacer({0.0f, 3.0f, 60.0f});
    racing->GenerateRacer({0.0f, 3.0f, 70.0f});  // one too many
    EXPECT_EQ(racing->racersSpawned, 3);
    auto bots = racing->racerParent->gameObject()->GetComponentsInChildren<BotBoat>();
    ASSERT_EQ(bots.size(), 3u);
    // Over water the asked height of 3 is ignored and the bot sits 1 above the surface.
    EXPECT_FLOAT_EQ(bots[0]->transform()->position().y, WaterAt(-2.0f, 50.0f) + 1.0f);
    EXPECT_FLOAT_EQ(bots[1]->transform()->position().y, 3.0f);
    EXPECT_FALSE(bots[0]->isLeader);
    EXPECT_FALSE(bots[1]->isLeader);
    // The leader is the racer that fills the last place, here the third of three, not the last one
    // asked for.
    EXPECT_TRUE(bots[2]->isLeader);
    Steps(1);
    EXPECT_EQ(logic->pawns.size(), 4u) << "every racer registers before its first frame";
}

TEST_F(RaceSetup, TheTutorialHasNoRacers) {
    Load(false);
    // A template is supplied so that its absence cannot be the reason for the refusal.
    eng::GameObject* botTemplate = engine->CreateTemplate("Bot");
    res->templates.bot = botTemplate->AddComponent<BotBoat>();
    EXPECT_EQ(racing->racerCount, 0);
    racing->racerCount = 2;  // even when there is room, the tutorial refuses
    racing->GenerateRacer({0.0f, 3.0f, 50.0f});
    EXPECT_EQ(racing->racersSpawned, 0);
}

}  // namespace
