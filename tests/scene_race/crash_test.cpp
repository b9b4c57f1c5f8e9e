/*
 * Checks what a collision or a crash does to the boat, the race state, the sounds, the camera and
 * the debris, from a hit on a side wall to the tutorial's revive. Tests get there in three ways:
 * by letting the physics drive the boat into a box, by handing OnCollisionEnter a made-up
 * collision, or by calling Crash or DetectCeiling directly. The last two leave the clock still, so
 * the immediate effect can be read before Steps lets forces and timers run. Played clips are read
 * from the shared list Audio::played, which must be emptied before the sound being counted.
 */
#include <cmath>

#include "RaceFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/math/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/boats/ExtendedRigidbody.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/Tutorial.h"
#include "game/world/Obstacle.h"
#include "support/CaseName.h"

namespace {

// Names the clips prefix0, prefix1 and so on, so that a test can tell from the name which place in
// the list was chosen. No sample data is set on them, which is enough where only the choice is
// checked.
AudioGroupPtr Clips(const std::string& prefix, int n) {
    auto g = std::make_shared<AudioGroup>();
    for (int i = 0; i < n; ++i) {
        auto clip = std::make_shared<eng::AudioClip>();
        clip->name = prefix + std::to_string(i);
        g->clipList.push_back(clip);
    }
    return g;
}

class CrashTest : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load();
        Start();
        // Loading and starting may already have played clips, and tests that expect exactly one
        // entry count from here.
        Audio::played.clear();
        res->sounds.impactOtherPawn = Clips("other", 3);
        onWater = {0.0f, WaterAt(0.0f, 40.0f) + player->capsuleRadius(), 40.0f};
    }
    // One step of the physics alone (the boat's own step is held back), so the velocity
    // shows exactly what a force added to the boat did.
    void PhysicsStepOnly() {
        player->SetEnabled(false);
        Steps(1);
        player->SetEnabled(true);
    }
    eng::Vector3 onWater;
};

TEST_F(CrashTest, TouchingSolidGroundEndsTheRaceAsACrashAndTheScreenFollowsLater) {
    Place(onWater, {0.0f, 0.0f, 12.0f});
    Box("trackTop", eng::LayerMask::NameToLayer("Ground"), onWater + eng::Vector3(0.0f, 0.0f, 4.0f),
        {4.0f, 2.0f, 1.0f});
    // The near face of the box is 3.5 ahead of the boat's centre and the boat does 12 a second, so
    // a touch comes well inside the 50 steps (1 s) allowed.
    for (int i = 0; i < 50 && !player->crashed; ++i) Steps(1);
    ASSERT_TRUE(player->crashed);
    EXPECT_EQ(player->crashType, Pawn::CrashType::Generic);
    EXPECT_EQ(logic->gameState, GameState::GameOver);
    EXPECT_EQ(logic->gameOverType, GameOverType::Crash);
    EXPECT_EQ(logic->initialCrashType, Pawn::SpecificCrashType::SolidCrash);
    EXPECT_EQ(Var::timesCrashed, 1);
    GameOverScreen* screen = The::gameUI->gameOverScreen.get();
    // The screen must open between 2.4 and 2.6 s after the crash, so both sides of the delay are
    // checked.
    StepSeconds(2.4f);
    EXPECT_FALSE(screen->open);
    StepSeconds(0.2f);
    EXPECT_TRUE(screen->open);
    ASSERT_TRUE(screen->crashedHolder);
    EXPECT_TRUE(screen->crashedHolder->activeSelf()) << "the crash result is shown";
    ASSERT_TRUE(screen->dragCrashDesc);
    EXPECT_TRUE(screen->dragCrashDesc->gameObject()->activeSelf()) << "a solid crash explains steering";
}

