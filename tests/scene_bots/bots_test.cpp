/*
 * Runs the race scene through RaceFixture and checks how bots behave in it: the speed they get
 * from the level, the skins they pick, how they sink or drop out of the race, and when their place
 * label is drawn. A typical test loads the scene, sets the statics a bot reads, creates the bot
 * with NewBot and only then steps, because results are read after the bot's first frame. Those
 * statics outlive a bot, so a test sets the ones its result depends on. Label tests go through
 * DrawnStep, since the label's visibility also depends on the laid-out interface.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"
#include "engine/ui/CanvasSystem.h"
#include "game/boats/BotBoat.h"
#include "game/boats/RewardObject.h"
#include "game/shop/ShipSkin.h"
#include "game/world/LevelData.h"
#include "scene_race/RaceFixture.h"
#include "support/CaseName.h"

namespace {

class Bots : public RaceFixture {
protected:
    // Puts back the level and the player's ship, which are statics that would otherwise carry over
    // into the next test. The fixture's own teardown runs last.
    void TearDown() override {
        Var::startingLevel = 0;
        Var::selectedShipName = "SnowMobile2";
        RaceFixture::TearDown();
    }

    // A bot of the scene's template somewhere on the water, before its first frame.
    BotBoat* NewBot(float x, float z, bool leader = false) {
        // The water height is sampled at the same x and z, so the bot starts half a unit above the
        // surface wherever it is put. Being parented under racerParent is what lets SpawnedBots
        // find it.
        BotBoat* bot = eng::Instantiate(res->templates.bot.get(), eng::Vector3(x, WaterAt(x, z) + 0.5f, z),
                                        eng::IdentityQuat(), racing->racerParent.get());
        // Set before any step, because the tests expect the first frame to have worked out the
        // speed from this flag and to have registered a leader as The::leaderBot.
        if (bot) bot->isLeader = leader;
        return bot;
    }

    std::vector<BotBoat*> SpawnedBots() const {
        return racing->racerParent->gameObject()->GetComponentsInChildren<BotBoat>();
    }

    LevelData* Level() const { return The::world->currentlevel.get(); }

    // One physics step with the interface laid out as the renderer lays it out every frame, so
    // the labels see where the top bar really is.
    void DrawnStep() {
        if (eng::CanvasSystem* ui = eng::CanvasSystem::Get()) ui->UpdateLayout();
        Steps(1);
    }

    // Every bot but this one off the water, so that no other label gets in its way.
    void Alone(BotBoat* bot) {
        // The others are switched off, not destroyed, so a test can bring one back with
        // SetActive(true).
        for (BotBoat* b : SpawnedBots())
            if (b != bot) b->gameObject()->SetActive(false);
    }

    // The scene with one bot of our own on the water and no other, after a drawn first step: in a
    // started race when `racing`, else under the main menu.
    BotBoat* LoneBot(bool racing) {
        // The parameter hides the fixture's member of the same name in this body, while NewBot
        // still uses the member to reach racerParent. Alone comes last so that it covers every bot
        // found after the step and Start.
        Load();
        BotBoat* bot = NewBot(0.0f, 40.0f);
        DrawnStep();
        if (racing) Start();
        Alone(bot);
        return bot;
    }
};

// One row of the speed table: the inputs set before the bot exists, then the accepted ranges for
// the shared difficulty and for the bot's speed. Equal bounds mean that the result is fixed and
// not drawn.
struct SpeedCase {
    const char* name;
    int startingLevel;
    int presetDifficulty;  // what the static holds before the bot starts
    bool leader;
    int difficultyMin, difficultyMax;
    float speedMin, speedMax;
};
TESTSUPPORT_PRINT_CASE_NAME(SpeedCase)

class BotSpeed : public Bots, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(BotSpeed, FollowsTheDifficulty) {
    const SpeedCase& c = GetParam();
    Load();
    Var::startingLevel = c.startingLevel;
    // Written before the bot is created, so the first step meets either 0, which stands for no
    // draw yet, or a value left by an earlier bot of the race.
    BotBoat::difficultyLevel = c.presetDifficulty;
    BotBoat* bot = NewBot(0.0f, 40.0f, c.leader);
    ASSERT_NE(bot, nullptr);
    Steps(1);
    EXPECT_GE(BotBoat::difficultyLevel, c.difficultyMin);
    EXPECT_LE(BotBoat::difficultyLevel, c.difficultyMax);
    // The small margin absorbs float rounding in the bonus, which matters for rows whose lower and
    // upper bounds are the same.
    EXPECT_GE(bot->baseFastSpeed, c.speedMin - 1e-4f);
    EXPECT_LE(bot->baseFastSpeed, c.speedMax + 1e-4f);
    if (c.leader) {
        EXPECT_EQ(The::leaderBot.get(), bot);
    }
    // These hold for every row, whatever the level or the leader flag.
    EXPECT_FLOAT_EQ(bot->flipChance, 0.2f);
    EXPECT_GE(Pawn::baseNormalSpeed, 4.0f);
    EXPECT_LE(Pawn::baseNormalSpeed, 8.0f);
}
INSTANTIATE_TEST_SUITE_P(
    Table, BotSpeed,
    ::testing::Values(SpeedCase{"Level0", 0, 0, false, 0, 0, 35.0f, 41.0f},            // no bonus
                      SpeedCase{"Level10", 10, 0, false, 10, 10, 38.0f, 44.0f},        // bonus 3
                      SpeedCase{"Level10Leader", 10, 0, true, 10, 10, 44.5f, 44.5f},   // the leader: 41.5 + 3
                      SpeedCase{"Level39Leader", 39, 25, true, 39, 39, 53.2f, 53.2f},  // the level wins up to 39
                      SpeedCase{"Level40Drawn", 40, 0, false, 30, 49, 44.0f, 55.7f},   // drawn from 30..49
                      SpeedCase{"Level60Kept", 60, 45, true, 45, 45, 55.0f, 55.0f},    // already drawn this race: kept
                      SpeedCase{"Level200Leader", 200, 90, true, 90, 90, 61.5f, 61.5f},  // bonus capped at 20
                      SpeedCase{"Level200", 200, 90, false, 90, 90, 55.0f, 61.0f}),
    testsupport::CaseName());

// Three bots start in the same step with the static at 0. One draw has to explain the speeds of
// all three: if each bot drew for itself, the bonus computed from the final static would not fit
// the earlier ones.
TEST_F(Bots, HighLevelsShareOneDrawnDifficultyPerRace) {
    Load();
    Var::startingLevel = 55;
    BotBoat::difficultyLevel = 0;
    std::vector<BotBoat*> bots{NewBot(-3.0f, 40.0f), NewBot(0.0f, 45.0f), NewBot(3.0f, 50.0f, true)};
    Steps(1);
    int drawn = BotBoat::difficultyLevel;
    EXPECT_GE(drawn, 30);
    EXPECT_LE(drawn, 49);
    // No ceiling is needed here, since even the highest draw of 49 gives only 14.7, below the
    // limit of 20.
    const float bonus = 0.3f * static_cast<float>(drawn);
    EXPECT_NEAR(bots[2]->baseFastSpeed, 41.5f + bonus, 1e-4f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(bots[static_cast<size_t>(i)]->baseFastSpeed, 35.0f + bonus - 1e-4f);
        EXPECT_LE(bots[static_cast<size_t>(i)]->baseFastSpeed, 41.0f + bonus + 1e-4f);
    }
}

TEST_F(Bots, TheSharedDifficultyDrawCoversThirtyToFortyNine) {
    Load();
    Var::startingLevel = 55;
    std::set<int> drawn;
    for (uint32_t seedValue = 1; seedValue <= 60; ++seedValue) {
        // A fixed seed for each round makes the set of draws repeatable, so the spread checks
        // below don't pass or fail by luck.
        eng::Random::InitState(seedValue);
        BotBoat::difficultyLevel = 0;  // a new race
        BotBoat* bot = NewBot(0.0f, 40.0f);
        ASSERT_NE(bot, nullptr);
        Steps(1);
        drawn.insert(BotBoat::difficultyLevel);
        // The old bot is removed and a step run before the next round puts a new one at the same
        // spot.
        eng::Destroy(bot->gameObject());
        Steps(1);
    }
    ASSERT_FALSE(drawn.empty());
    EXPECT_GE(*drawn.begin(), 30);
    EXPECT_LE(*drawn.rbegin(), 49);
    // The checks leave some slack because 60 draws need not hit every one of the 20 values: one of
    // 30..32, one of 47..49 and 15 different values are enough.
    EXPECT_LE(*drawn.begin(), 32) << "the low end is reached";
    EXPECT_GE(*drawn.rbegin(), 47) << "the high end is reached";
    EXPECT_GE(drawn.size(), 15u) << "spread over the whole range";
}

// A level of six regular skins, two of them sailing boats and one the player's own.
TEST_F(Bots, SkinQueueNeverGivesThePlayersSkinNorASailingBoatEarly) {
    Load();
    LevelData* level = Level();
    ASSERT_NE(level, nullptr);
    level->regularRacers.clear();
    for (const char* name :
         {"SnowMobile2", "SailingBoat", "JetSki", "SailingBoatCat", "RubberDuck", "TugBoat", "Bathtub"})
        for (auto& s : logic->shipSkins)
            if (s && s->name() == name) level->regularRacers.push_back(s);
    // Guards the setup: a name not found among the ship skins would quietly shorten the list and
    // change which picks are possible. Without the player's RubberDuck and the two sailing boats,
    // four skins remain for the early picks, just enough to fill the queue of four.
    ASSERT_EQ(level->regularRacers.size(), 7u);
    Var::selectedShipName = "RubberDuck";

    for (uint32_t seedValue : {1u, 2u, 3u, 4u, 5u}) {
        eng::Random::InitState(seedValue);
        // An entry of -1 is a free slot. While one is left, a pick counts as early and sailing
        // boats are held back.
        BotBoat::usedSkins = std::deque<int>{-1, -1, -1, -1};
        BotBoat* bot = NewBot(0.0f, 40.0f);
        std::vector<std::string> picks;
        for (int i = 0; i < 12; ++i) {
            // Both the early flag and the copy of the queue are taken before the pick, because
            // GenerateSkin pushes its own index and would otherwise be compared with itself.
            bool early = std::count(BotBoat::usedSkins.begin(), BotBoat::usedSkins.end(), -1) > 0;
            std::deque<int> before = BotBoat::usedSkins;
            bot->GenerateSkin();
            ASSERT_NE(bot->currentSkin.get(), nullptr);
            std::string name = bot->currentSkin->name();
            EXPECT_NE(name, "RubberDuck");
            if (early) {
                EXPECT_EQ(name.find("SailingBoat"), std::string::npos) << "pick " << i;
            }
            // The queue keeps its length: a new index goes in at the back and the oldest entry
            // drops out. Its entries are positions in regularRacers, so the back one must lead to
            // the skin just worn.
            ASSERT_EQ(BotBoat::usedSkins.size(), 4u);
            int index = BotBoat::usedSkins.back();
            EXPECT_EQ(level->regularRacers[static_cast<size_t>(index)]->name(), name);
            EXPECT_EQ(std::find(before.begin(), before.end(), index), before.end()) << "a repeat of a recent pick";
            picks.push_back(name);
        }
        // This can't fail by chance. Once the four ordinary skins fill the queue, each of them is
        // a recent pick, so only a sailing boat is left for the next one.
        EXPECT_NE(std::find_if(picks.begin(), picks.end(),
                               [](const std::string& n) { return n.find("SailingBoat") != std::string::npos; }),
                  picks.end())
            << "sailing boats come once the queue is full";
        eng::Destroy(bot->gameObject());
        Steps(1);
    }
}

TEST_F(Bots, TooFewSkinsRepeatOneRatherThanGiveThePlayersOrAnEarlySailingBoat) {
    Load();
    LevelData* level = Level();
    level->regularRacers.clear();
    for (const char* name : {"SnowMobile2", "SailingBoat", "JetSki"})
        for (auto& s : logic->shipSkins)
            if (s && s->name() == name) level->regularRacers.push_back(s);
    Var::selectedShipName = "SnowMobile2";
    // JetSki has index 2, so four picks turn the queue from four times -1 into {2, 2, 2, 2}. With
    // no free slot left, the fifth pick may take SailingBoat, which is not a recent pick, and does
    // so instead of repeating JetSki.
    BotBoat::usedSkins = std::deque<int>{-1, -1, -1, -1};
    BotBoat* bot = NewBot(0.0f, 40.0f);
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        bot->GenerateSkin();  // must return even though no skin meets every rule
        ASSERT_NE(bot->currentSkin.get(), nullptr);
        names.push_back(bot->currentSkin->name());
    }
    // JetSki is the only skin for every rule; then a repeat beats an early sailing boat, and
    // once the queue is full the sailing boat comes as a fresh pick.
    EXPECT_EQ(names, (std::vector<std::string>{"JetSki", "JetSki", "JetSki", "JetSki", "SailingBoat"}));

    // SnowMobile2 was pushed first, so cutting the list to one entry leaves nothing a bot may
    // wear. The bot has to log this and still not end up in the player's skin.
    level->regularRacers.resize(1);  // the player's skin only
    eng::Log::StartCapture();
    bot->GenerateSkin();
    EXPECT_TRUE(eng::Log::Contains("has no regular racer skin for bots"));
    EXPECT_NE(bot->currentSkin->name(), "SnowMobile2");
}

TEST_F(Bots, FieldSpawnsUpToTheCountAndTheLeaderWearsTheBossSkin) {
    Load();
    racing->racerCount = 4;
    // The loop adds 10 before each call, so its first racer stands 40 units ahead of the player
    // and each later one 10 units further on.
    float z = player->transform()->position().z + 30.0f;
    while (racing->racersSpawned < racing->racerCount) racing->GenerateRacer({0.0f, 3.0f, z += 10.0f});
    // One call beyond the limit, which must add nobody: the count below stays at 4.
    racing->GenerateRacer({0.0f, 3.0f, z + 10.0f});
    Steps(1);
    auto bots = SpawnedBots();
    ASSERT_EQ(bots.size(), 4u);
    BotBoat* leader = nullptr;
    for (BotBoat* b : bots)
        if (b->isLeader) leader = b;
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(The::leaderBot.get(), leader);
    ASSERT_NE(leader->currentSkin.get(), nullptr);
    EXPECT_EQ(leader->currentSkin->name(), Level()->bossRacer->name());
    for (BotBoat* b : bots) {
        ASSERT_NE(b->currentSkin.get(), nullptr);
        EXPECT_NE(b->currentSkin->name(), Var::selectedShipName);
        // All bots share the same level bonus, so the comparison comes down to 41.5 for the leader
        // against at most 41 for the rest.
        if (b != leader) {
            EXPECT_LT(b->baseFastSpeed, leader->baseFastSpeed);
        }
    }
}

TEST_F(Bots, UpsideDownOnTheWaterSinks) {
    Load();
    BotBoat* bot = NewBot(0.0f, 40.0f);
    Steps(1);
    Start();
    // Gives the bot time to drop the half unit onto the water. The two checks after it make sure
    // that the crash comes from the roll and not from the fall.
    StepSeconds(0.5f);
    ASSERT_FALSE(bot->inAir);
    ASSERT_FALSE(bot->crashed);
    bot->body->SetRotation(eng::Euler(0.0f, 0.0f, 180.0f));
    Steps(1);
    EXPECT_TRUE(bot->crashed);
    EXPECT_EQ(bot->crashType, Pawn::CrashType::Sinking);
    EXPECT_FALSE(bot->positionText->gameObject()->activeSelf()) << "a wreck shows no place";
}

TEST_F(Bots, FarBehindThePlayerIsRemovedButStillCounted) {
    Load();
    Start();
    int spawned = racing->racersSpawned;
    // Leaves room for exactly one more racer, so the call below is sure to be allowed and the
    // final count can be compared with a known number.
    racing->racerCount = spawned + 1;
    float pz = player->transform()->position().z;
    racing->GenerateRacer({0.0f, 3.0f, pz + 20.0f});
    ASSERT_EQ(racing->racersSpawned, spawned + 1);
    Steps(1);
    BotBoat* bot = nullptr;
    for (BotBoat* b : SpawnedBots())
        if (b->transform()->position().z > pz + 10.0f) bot = b;
    ASSERT_NE(bot, nullptr);
    // The Ref turns false when the bot is destroyed, which the raw pointer can't show. After the
    // removal the pointer serves only to check that no entry in the list of pawns still has that
    // address.
    eng::Ref<BotBoat> ref = bot;

    // The distance is taken from the player's position at this moment, not from pz, because the
    // race is running. The two placements, 249 and 260 behind, bracket the limit from both sides.
    bot->body->SetPosition({0.0f, 1.0f, player->transform()->position().z - 249.0f});
    Steps(1);
    ASSERT_TRUE(ref) << "249 behind is still in the race";
    bot->body->SetPosition({0.0f, 1.0f, player->transform()->position().z - 260.0f});
    Steps(2);
    EXPECT_FALSE(ref);
    for (auto& p : logic->pawns) EXPECT_NE(p.get(), static_cast<Pawn*>(bot));
    // The count must not fall. It equals racerCount now, and a lower value would let GenerateRacer
    // send in a replacement for the removed bot.
    EXPECT_EQ(racing->racersSpawned, spawned + 1);
}

TEST_F(Bots, PlaceLabelShowsTheOrdinalAndHidesUnderTheCrown) {
    Load();
    BotBoat* bot = NewBot(0.0f, 40.0f);
    Steps(1);
    Start();
    // Sets the text at once, without a frame. The next step ranks the bot anew and may replace the
    // 3, which is why the later checks compare with racePosition and not with a fixed text.
    bot->SetPosition(3);
    EXPECT_EQ(bot->positionText->text(), "3rd");
    Steps(1);  // the ranking runs every race frame and the outlines follow the label
    EXPECT_EQ(bot->positionText->text(), BotBoat::PlaceText(bot->racePosition));
    EXPECT_EQ(bot->positionTextOutline->text(), bot->positionText->text());
    EXPECT_EQ(bot->positionTextOutline2->text(), bot->positionText->text());
    // Set before first place is given, so that the reward object can take the label's place.
    // Dropping to second must bring the label back with the new text.
    Var::tutorialCompleted = true;
    bot->SetPosition(1);
    ASSERT_NE(bot->rewardObject.get(), nullptr);
    EXPECT_TRUE(bot->rewardObject->gameObject()->activeSelf());
    EXPECT_FALSE(bot->positionText->gameObject()->activeSelf());
    bot->SetPosition(2);
    EXPECT_TRUE(bot->positionText->gameObject()->activeSelf());
    EXPECT_EQ(bot->positionText->text(), "2nd");
}

TEST_F(Bots, PlaceLabelsFollowTheRankingFrameByFrame) {
    Load();
    BotBoat* a = NewBot(-2.0f, 40.0f);
    BotBoat* b = NewBot(2.0f, 60.0f);
    Steps(1);
    Start();
    auto labelsMatch = [&] {
        for (BotBoat* bot : {a, b}) EXPECT_EQ(bot->positionText->text(), BotBoat::PlaceText(bot->racePosition));
    };
    Steps(1);
    ASSERT_LT(b->racePosition, a->racePosition);
    labelsMatch();
    // Bot a jumps from behind b to 20 units ahead of it, so b should fall to exactly the place a
    // had. This holds only while no other racer stands between the two, as one would then take
    // that place.
    const int aheadOfA = a->racePosition;
    a->body->SetPosition({-2.0f, 1.0f, b->transform()->position().z + 20.0f});  // a overtakes b
    Steps(1);
    EXPECT_LT(a->racePosition, b->racePosition);
    EXPECT_EQ(b->racePosition, aheadOfA);
    labelsMatch();
    Steps(2);  // places held: the labels stay as they are
    EXPECT_LT(a->racePosition, b->racePosition);
    labelsMatch();
}

// Where a bot's label may be drawn: only over the race itself. Points are given in the main
// camera's viewport (x, y in 0..1, z = distance ahead); the bot is put there for one frame.
struct LabelCase {
    // The case name is free text with spaces, so it is printed through PrintTo and not used as
    // part of the test's name.
    const char* what;
    bool racing;  // false: the main menu covers the race
    eng::Vector3 viewport;
    bool shown;
};
[[maybe_unused]] inline void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.what; }

class BotLabel : public Bots, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(BotLabel, OnlyOverTheRace) {
    const LabelCase& c = GetParam();
    // LoneBot has already run a drawn step, and a started race has its camera in use by now, so
    // the viewport point below is turned into a world position from the current view.
    BotBoat* bot = LoneBot(c.racing);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    bot->body->SetPosition(cam->ViewportToWorldPoint(c.viewport));
    // Without this the bot would carry its speed into the step and could leave the chosen point
    // before the label is judged.
    bot->body->SetVelocity(eng::Vector3(0.0f));
    DrawnStep();
    EXPECT_EQ(bot->labelShown(), c.shown) << c.what;
    // Hidden here is a state apart from the active flag. The label object stays active, so
    // activeSelf alone doesn't tell whether the label is seen; labelShown does.
    ASSERT_TRUE(bot->positionText->gameObject()->activeSelf()) << "hidden without switching the label off";
}
// The whole label counts, not just its centre: at x = 0.99 the point is still inside the picture,
// but the text would run over the edge. Heights 0.93 and 0.8 lie on either side of the top bar's
// lower edge.
INSTANTIATE_TEST_SUITE_P(Table, BotLabel,
                         ::testing::Values(LabelCase{"mid-picture", true, {0.5f, 0.5f, 30.0f}, true},
                                           LabelCase{"mid-picture under the menu", false, {0.5f, 0.5f, 30.0f}, false},
                                           LabelCase{"behind the camera", true, {0.5f, 0.5f, -10.0f}, false},
                                           LabelCase{"off the left edge", true, {-0.3f, 0.5f, 20.0f}, false},
                                           LabelCase{"cut by the right edge", true, {0.99f, 0.5f, 20.0f}, false},
                                           LabelCase{"under the top bar", true, {0.5f, 0.93f, 40.0f}, false},
                                           LabelCase{"just below the top bar", true, {0.5f, 0.8f, 40.0f}, true}));

TEST_F(Bots, PlaceLabelKeepsItsSizeOnScreen) {
    Load();
    BotBoat* bot = NewBot(0.0f, 40.0f);
    DrawnStep();
    Start();
    Alone(bot);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    float heights[2];
    // The far bot is five times as far away, so a label of fixed world size would shrink to a
    // fifth on screen. The check at the end allows a difference of 5 percent.
    const float distances[2] = {12.0f, 60.0f};
    for (int i = 0; i < 2; ++i) {
        bot->body->SetPosition(cam->ViewportToWorldPoint({0.5f, 0.5f, distances[i]}));
        DrawnStep();
        ASSERT_TRUE(bot->labelShown());
        eng::Transform* t = bot->positionText->transform();
        // Line height times world scale gives the height in world units. Projecting the points
        // half of it above and below the centre, along the camera's up direction, turns that into
        // pixels.
        const float h = bot->positionText->lineHeight() * t->lossyScale().y;
        heights[i] = cam->WorldToScreenPoint(t->position() + cam->transform()->up() * (0.5f * h)).y -
                     cam->WorldToScreenPoint(t->position() - cam->transform()->up() * (0.5f * h)).y;
        // anchored just over its own boat
        const eng::Vector3 boat = cam->WorldToScreenPoint(cam->BentWorldPoint(bot->transform()->position()));
        const eng::Vector3 label = cam->WorldToScreenPoint(t->position());
        EXPECT_NEAR(label.x, boat.x, 0.5f * heights[i]);  // the camera leans a little
        EXPECT_GT(label.y, boat.y);
        // Limits are given in label heights, so they mean the same at both distances and at any
        // screen size.
        EXPECT_LT(label.y - boat.y, 2.5f * heights[i]);
    }
    // Keeps the ratio below meaningful, as two labels shrunk to almost nothing could also match.
    EXPECT_GT(heights[0], 10.0f);
    EXPECT_NEAR(heights[1] / heights[0], 1.0f, 0.05f) << "near " << heights[0] << " px, far " << heights[1] << " px";
}

TEST_F(Bots, OfTwoLabelsThatWouldRunTogetherTheNearerBotKeepsItsOwn) {
    Load();
    BotBoat* nearBot = NewBot(0.0f, 40.0f);
    BotBoat* farBot = NewBot(0.0f, 40.0f);
    DrawnStep();
    Start();
    Alone(nearBot);
    // Alone has just switched this bot off together with the scene's others, so it has to be
    // turned on again.
    farBot->gameObject()->SetActive(true);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    // one just behind the other: their labels land on nearly the same spot
    nearBot->body->SetPosition(cam->ViewportToWorldPoint({0.5f, 0.45f, 30.0f}));
    // Two units further away than the other bot and shifted by only 0.01 and 0.02 of the picture,
    // so the labels overlap and distance decides which one stays.
    farBot->body->SetPosition(cam->ViewportToWorldPoint({0.51f, 0.47f, 32.0f}));
    DrawnStep();
    EXPECT_TRUE(nearBot->labelShown());
    EXPECT_FALSE(farBot->labelShown());
    // apart across the picture both show
    farBot->body->SetPosition(cam->ViewportToWorldPoint({0.8f, 0.47f, 32.0f}));
    DrawnStep();
    EXPECT_TRUE(nearBot->labelShown());
    EXPECT_TRUE(farBot->labelShown());
}

// The label fades out between 60 and 80 units from the camera, measured from where the label
// stands once its boat has moved (before the boat places it again): the same bits as its pose
// read from its transform.
struct FadeCase {
    const char* what;
    float distance;  // along the camera's view
    eng::Vector3 turn;
};
[[maybe_unused]] inline void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.what; }

class BotLabelFade : public Bots, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(BotLabelFade, FromWhereTheLabelStands) {
    const FadeCase& c = GetParam();
    BotBoat* bot = LoneBot(true);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    DrawnStep();  // the label is placed over the boat
    eng::Transform* boat = bot->transform();
    // Moves the transform and not the body, so the label swings round with its boat at once.
    // Turned upside down, for example, it ends up on the other side of the boat and at another
    // distance from the camera.
    boat->SetPositionAndRotation(cam->ViewportToWorldPoint({0.5f, 0.5f, c.distance}), eng::Euler(c.turn));
    const float d = eng::Distance(bot->positionText->transform()->position(), cam->transform()->position());
    // A distance of 60 gives 1, 70 gives 0.5 and 80 gives 0; the clamp holds the value outside
    // that range. It uses the label's measured distance, since the table gives only the boat's.
    const float expected = eng::Mathf::Clamp01(4.0f - d / 20.0f);
    // Called directly and not through a step, so nothing else can move the boat, camera or label
    // between the measurement and the fade.
    bot->Update();
    EXPECT_EQ(bot->positionText->alpha(), expected) << c.what << " at " << d;
    EXPECT_EQ(bot->positionTextOutline->alpha(), expected) << c.what;
}
INSTANTIATE_TEST_SUITE_P(Table, BotLabelFade,
                         ::testing::Values(FadeCase{"near, upright", 20.0f, {0.0f, 0.0f, 0.0f}},
                                           FadeCase{"fading, turned and rolled", 66.0f, {12.0f, 37.0f, -25.0f}},
                                           FadeCase{"fading, upside down", 71.0f, {180.0f, 10.0f, 0.0f}},
                                           FadeCase{"gone", 95.0f, {0.0f, -90.0f, 5.0f}}));

// The numbers 11 to 13 take "th" although they end in 1, 2 and 3, while 21 and 22 go back to the
// usual endings. PlaceText is called without a scene or a bot.
TEST(BotPlaceText, Ordinals) {
    const std::pair<int, const char*> cases[] = {{0, "0th"},   {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                 {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}};
    for (const auto& [place, text] : cases) EXPECT_EQ(BotBoat::PlaceText(place), text);
}

}  // namespace
