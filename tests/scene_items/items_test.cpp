/*
 * Checks ramps, spawners, obstacles and coins inside a loaded race. The fixture loads the scene
 * and then holds the boat still, so that an item can be placed at a known distance from it or from
 * the camera. A test builds its item by hand, then either calls the item's method directly or runs
 * steps and lets its own frame code act. Results are read from shared state such as
 * Var::scoreInRun, Var::rampJumps and the logic's coin list. The counters carry over from case to
 * case, so they are compared with a value taken just before.
 */
#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Vector.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/world/Item.h"
#include "game/world/JumpRamp.h"
#include "game/world/Obstacle.h"
#include "scene_race/RaceFixture.h"

namespace {

class ItemsTest : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load();
        // Hold the boat still: collection and launches are measured against where it stands.
        player->SetEnabled(false);
        // A kinematic body is not moved by gravity or forces. The launch test turns this off
        // again, because there the body's velocity is the result.
        rb->isKinematic = true;
    }
    eng::GameObject* Object(const std::string& name, const eng::Vector3& pos = eng::Vector3(0.0f)) {
        eng::GameObject* g = engine->CreateObject(name);
        g->transform()->SetPosition(pos);
        return g;
    }
    // The z of the camera decides how an item is treated: the tests place items ahead of it to
    // keep them alive, and behind it to have them count as passed.
    float CamZ() const { return The::gameCamera->transform()->position().z; }
    JumpRamp* Ramp(float pitch, float width, float push) {
        eng::GameObject* g = Object("TestRamp", {0.0f, 0.0f, player->transform()->position().z + 5.0f});
        auto* ramp = g->AddComponent<JumpRamp>();
        eng::GameObject* dir = engine->CreateObject("Direction", g->transform());
        // A negative turn about x tips the forward axis upwards. With a pitch of 30 the direction
        // has an upward part of sin 30 = 0.5.
        dir->transform()->SetLocalRotation(eng::Euler(-pitch, 0.0f, 0.0f));
        ramp->direction = dir->transform();
        ramp->width = width;
        ramp->pushMultiplier = push;
        return ramp;
    }
};

TEST_F(ItemsTest, RampLaunchesEachBoatOnceAndAimsByOffset) {
    rb->isKinematic = false;
    // In the middle of the ramp the launch is 0.5 * sqrt(1 + 400) * 1.5, about 15.02 upwards. A
    // fifth of the width to either side leaves 0.65 of that, about 9.76. From two fifths outwards
    // it stays at 0.3, about 4.51, even when the boat is well past the edge.
    const float width = 10.0f, push = 1.5f, speed = 20.0f, up = std::sin(glm::radians(30.0f));
    struct Case {
        float offset;
        float aim;
    } cases[] = {
        {0.0f, 1.0f}, {0.2f * width, 0.65f}, {-0.2f * width, 0.65f}, {0.4f * width, 0.3f}, {0.9f * width, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A ramp launches the same boat once, so each offset needs a new one.
        JumpRamp* ramp = Ramp(30.0f, width, push);
        eng::Vector3 p = player->transform()->position();
        player->transform()->SetPosition({ramp->transform()->position().x + c.offset, p.y, p.z});
        rb->SetVelocity({1.0f, 0.0f, speed});
        const int jumps = Var::rampJumps, total = Var::rampJumpsTotal;
        // The case before has left the flag on, so it is cleared to show that this launch sets it.
        player->rampJump = false;
        ramp->Use(player);
        const float launchedSpeed = std::sqrt(1.0f + speed * speed);
        EXPECT_NEAR(rb->velocity().y, up * launchedSpeed * push * c.aim, 1e-3f);
        EXPECT_FLOAT_EQ(rb->velocity().x, 1.0f);  // the player keeps its sideways speed
        EXPECT_FLOAT_EQ(rb->velocity().z, speed);
        EXPECT_TRUE(player->rampJump);
        EXPECT_EQ(Var::rampJumps, jumps + 1);
        EXPECT_EQ(Var::rampJumpsTotal, total + 1);

        // Puts the upward speed back to 0, so that a second launch would show as a non-zero y.
        rb->SetVelocity({1.0f, 0.0f, speed});
        ramp->Use(player);  // a second touch does nothing
        EXPECT_FLOAT_EQ(rb->velocity().y, 0.0f);
        EXPECT_EQ(Var::rampJumps, jumps + 1);
        eng::Destroy(ramp->gameObject());
    }
}

TEST_F(ItemsTest, RampGivesComputerBoatsFullAimAndDropsTheirSideways) {
    eng::GameObject* g = Object("Bot", player->transform()->position() + eng::Vector3(4.0f, 0.0f, 0.0f));
    g->SetActive(false);  // only its body and pose matter here
    auto* bot = g->AddComponent<Pawn>();
    bot->body = g->AddComponent<eng::Rigidbody>();
    bot->body->SetVelocity({3.0f, 0.0f, 20.0f});
    JumpRamp* ramp = Ramp(30.0f, 10.0f, 1.0f);
    const int jumps = Var::rampJumps;
    ramp->Use(bot);
    const eng::Vector3 v = bot->body->velocity();
    // The launch counts the whole speed, sqrt(9 + 400), about 20.22, so y is about 10.11. The
    // sideways 3 still goes into that figure although it is gone from the velocity afterwards.
    EXPECT_NEAR(v.y, 0.5f * std::sqrt(9.0f + 400.0f), 1e-3f);
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 20.0f);
    // The jump counter belongs to the player, so a launch of another boat leaves it as it was.
    EXPECT_EQ(Var::rampJumps, jumps);
    // 100 units off the middle of a ramp 3 wide still gives full aim, because the first argument
    // says that the boat is not the player's.
    EXPECT_EQ(JumpRamp::Aim(false, 100.0f, 3.0f), 1.0f);
}