// Loudest sample of the next `seconds` of the mix.
int Peak(eng::AudioSystem& audio, float seconds) {
    // Two channels are stored for each frame: 0.1 s is about 4410 frames and 8820 values. Render
    // counts in frames, hence the half below.
    std::vector<int16_t> mixed(static_cast<size_t>(seconds * 44100.0f) * 2);
    EXPECT_TRUE(audio.Render(mixed.data(), static_cast<int>(mixed.size() / 2)));
    int peak = 0;
    for (int16_t v : mixed) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST_F(CrashTest, AHardCrashIsHeardFromTheRaceCamera) {
    eng::AudioSystem* audio = engine->GetSystem<eng::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // The rate matches the 44100 that Peak assumes when it turns seconds into frames.
    ASSERT_TRUE(audio->OpenLoopback(44100, 32));
    Audio::enabled = true;
    // Far down the course, where a sound heard from anywhere but the camera would fade away.
    const eng::Vector3 far{0.0f, WaterAt(0.0f, 150.0f) + player->capsuleRadius(), 150.0f};
    Place(far, {0.0f, 0.0f, 12.0f});
    Steps(10);
    // This stretch is rendered and thrown away, so the baseline comes from the 0.1 s that follows
    // and not from sounds still starting up.
    Peak(*audio, 0.2f);
    const int racing = Peak(*audio, 0.1f);  // the boats' own loops
    Box("trackTop", eng::LayerMask::NameToLayer("Ground"),
        player->transform()->position() + eng::Vector3(0.0f, 0.0f, 4.0f), {4.0f, 2.0f, 1.0f});
    for (int i = 0; i < 50 && !player->crashed; ++i) {
        Steps(1);
        Peak(*audio, kStep);  // the mix keeps pace with the game
    }
    ASSERT_TRUE(player->crashed);
    ASSERT_EQ(player->crashType, Pawn::CrashType::Generic);

    eng::AudioSource* crash = nullptr;
    // rfind with position 0 can match only at the start of the name, so this finds playing clips
    // whose name begins with "crashing".
    for (eng::AudioSource* src : engine->FindObjectsOfType<eng::AudioSource>())
        if (src->clip && src->clip->name.rfind("crashing", 0) == 0 && src->isPlaying()) crash = src;
    ASSERT_NE(crash, nullptr) << "a crash clip plays";
    EXPECT_TRUE(crash->hasVoice());
    EXPECT_GT(crash->volume, 0.5f);
    eng::AudioListener* ear = engine->FindObjectOfType<eng::AudioListener>();
    ASSERT_NE(ear, nullptr);
    const float away = eng::Distance(ear->transform()->position(), crash->transform()->position());
    EXPECT_LT(away, crash->maxDistance) << "the listener is in its range";
    EXPECT_GT(crash->ComputedGain(), 0.4f);
    EXPECT_GT(audio->masterVolume(), 0.0f);
    // No game step runs between the crash and this stretch of the mix, so it holds the sound from
    // close to its start. 6000 is a little under a fifth of the 16-bit maximum, 32767.
    const int crashing = Peak(*audio, 0.15f);
    EXPECT_GT(crashing, 6000);
    EXPECT_GT(crashing, 2 * racing) << "louder than the race before it (" << racing << ")";
}

TEST_F(CrashTest, AWreckDropsItsHullForTheDebrisWhichFallsThroughTheWater) {
    Place(onWater);
    player->Crash(Pawn::CrashType::Generic);
    ShipSkin* skin = player->currentSkin.get();
    ASSERT_TRUE(skin && skin->colliderHolder);
    EXPECT_TRUE(skin->colliderHolder->activeSelf());
    // Without its capsule and as a kinematic body, the hull no longer answers to forces; from here
    // the chunks do the moving.
    EXPECT_FALSE(player->capsuleCollider->enabled());
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_EQ(rb->constraints, eng::RigidbodyConstraints::None);
    auto chunks = skin->colliderHolder->GetComponentsInChildren<eng::Collider>();
    ASSERT_FALSE(chunks.empty());
    ASSERT_FALSE(The::world->waterPieces.empty());
    // The whole list of water pieces is checked, since debris can come down over a different piece
    // from the one the boat crashed on. One chunk stands for the rest.
    for (auto& piece : The::world->waterPieces)
        EXPECT_TRUE(eng::Physics::GetIgnoreCollision(chunks.front(), piece->meshCollider.get()));
    // a wreck that reaches the water sinks (and says so only once)
    player->Crash(Pawn::CrashType::Sinking, true);
    // The second crash updates the boat's own crash type, while the type kept by GameLogic stays
    // with the first.
    EXPECT_EQ(player->crashType, Pawn::CrashType::Sinking);
    EXPECT_EQ(logic->initialCrashType, Pawn::SpecificCrashType::SolidCrash) << "the first crash is what is reported";
}

// What a player sees of a wreck: the hull goes and its own pieces fly, and the picture jolts
// for a moment on a hard hit only.
struct WreckCase {
    const char* name;
    Pawn::CrashType type;
    bool shakes;
};
TESTSUPPORT_PRINT_CASE_NAME(WreckCase)
class WreckLook : public CrashTest, public ::testing::WithParamInterface<WreckCase> {};

TEST_P(WreckLook, TheHullBreaksIntoItsOwnPiecesAndOnlyAHardHitShakesThePicture) {
    GameCamera* cam = The::gameCamera.get();
    ASSERT_NE(cam, nullptr);
    Place(onWater, {0.0f, 0.0f, 12.0f});
    StepSeconds(0.2f);
    ShipSkin* skin = player->currentSkin.get();
    ASSERT_NE(skin, nullptr);
    eng::Transform* model = skin->transform()->Find("Model");
    ASSERT_NE(model, nullptr);
    // Full scale before the crash is the reference: without it, a model that was small all along
    // would pass the check below.
    EXPECT_FLOAT_EQ(model->localScale().x, 1.0f);
    EXPECT_FALSE(cam->shaking());

    player->Crash(GetParam().type);
    Steps(1);
    EXPECT_EQ(cam->shaking(), GetParam().shakes);
    StepSeconds(0.25f);
    EXPECT_LT(model->localScale().x, 0.01f) << "the hull gives way to the debris";
    // the chunks wear pieces of the hull: its colours, not plain boxes
    int drawn = 0;
    for (eng::MeshFilter* f : skin->colliderHolder->GetComponentsInChildren<eng::MeshFilter>())
        if (f->sharedMesh && f->sharedMesh->name.find("_piece") != std::string::npos) ++drawn;
    EXPECT_GE(drawn, 3);
    StepSeconds(GameCamera::kShakeTime);
    EXPECT_FALSE(cam->shaking()) << "a short jolt";
}
INSTANTIATE_TEST_SUITE_P(Table, WreckLook,
                         ::testing::Values(WreckCase{"Generic", Pawn::CrashType::Generic, true},
                                           WreckCase{"Sinking", Pawn::CrashType::Sinking, false}),
                         testsupport::CaseName());

// An impact m with the outcome it must give; clip stays empty where the boat is not pushed, as no
// sound is expected then.
struct WallCase {
    const char* name;
    float m;
    bool pushed;
    const char* clip;
};
TESTSUPPORT_PRINT_CASE_NAME(WallCase)
class SideWall : public CrashTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(SideWall, AHitAboveFiveSlowsTheBoatAndPushesItBackToTheMiddle) {
    eng::Collider* wall = ShownCollider("trackSide");
    ASSERT_NE(wall, nullptr);
    Place({5.5f, onWater.y, 40.0f}, {8.0f, 0.0f, 20.0f});
    // Set away from the boat's z of 40, so that the reset to 40 can be seen.
    player->boostCancelDistance = 0.0f;
    player->OnCollisionEnter(Hit(wall, {-GetParam().m, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}));
    // The limit is exclusive: an impact of 5 changes no speed and makes no sound, while 5.01 does
    // both.
    if (!GetParam().pushed) {
        EXPECT_EQ(rb->velocity(), eng::Vector3(8.0f, 0.0f, 20.0f));
        EXPECT_TRUE(Audio::played.empty());
        return;
    }
    // Sideways and forward speed both drop to a quarter: 8 becomes 2 and 20 becomes 5.
    EXPECT_EQ(rb->velocity(), eng::Vector3(2.0f, 0.0f, 5.0f));
    EXPECT_FLOAT_EQ(player->boostCancelDistance, 40.0f) << "the distance bonus starts again from the wall";
    ASSERT_EQ(Audio::played.size(), 1u);
    EXPECT_EQ(Audio::played.back().clip, GetParam().clip);
    PhysicsStepOnly();
    EXPECT_NEAR(rb->velocity().x, 2.0f - 30.0f * kStep / rb->mass, 1e-3f) << "pushed towards the middle";
}
INSTANTIATE_TEST_SUITE_P(Impacts, SideWall,
                         ::testing::Values(WallCase{"At5", 5.0f, false, ""},
                                           WallCase{"JustAbove5", 5.01f, true, "other2"},
                                           WallCase{"At32_5", 32.5f, true, "other1"},
                                           WallCase{"At80", 80.0f, true, "other0"}),
                         testsupport::CaseName());

TEST_F(CrashTest, ImpactClipsGoFromSoftestToHardest) {
    struct {
        float maxPower, m;
        const char* clip;
    } cases[] = {
        {30, 17.5f, "other1"}, {30, 30, "other0"}, {30, 45, "other0"}, {30, 5, "other2"}, {60, 18.75f, "other2"}};
    // The impact is weighed against maxPower: 17.5 of 30 (0.58) gives the middle clip, but 18.75
    // of 60 (0.31) the softest. At maxPower and beyond it the hardest plays, as 30 and 45 of 30
    // show.
    for (auto& c : cases) {
        Audio::played.clear();
        player->PlayOtherImpactSound(0.0f, c.maxPower, c.m);
        ASSERT_EQ(Audio::played.size(), 1u);
        EXPECT_EQ(Audio::played.back().clip, c.clip) << "max " << c.maxPower << " impact " << c.m;
    }
}

// m is the impact speed and strength the push it must lead to, which grows with the impact but not
// in proportion: 8 gives 12, 40 gives 25.
struct PushCase {
    const char* name;
    float m, strength;
};
TESTSUPPORT_PRINT_CASE_NAME(PushCase)
class ObstaclePush : public CrashTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ObstaclePush, AnObstacleStopsTheBoatAndPushesItAwayFlat) {
    eng::GameObject* buoy =
        Box("Obstacle", eng::LayerMask::NameToLayer("Obstacle"), onWater + eng::Vector3(0, 0, 3), eng::Vector3(1.0f));
    buoy->AddComponent<Obstacle>()->pushPawnsOnCollision = true;
    Place(onWater, {0.0f, 0.0f, 15.0f});
    player->OnCollisionEnter(
        Hit(buoy->GetComponent<eng::Collider>(), {0.0f, 0.0f, -GetParam().m}, {0.6f, 0.5f, -0.8f}));
    // The stop happens inside the collision call; the push shows in the velocity only after the
    // next physics step.
    EXPECT_EQ(rb->velocity(), eng::Vector3(0.0f));
    PhysicsStepOnly();
    // For strength 12 this is 2.25 x 12 x 0.02 = 0.54 / mass, for 25 it is 1.125 / mass. The flat
    // part of the normal, (0.6, -0.8), has length one, so it splits dv without rescaling.
    float dv = 2.25f * GetParam().strength * kStep / rb->mass;
    EXPECT_NEAR(rb->velocity().x, 0.6f * dv, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, -0.8f * dv, 1e-3f);
}
INSTANTIATE_TEST_SUITE_P(Strengths, ObstaclePush,
                         ::testing::Values(PushCase{"Light", 8.0f, 12.0f}, PushCase{"Hard", 40.0f, 25.0f}),
                         testsupport::CaseName());

