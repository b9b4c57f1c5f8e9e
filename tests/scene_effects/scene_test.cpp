// The real scene: its pool, its effect templates, and a race start that makes no sound objects.
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RibbonTrail.h"
#include "game/boats/PlayerControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/presentation/GameSound.h"
#include "game/presentation/ObjectPooling.h"
#include "tests/scene_race/RaceFixture.h"

// Adds nothing to RaceFixture and loads nothing itself, so a test calls Load() before it touches
// res, player or the pool.
class EffectsScene : public RaceFixture {};

TEST_F(EffectsScene, ThePoolIsFilledBeforeTheFirstFrameAndEveryEffectIsAuthored) {
    Load();
    ObjectPooling* pool = ObjectPooling::Instance.get();
    ASSERT_NE(pool, nullptr);
    // Checked straight after Load() with no step in between, so the thirty sounds have to be made
    // while the scene loads and not by the first frame.
    EXPECT_EQ(pool->availableCount(), 30u);
    const ResourceManager::Effects& fx = res->effects;
    ASSERT_TRUE(fx.frontWave);
    EXPECT_EQ(fx.frontWave->destroy, GameEffect::DestroyType::Manually) << "the boat ends its bow wave";
    EXPECT_TRUE(fx.frontWave->leftParticles && fx.frontWave->rightParticles && fx.frontWave->middleParticles);
    // Raw pointers let an unset template arrive here as null and stop at the first ASSERT, before
    // its name is read for a message.
    for (GameEffect* e : std::initializer_list<GameEffect*>{
             fx.frontWave.get(), fx.waterSplashSmall.get(), fx.waterSplashBig.get(), fx.waterSplashPerfect.get(),
             fx.unsinkWater.get(), fx.explosion.get(), fx.obstacleExplosion.get(), fx.impactSmokeSmall.get(),
             fx.impactSmokeMid.get(), fx.impactSmokeLarge.get()}) {
        ASSERT_NE(e, nullptr);
        // An empty list would let the loop below pass without checking a single particle system.
        ASSERT_FALSE(e->particleSystems.empty()) << e->gameObject()->name;
        for (auto& ps : e->particleSystems) EXPECT_TRUE(ps) << e->gameObject()->name;
    }
    GameCamera* cam = The::gameCamera.get();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->finishlineEffect && cam->levelUpEffect && cam->challengeCompleteEffect);
}