TEST_F(ItemsTest, RampTakesStrengthAndWidthFromItsLook) {
    // Width 3 and push 7 differ from the values expected below, so the test passes only if the
    // ramp replaces both. The new width of 5 is the x size of the box.
    JumpRamp* ramp = Ramp(20.0f, 3.0f, 7.0f);
    ramp->gameObject()->AddComponent<eng::MeshFilter>(eng::meshes::Box({5.0f, 4.0f, 8.0f}));
    ramp->gameObject()->AddComponent<eng::MeshRenderer>();
    Steps(1);
    EXPECT_NEAR(ramp->pushMultiplier, 2.0f, 1e-4f);
    EXPECT_NEAR(ramp->width, 5.0f, 1e-4f);
}

TEST_F(ItemsTest, RampSpawnerScalesOnlyBigRampsAndRemovesItself) {
    ASSERT_TRUE(res->templates.smallRamp && res->templates.bigRamp);
    for (auto type : {RampSpawner::Type::Small, RampSpawner::Type::Big, RampSpawner::Type::Long}) {
        eng::GameObject* parent = Object("Holder", {0.0f, 0.0f, CamZ() + 50.0f});
        eng::GameObject* g = engine->CreateObject("Spawner", parent->transform());
        // Kept inactive until type and scale are set, so that the spawner cannot act on half of
        // its settings.
        g->SetActive(false);
        g->transform()->SetLocalScale({2.0f, 1.0f, 2.0f});
        g->AddComponent<RampSpawner>()->type = type;
        g->SetActive(true);
        Steps(1);
        // The ramp is looked for under the holder because the spawner is gone after the step, and
        // its own object with it.
        auto ramps = parent->GetComponentsInChildren<JumpRamp>(true);
        EXPECT_EQ(parent->GetComponentsInChildren<RampSpawner>(true).size(), 0u);
        // A Long spawner has no ramp to lay here, but it has still removed itself, as the check
        // above shows.
        if (type == RampSpawner::Type::Long) {
            EXPECT_TRUE(ramps.empty());
            continue;
        }
        ASSERT_EQ(ramps.size(), 1u);
        // A big ramp takes the scale of its spawner, while a small one keeps the scale of its
        // template although the spawner was scaled as well.
        eng::Vector3 expect = type == RampSpawner::Type::Big ? eng::Vector3(2.0f, 1.0f, 2.0f)
                                                             : res->templates.smallRamp->transform()->localScale();
        EXPECT_EQ(ramps[0]->transform()->localScale(), expect);
        EXPECT_TRUE(ramps[0]->gameObject()->activeInHierarchy());
    }
}

