// The real scene: its pool, its effect templates, and a race start that makes no sound objects.
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "game/boats/PlayerControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/presentation/GameSound.h"
#include "game/presentation/ObjectPooling.h"
#include "tests/scene_race/RaceFixture.h"

class EffectsScene : public RaceFixture {};

TEST_F(EffectsScene, ThePoolIsFilledBeforeTheFirstFrameAndEveryEffectIsAuthored) {
    Load();
    ObjectPooling* pool = ObjectPooling::Instance.get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->availableCount(), 30u);
    const ResourceManager::Effects& fx = res->effects;
    ASSERT_TRUE(fx.frontWave);
    EXPECT_EQ(fx.frontWave->destroy, GameEffect::DestroyType::Manually) << "the boat ends its bow wave";
    EXPECT_TRUE(fx.frontWave->leftParticles && fx.frontWave->rightParticles && fx.frontWave->middleParticles);
    for (GameEffect* e : std::initializer_list<GameEffect*>{
             fx.frontWave.get(), fx.waterSplashSmall.get(), fx.waterSplashBig.get(), fx.waterSplashPerfect.get(),
             fx.unsinkWater.get(), fx.explosion.get(), fx.obstacleExplosion.get(), fx.impactSmokeSmall.get(),
             fx.impactSmokeMid.get(), fx.impactSmokeLarge.get()}) {
        ASSERT_NE(e, nullptr);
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
    eng::Ref<eng::GameObject> alive = fx->gameObject();
    fx->SetParticleColor(ParticleGradient::TwoColors({1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}));
    Steps(3);
    ASSERT_TRUE(alive);
    EXPECT_GT(fx->particleSystems.front()->particleCount(), 0);
    EXPECT_EQ(fx->particleSystems.front()->main.startColor.colorMin, eng::Color(1.0f, 0.0f, 0.0f, 1.0f));
    StepSeconds(tmpl->lifetime);
    EXPECT_FALSE(alive);
}

TEST_F(EffectsScene, RacingMakesNoSoundObjectsAndPlaysThroughThePool) {
    Load();
    Audio::enabled = true;
    ObjectPooling* pool = ObjectPooling::Instance.get();
    ASSERT_NE(pool, nullptr);
    const int made = pool->createdCount();
    Start();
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