TEST_F(EffectsScene, ASplashPlaysItsParticlesTakesTheLevelColoursAndEndsItself) {
    Load();
    Start();
    const GameEffect* tmpl = res->effects.waterSplashBig.get();
    GameEffect* fx = eng::Instantiate(tmpl, player->transform()->position(), eng::IdentityQuat());
    ASSERT_NE(fx, nullptr);
    // The Ref turns false once the clone is destroyed. The raw fx pointer dangles from then on, so
    // after the lifetime has run out the test looks at alive alone.
    eng::Ref<eng::GameObject> alive = fx->gameObject();
    fx->SetParticleColor(ParticleGradient::TwoColors({1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}));
    Steps(3);
    ASSERT_TRUE(alive);
    EXPECT_GT(fx->particleSystems.front()->particleCount(), 0);
    // Red was the first of the two colours passed to TwoColors, so it has to arrive as colorMin of
    // the start colour.
    EXPECT_EQ(fx->particleSystems.front()->main.startColor.colorMin, eng::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // Three steps have already run, so waiting one full lifetime more carries the clone past its
    // end. The length is read from the template, which outlives the clone.
    StepSeconds(tmpl->lifetime);
    EXPECT_FALSE(alive);
}

TEST_F(EffectsScene, RacingMakesNoSoundObjectsAndPlaysThroughThePool) {
    Load();
    // The switch is static and keeps whatever value was set last, so it is turned on here instead
    // of being taken for granted.
    Audio::enabled = true;
    ObjectPooling* pool = ObjectPooling::Instance.get();
    ASSERT_NE(pool, nullptr);
    // Taken after loading and before the race: sounds the pool made up front are in the number,
    // and one more made during the twelve seconds would change it.
    const int made = pool->createdCount();
    Start();
    // Cleared after Start(), so what is found later was played while the race was running.
    Audio::played.clear();
    StepSeconds(12.0f);
    EXPECT_EQ(pool->createdCount(), made);
    EXPECT_FALSE(Audio::played.empty()) << "a race start is heard";
}

TEST_F(EffectsScene, TheSwitchAlsoSilencesTheBoatsOwnLoops) {
    Load();
    Start();
    StepSeconds(1.0f);
    std::vector<eng::AudioSource*> loops;
    for (GameSound* s : player->gameObject()->GetComponentsInChildren<GameSound>(true))
        if (s->source()) loops.push_back(s->source());
    // Without at least one loop the volume check further down would pass with nothing to look at.
    ASSERT_FALSE(loops.empty());
    Audio::enabled = false;
    Steps(2);
    for (eng::AudioSource* src : loops) EXPECT_FLOAT_EQ(src->volume, 0.0f) << src->gameObject()->name;
    Audio::enabled = true;
    StepSeconds(0.5f);
    eng::AudioSource* water = player->waterSource ? player->waterSource->source() : nullptr;
    ASSERT_NE(water, nullptr);
    EXPECT_GT(water->volume, 0.0f) << "its volume comes back with the switch";
}

TEST_F(EffectsScene, AtSpeedTheSternLaysFoamThatFansOutBehindInViewAndTheBowThrowsSpray) {
    Load();
    Start();
    input->PressKey(eng::KeyCode::UpArrow);
    StepSeconds(0.5f);
    eng::RibbonTrail* trail = player->foamTrail.get();
    ASSERT_NE(trail, nullptr);
    // Sampled half a second after the key goes down. The second sample comes at three seconds with
    // the key still held, and has to be more than 1.3 times as large.
    const float slowScale = trail->widthScale;
    StepSeconds(2.5f);
    ASSERT_TRUE(player->backGrounded);
    EXPECT_GT(trail->widthScale, slowScale * 1.3f) << "a faster boat lays a wider trail";

    const auto& pts = trail->points();
    // Eight points make front() and back() valid and leave room for the four that must be on
    // screen further down.
    ASSERT_GE(pts.size(), 8u);
    const eng::Vector3 boat = player->transform()->position();
    const float water = WaterAt(boat.x, boat.z);
    for (const auto& p : pts) {
        // The boat travels towards +z, so behind it means a smaller z, here by at least half a
        // unit.
        EXPECT_LT(p.position.z, boat.z - 0.5f) << "behind the hull";
        EXPECT_NEAR(p.position.y, water, 0.5f) << "on the water";
    }
    // Points are kept oldest first: front() is the far end of the trail and back() the newest one,
    // close to the stern.
    EXPECT_GT(trail->WidthOf(pts.front()), 2.0f * trail->WidthOf(pts.back())) << "it fans out as it ages";

    // From the race camera the trail shows below the boat, on screen.
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    const eng::Vector3 onScreenBoat = cam->WorldToViewportPoint(boat);
    int shown = 0;
    for (const auto& p : pts) {
        eng::Vector3 v = cam->WorldToViewportPoint(p.position);
        // Viewport x and y run from 0 to 1 across the picture with y upwards, and z is positive in
        // front of the camera. With the boat at y 0.4, a point at 0.25 counts and one at 0.5 does
        // not.
        if (v.z > 0.0f && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < onScreenBoat.y) ++shown;
    }
    EXPECT_GE(shown, 4) << "of " << pts.size() << " points";

    // Spray leaves the bow up and out to both sides; foam patches lie on the water.
    FrontWaveEffect* bow = player->frontWaveParticles.get();
    ASSERT_NE(bow, nullptr);
    bool left = false, right = false;
    for (auto& ref : bow->particleSystems)
        for (const eng::Particle& q : ref->particles()) {
            // Foam lying on the water must not pass for spray, so a particle has to be 0.3 above
            // it. With the boat at x 2, the left side starts below 1.2 and the right side above
            // 2.8.
            bool high = q.position.y > water + 0.3f;
            left = left || (high && q.position.x < boat.x - 0.8f);
            right = right || (high && q.position.x > boat.x + 0.8f);
        }
    EXPECT_TRUE(left && right);
    eng::ParticleSystem* churn = player->foamChurn.get();
    ASSERT_NE(churn, nullptr);
    ASSERT_GT(churn->particleCount(), 5);
    for (const eng::Particle& q : churn->particles()) EXPECT_NEAR(q.position.y, water, 0.5f);
}