// --- obstacles --------------------------------------------------------------------------

TEST_F(ItemsTest, ObstacleKindsTakeTheirOwnLevelEntry) {
    using T = Obstacle::Type;
    LevelData level;
    level.obstacleMaterial = eng::Material::Create("Standard", "TestObstacles");
    struct Case {
        T type;
        // Points into level itself, so filling an entry through this table changes the data that
        // SetGraphics reads.
        LevelData::ObstacleData* entry;
    } cases[] = {{T::Barrel, &level.obstacles.barrel},
                 {T::BigBouy, &level.obstacles.bigBouy},
                 {T::Pole, &level.obstacles.pole},
                 {T::Net, &level.obstacles.net},
                 {T::SmallTriangleBouy, &level.obstacles.smallBouy1},
                 {T::SmallRoundBouy, &level.obstacles.smallBouy2}};
    // The entries are filled before the first obstacle is tried. A type that looked up the wrong
    // entry would then get another mesh and fail, instead of finding an empty entry.
    for (auto& c : cases) {
        c.entry->replaceType = LevelData::ObstacleData::ReplaceType::Mesh;
        c.entry->mesh = eng::meshes::Box(eng::Vector3(1.0f + static_cast<float>(c.type)));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        eng::GameObject* g = Object("Obstacle");
        auto* o = g->AddComponent<Obstacle>();
        o->type = c.type;
        o->filter = g->AddComponent<eng::MeshFilter>(eng::meshes::Box(eng::Vector3(0.1f)));
        o->rend = g->AddComponent<eng::MeshRenderer>();
        o->SetGraphics(level);
        EXPECT_EQ(o->filter->sharedMesh, c.entry->mesh);
        EXPECT_EQ(o->rend->sharedMaterial(), level.obstacleMaterial);
    }
    // Keep, and an entry without its mesh, change nothing.
    for (auto rt : {LevelData::ObstacleData::ReplaceType::KeepOriginal, LevelData::ObstacleData::ReplaceType::Mesh}) {
        // Clears the mesh set by the loop above, so that the second round asks for a mesh and has
        // none to give.
        level.obstacles.pole = {};
        level.obstacles.pole.replaceType = rt;
        eng::GameObject* g = Object("Pole");
        auto* o = g->AddComponent<Obstacle>();
        o->type = T::Pole;
        auto own = eng::meshes::Box(eng::Vector3(0.1f));
        o->filter = g->AddComponent<eng::MeshFilter>(own);
        // No renderer is set on this obstacle, so the call also has to manage without one.
        o->SetGraphics(level);
        EXPECT_EQ(o->filter->sharedMesh, own);
    }
}