struct CeilingCase {
    const char* name;
    bool upsideDown;
    bool roof;
    Pawn::CrashType expected;
};
TESTSUPPORT_PRINT_CASE_NAME(CeilingCase)
class Ceiling : public CrashTest, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(Ceiling, SomethingRightAboveTheDeckWrecksTheBoat) {
    const CeilingCase& c = GetParam();
    float y = c.upsideDown ? onWater.y - 0.1f : onWater.y;
    Place({0.0f, y, 40.0f});
    if (c.upsideDown) rb->SetRotation(eng::Euler(0.0f, 0.0f, 180.0f));
    // The slab is 0.2 thick around y + 0.6, so its underside is 0.5 above the boat's centre.
    if (c.roof) Box("trackTop", eng::LayerMask::NameToLayer("Ground"), {0.0f, y + 0.6f, 40.0f}, {3.0f, 0.2f, 4.0f});
    // DetectCeiling is called with no step before it, so the physics must be told of the new pose
    // and slab here.
    eng::Physics::SyncTransforms();
    player->DetectCeiling();
    EXPECT_EQ(player->crashType, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, Ceiling,
                         ::testing::Values(CeilingCase{"OpenSky", false, false, Pawn::CrashType::None},
                                           CeilingCase{"UpsideDownOnWater", true, false, Pawn::CrashType::Sinking},
                                           CeilingCase{"UnderSolidGround", false, true, Pawn::CrashType::Generic}),
                         testsupport::CaseName());

// Builds on RaceFixture and not on CrashTest, whose SetUp would load the scene with the tutorial
// already done.
class TutorialCrash : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load(false);
        Start();
    }
};