TEST_F(ItemsTest, ObstacleTemplateEntryReplacesItOrLogsWhenTheTemplateRestylesToo) {
    eng::GameObject* tg = engine->CreateTemplate("BuoyTemplate");
    auto* tmpl = tg->AddComponent<Obstacle>();
    LevelData level;
    level.obstacles.barrel.replaceType = LevelData::ObstacleData::ReplaceType::Template;
    level.obstacles.barrel.template_ = tmpl;

    eng::GameObject* parent = Object("Piece", {0.0f, 0.0f, CamZ() + 40.0f});
    // Builds a barrel under the holder with a placement of its own, which the clone has to take
    // over.
    auto make = [&](const char* name) {
        eng::GameObject* g = engine->CreateObject(name, parent->transform());
        g->transform()->SetLocalPosition({1.0f, 0.0f, 2.0f});
        g->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
        auto* o = g->AddComponent<Obstacle>();
        o->type = Obstacle::Type::Barrel;
        return o;
    };

    // A template that sets its own graphics is refused: the message names both objects, the barrel
    // stays on, and the holder still has one child.
    tmpl->autoSetGraphics = true;
    eng::Log::StartCapture();
    Obstacle* kept = make("Barrel7");
    kept->SetGraphics(level);
    EXPECT_TRUE(eng::Log::Contains(
        "Barrel7 can't spawn BuoyTemplate, because autoSetGraphics is set to True on it. Please disable it"));
    EXPECT_TRUE(kept->gameObject()->activeSelf());
    EXPECT_EQ(parent->transform()->childCount(), 1);

    tmpl->autoSetGraphics = false;
    Obstacle* replaced = make("Barrel8");
    replaced->SetGraphics(level);
    EXPECT_FALSE(replaced->gameObject()->activeSelf());
    // The replaced barrel is switched off but not removed, so the holder has Barrel7, Barrel8 and
    // the clone, in that order. The clone is therefore child 2.
    ASSERT_EQ(parent->transform()->childCount(), 3);
    eng::Transform* clone = parent->transform()->GetChild(2);
    EXPECT_EQ(clone->localPosition(), eng::Vector3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(clone->localScale(), eng::Vector3(1.5f));
}

TEST_F(ItemsTest, SpawnRandomObjectsButOneHidesExactlyOne) {
    // The choice is random, so a few rounds are run. The count of visible variants has to hold
    // whichever one is picked.
    for (int round = 0; round < 5; ++round) {
        eng::GameObject* g = Object("Variants");
        // The lists are filled while the objects are inactive, because the choice is made once
        // they are switched on.
        g->SetActive(false);
        auto* s = g->AddComponent<SpawnRandomObjectsButOne>();
        for (int i = 0; i < 3; ++i) s->templateList.push_back(engine->CreateObject("V", g->transform()));
        auto* one = Object("OnlyOne");
        one->SetActive(false);
        auto* r = one->AddComponent<SpawnRandomObjects>();
        for (int i = 0; i < 3; ++i) r->templateList.push_back(engine->CreateObject("W", one->transform()));
        g->SetActive(true);
        one->SetActive(true);
        Steps(1);
        int shown = 0, shownOne = 0;
        for (auto& v : s->templateList) shown += v->activeSelf() ? 1 : 0;
        for (auto& v : r->templateList) shownOne += v->activeSelf() ? 1 : 0;
        // Of three variants the first component hides one and shows two, and the other shows one
        // and hides two.
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(shownOne, 1);
    }
}

TEST_F(ItemsTest, TemplateSpawnerClonesByIdAndReplacesItself) {
    eng::GameObject* tmpl = engine->CreateTemplate("Deco");
    tmpl->transform()->SetLocalScale({3.0f, 3.0f, 3.0f});
    eng::GameObject* parent = Object("Holder", {0.0f, 0.0f, CamZ() + 50.0f});
    eng::GameObject* g = engine->CreateObject("Spawner", parent->transform());
    g->SetActive(false);
    g->transform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
    auto* sp = g->AddComponent<TemplateSpawner>();
    // With Manually set, switching the object on spawns nothing, so the clones below come from the
    // calls made here.
    sp->spawn = TemplateSpawner::SpawnType::Manually;
    sp->templateList = {tmpl->transform()};
    g->SetActive(true);
    EXPECT_EQ(sp->Spawn(), nullptr);  // no single template set
    EXPECT_EQ(sp->Spawn(-1), nullptr);
    // The list has one entry, so 0 is the sole valid id. An id on either side of it gives null.
    EXPECT_EQ(sp->Spawn(1), nullptr);
    sp->scale = TemplateSpawner::TransformType::Original;
    eng::Transform* clone = sp->Spawn(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->position(), g->transform()->position());
    // With Original the clone keeps the template's scale of 3, but it still stands where the
    // spawner stands.
    EXPECT_EQ(clone->localScale(), eng::Vector3(3.0f));

    // Replacing hangs the clone under the spawner's parent and removes the spawner. It also gives
    // the clone the spawner's scale of 2, although the scale mode is still Original and the
    // template has 3.
    sp->replace = true;
    g->transform()->SetLocalScale({2.0f, 2.0f, 2.0f});
    eng::Transform* replaced = sp->Spawn(0);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->parent(), parent->transform());
    EXPECT_EQ(replaced->localScale(), eng::Vector3(2.0f));
    // The spawner is still there when Spawn returns, and the step lets its removal take effect.
    Steps(1);
    EXPECT_FALSE(engine->Find("Spawner"));
}

// --- coins ------------------------------------------------------------------------------

class CoinTest : public ItemsTest {
protected:
    // Makes a coin at the given place. With meshes it starts on the detailed one, and both are
    // kept in the fixture so that a test can compare what the coin shows.
    CurrencyItem* Coin(const eng::Vector3& pos, bool withMeshes = false) {
        eng::GameObject* g = Object("TestCoin", pos);
        auto* coin = g->AddComponent<CurrencyItem>();
        if (withMeshes) {
            high = eng::meshes::Box(eng::Vector3(1.0f));
            low = eng::meshes::Box(eng::Vector3(0.5f));
            coin->filter = g->AddComponent<eng::MeshFilter>(high);
            coin->highDetailMesh = high;
            coin->lowDetailMesh = low;
        }
        return coin;
    }
    eng::Vector3 PlayerPos() const { return player->transform()->position(); }
    eng::MeshPtr high, low;
};

TEST_F(CoinTest, CollectedOnlyStrictlyInsideItsRadius) {
    Var::earningLevel = 2;
    // Across, along the course (ahead and behind) and aslant: within the radius along the
    // course is not yet within it.
    struct Case {
        // The distance is measured in all three directions against a radius of 1. Offsets of 0.6
        // and 0.6 give 0.85 and are inside, while 0.75 and 0.75 give 1.06 and are outside although
        // neither reaches 1 alone. Height counts too: 0.7 up and 0.75 behind give 1.03.
        eng::Vector3 offset;
        bool collected;
    } cases[] = {{{0.9f, 0.0f, 0.0f}, true},   {{1.0f, 0.0f, 0.0f}, false}, {{1.5f, 0.0f, 0.0f}, false},
                 {{0.0f, 0.0f, 0.9f}, true},   {{0.0f, 0.0f, -0.9f}, true}, {{0.0f, 0.0f, 1.0f}, false},
                 {{0.0f, 0.0f, -1.0f}, false}, {{0.6f, 0.0f, 0.6f}, true},  {{0.75f, 0.0f, 0.75f}, false},
                 {{0.0f, 0.7f, -0.75f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(eng::ToString(c.offset));
        CurrencyItem* coin = Coin(PlayerPos() + c.offset);
        // A collected coin may be destroyed within the step, so it is reached through a Ref
        // afterwards. Both a coin that is gone and one marked as collected count as picked up.
        eng::Ref<CurrencyItem> ref = coin;
        const double before = Var::scoreInRun;
        Steps(1);
        EXPECT_EQ(!ref || ref->collected(), c.collected);
        EXPECT_EQ(Var::scoreInRun > before, c.collected);
        // A coin that was not collected is taken away, so that it cannot affect the next offset.
        if (ref) eng::Destroy(ref->gameObject());
        Steps(1);
    }
}

TEST_F(CoinTest, PaysOneAtFirstEarningsLevelAndThreeAbove) {
    ASSERT_NE(res->sounds.coinCollect, nullptr) << "the scene has a pick-up sound";
    struct Case {
        int level;
        // The multiplier is 1.1 at level 2 and 1.3 at level 4, so three coins pay 3.3 and 3.9.
        double pay;  // 1 coin at level 1, else 3, times the level's earnings multiplier
    } cases[] = {{1, 1.0}, {2, 3.3}, {4, 3.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Var::earningLevel = c.level;
        const double before = Var::scoreInRun;
        // Cleared so that the last entry has to come from this coin and not from the case before.
        Audio::played.clear();
        // Placed right on the boat, at distance 0, so a single step collects it.
        Coin(PlayerPos());
        Steps(1);
        EXPECT_NEAR(Var::scoreInRun - before, c.pay, 1e-6);
        ASSERT_FALSE(Audio::played.empty());
        EXPECT_EQ(Audio::played.back().clip, res->sounds.coinCollect->name);
        Steps(2);  // the coin is gone: nothing more is paid
        EXPECT_NEAR(Var::scoreInRun - before, c.pay, 1e-6);
    }
}

TEST_F(CoinTest, MissedCoinLogsItsPositionAndClearsTheFlag) {
    // Set to true first, because the test is about a missed coin turning it off.
    logic->allCoinsCollected = true;
    // Two units behind the camera, so the coin counts as passed as soon as it is looked at.
    const eng::Vector3 pos{3.4f, 0.5f, CamZ() - 2.0f};
    eng::Log::StartCapture();
    CurrencyItem* coin = Coin(pos);
    eng::Ref<CurrencyItem> ref = coin;
    Steps(3);  // registered before its first frame, removed when passed
    EXPECT_FALSE(ref);
    EXPECT_TRUE(eng::Log::Contains("Coin not collected! Pos: " + eng::ToString(pos)));
    EXPECT_TRUE(eng::Log::Contains("Coin not collected! Pos: (3.4, 0.5, "));
    EXPECT_FALSE(logic->allCoinsCollected);
    // The coin has been destroyed, so its pointer serves as an address to compare with and is not
    // followed.
    for (auto& c : logic->generatedCoins) EXPECT_NE(c.get(), coin);
}

TEST_F(CoinTest, SwitchedOffCoinDestroyedQuietly) {
    logic->allCoinsCollected = true;
    // Twenty units ahead of the boat it is neither collected nor passed in the step that follows.
    CurrencyItem* coin = Coin(PlayerPos() + eng::Vector3(0.0f, 0.0f, 20.0f));
    Steps(1);
    // Destroying a coin that is switched off does not count as missing it, so nothing is logged
    // and the flag stays on.
    coin->gameObject()->SetActive(false);
    eng::Log::StartCapture();
    eng::Destroy(coin->gameObject());
    Steps(1);
    EXPECT_FALSE(eng::Log::Contains("Coin not collected!"));
    EXPECT_TRUE(logic->allCoinsCollected);
}

TEST_F(CoinTest, FarCoinShowsItsSimpleMesh) {
    CurrencyItem* coin = Coin(eng::Vector3(6.0f, 0.5f, CamZ() + 33.0f), true);
    Steps(1);
    EXPECT_EQ(coin->detailMode, DetailMode::Low);
    EXPECT_EQ(coin->filter->sharedMesh, low);
    // Moves the coin from 33 to 31.5 ahead of the camera. The switch between the meshes lies
    // between the two, and it works back towards the detailed mesh as well.
    coin->transform()->SetPosition({6.0f, 0.5f, CamZ() + 31.5f});
    Steps(1);
    EXPECT_EQ(coin->detailMode, DetailMode::High);
    EXPECT_EQ(coin->filter->sharedMesh, high);
}

TEST_F(CoinTest, FuelLeavesItsEffectAndPaysNothing) {
    eng::GameObject* fx = engine->CreateTemplate("FuelFx");
    fx->AddComponent<GameEffect>();
    eng::GameObject* g = Object("Fuel", PlayerPos());
    auto* fuel = g->AddComponent<FuelItem>();
    fuel->collectEffect = fx->GetComponent<GameEffect>();
    const double before = Var::scoreInRun;
    // The race has effects of its own, so the test asks for more than before and not for a fixed
    // number.
    const size_t effects = engine->FindObjectsOfType<GameEffect>().size();
    Steps(1);
    EXPECT_EQ(Var::scoreInRun, before);
    EXPECT_GT(engine->FindObjectsOfType<GameEffect>().size(), effects);
    EXPECT_FALSE(engine->Find("Fuel"));
}

TEST_F(CoinTest, SceneCoursesCarryCoinsAndRamps) {
    // The race lays coins (with both meshes) and ramp placeholders into the pieces it shows.
    Steps(5);
    int coins = 0;
    for (CurrencyItem* c : engine->FindObjectsOfType<CurrencyItem>(true)) {
        ++coins;
        EXPECT_TRUE(c->highDetailMesh && c->lowDetailMesh);
        EXPECT_TRUE(c->collectEffect);
    }
    // The loop above would pass on a course without coins, so at least one has to have been seen.
    EXPECT_GT(coins, 0);
    EXPECT_FALSE(logic->generatedCoins.empty());
}

}  // namespace