TEST_F(TutorialCrash, NeverEndsTheRaceAndRevivesAtTheResetPoint) {
    ASSERT_EQ(racing->racerCount, 0) << "no racers in the tutorial";
    Tutorial* tutorial = The::tutorial.get();
    ASSERT_NE(tutorial, nullptr);
    int failed = tutorial->jumpsFailed;
    Place({0.0f, WaterAt(0.0f, 100.0f) + player->capsuleRadius(), 100.0f});
    // The reset point is worked out from the z of the crash, 100, before anything moves the boat.
    float resetZ = Tutorial::GetResetPoint(100.0f);
    player->Crash(Pawn::CrashType::Sinking);
    EXPECT_EQ(logic->gameState, GameState::Gameplay);
    EXPECT_EQ(tutorial->jumpsFailed, failed + 1);
    StepSeconds(1.9f);
    EXPECT_TRUE(player->crashed);
    StepSeconds(0.4f);  // 2.0 s for a sinking, then the revive's 0.2 s
    EXPECT_FALSE(player->crashed);
    EXPECT_NEAR(player->transform()->position().z, resetZ, 0.01f);
    EXPECT_EQ(logic->gameState, GameState::Gameplay);
}

// Each pair is a band's minImpact and maxImpact, and expected is an index into that list.
struct BandCase {
    const char* name;
    std::vector<std::pair<float, float>> bands;
    float force;
    int expected;  // the band that plays; -1: none
};
TESTSUPPORT_PRINT_CASE_NAME(BandCase)
class ImpactBands : public RaceFixture, public ::testing::WithParamInterface<BandCase> {};

// A band of 0 to 0 is open and takes 0.1 as well as 500. Otherwise both limits are exclusive: with
// bands 2 to 5 and 5 to 50, an impact of 5 falls in neither and gives -1, while 3 picks band 0 and
// 6 picks band 1.
TEST_P(ImpactBands, TheFirstBandHoldingTheImpactPlays) {
    Load();
    eng::GameObject* crate = engine->CreateObject("Crate");
    crate->AddComponent<eng::Rigidbody>();
    crate->AddComponent<eng::BoxCollider>();
    auto* fx = engine->CreateTemplate("Splash")->AddComponent<GameEffect>();
    auto* ext = crate->AddComponent<ExtendedRigidbody>();
    EXPECT_FLOAT_EQ(ext->body->maxAngularVelocity, 60.0f);
    for (auto [lo, hi] : GetParam().bands) {
        ExtendedRigidbody::CollisionFeedback band;
        band.minImpact = lo;
        band.maxImpact = hi;
        band.effectTemplates.push_back(fx);
        band.alignEffectToSurface = true;
        ext->collisionSets.push_back(band);
    }
    eng::Collision c;
    c.relativeVelocity = {0.0f, 0.0f, GetParam().force};
    eng::ContactPoint cp;
    cp.point = {1.0f, 2.0f, 3.0f};
    cp.normal = {0.0f, 1.0f, 0.0f};
    c.contacts.push_back(cp);
    ext->OnCollisionEnter(c);
    EXPECT_EQ(ext->lastBand, GetParam().expected);
    if (GetParam().expected < 0) return;
    ASSERT_TRUE(ext->lastEffect);
    EXPECT_EQ(ext->lastEffect->transform()->position(), cp.point);
    EXPECT_NEAR(ext->lastEffect->transform()->up().y, 1.0f, 1e-4f) << "lies in the contact plane";
}
INSTANTIATE_TEST_SUITE_P(Bands, ImpactBands,
                         ::testing::Values(BandCase{"OpenBandSoft", {{0, 0}}, 0.1f, 0},
                                           BandCase{"OpenBandHard", {{0, 0}}, 500.0f, 0},
                                           BandCase{"InFirstBand", {{2, 5}, {5, 50}}, 3.0f, 0},
                                           BandCase{"OnTheSharedEdge", {{2, 5}, {5, 50}}, 5.0f, -1},
                                           BandCase{"InSecondBand", {{2, 5}, {5, 50}}, 6.0f, 1},
                                           BandCase{"AboveEveryBand", {{2, 5}, {5, 50}}, 60.0f, -1}),
                         testsupport::CaseName());

}  // namespace
