/*
 * Checks the object pool and the sounds played from it: when it grows, which idle object answers a
 * request, and when objects come back. The fixture's SetUp has already run one frame, so every
 * test starts with 30 idle sound objects. createdCount only tells how many were ever made, while
 * availableCount follows what is idle, and comparing the two shows whether an object was reused or
 * newly made.
 */
#include "PresentationKit.h"
#include "game/presentation/GameSound.h"

using audiotest::Tone;

TEST_F(PresentationTest, ThirtySoundObjectsWaitIdleAndTheThirtyFirstPlayGrowsThePool) {
    EXPECT_EQ(pool->availableCount(), 30u);
    EXPECT_EQ(pool->createdCount(), 30);
    auto clip = Tone(1.0f);
    std::vector<GameSound*> sounds;
    // The first 30 plays use up the idle objects, and the last one forces the pool to make
    // another.
    for (int i = 0; i < 31; ++i) sounds.push_back(Audio::PlayClipAt(clip, {float(i), 0.0f, 0.0f}));
    for (GameSound* s : sounds) ASSERT_NE(s, nullptr);
    EXPECT_EQ(pool->createdCount(), 31);
    EXPECT_EQ(pool->availableCount(), 0u);
    EXPECT_EQ(sounds.back()->gameObject()->name, "AudioObject");
    EXPECT_EQ(sounds.back()->transform()->parent(), pool->transform());
    EXPECT_TRUE(sounds.back()->gameObject()->activeSelf());
    EXPECT_TRUE(sounds.back()->source()->isPlaying());
    // The clip lasts 1 s, so at 0.875 s all sounds still play, and 0.25 s later, at 1.125 s, all
    // have ended. The extra object joins the idle ones, which makes 31.
    Real(0.875f);
    EXPECT_EQ(pool->availableCount(), 0u) << "still playing";
    Real(0.25f);
    EXPECT_EQ(pool->availableCount(), 31u);
    EXPECT_FALSE(sounds.front()->gameObject()->activeSelf());
    // the next plays reuse them: nothing new is made
    for (int i = 0; i < 31; ++i) Audio::PlayClip(clip);
    EXPECT_EQ(pool->createdCount(), 31);
}

TEST_F(PresentationTest, LookUpMatchesTheExactTypeOnly) {
    BasicPooledObject* basic = pool->GetBasicObject(PooledObject::PooledObjectSettings({1.0f, 2.0f, 3.0f}, true));
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(typeid(*basic), typeid(BasicPooledObject));
    EXPECT_EQ(basic->gameObject()->name, "PooledObject");
    EXPECT_EQ(basic->transform()->position(), eng::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(basic->gameObject()->activeSelf());
    EXPECT_EQ(pool->createdCount(), 31) << "the idle sound objects do not answer a basic request";
    EXPECT_EQ(pool->availableCount(), 30u);

    // Returning the object switches it off and makes it available again, so the sound request that
    // follows could pick it if the type were not compared.
    pool->ReturnObject(basic);
    EXPECT_FALSE(basic->gameObject()->activeSelf());
    AudioPooledObject::PooledObjectAudioSettings s(true, 0.0f, false, {});
    AudioPooledObject* audio = pool->GetAudioObject(&s);
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(static_cast<PooledObject*>(audio), static_cast<PooledObject*>(basic))
        << "an idle basic object does not answer a sound request, even when it is first in line";
    EXPECT_EQ(pool->GetBasicObject(PooledObject::PooledObjectSettings(false)), basic) << "and is found again";
    EXPECT_FALSE(basic->gameObject()->activeSelf()) << "settings say off";
}

TEST_F(PresentationTest, TimedReturnCountsGameOrRealTime) {
    BasicPooledObject* scaled = pool->GetBasicObject(PooledObject::PooledObjectSettings(true));
    BasicPooledObject* real = pool->GetBasicObject(PooledObject::PooledObjectSettings(true));
    // Taken after both objects have left the pool, so each timed return raises the count by one
    // from here.
    const size_t idle = pool->availableCount();
    eng::Time::SetTimeScale(0.0f);  // paused
    // The last argument chooses the clock: true counts game time, false real time. At 1.875 s
    // neither is due; at 2.125 s only the real-time one is, and the other starts counting when the
    // pause ends.
    pool->ReturnObject(scaled, 2.0f, true);
    pool->ReturnObject(real, 2.0f, false);
    Real(1.875f);
    EXPECT_EQ(pool->availableCount(), idle);
    Real(0.25f);
    EXPECT_EQ(pool->availableCount(), idle + 1);
    EXPECT_FALSE(real->gameObject()->activeSelf());
    EXPECT_TRUE(scaled->gameObject()->activeSelf()) << "game time does not move while paused";
    eng::Time::SetTimeScale(1.0f);
    Real(2.125f);
    EXPECT_EQ(pool->availableCount(), idle + 2);
}

TEST_F(PresentationTest, BadSettingsAreReportedAndLeaveTheObjectAsItWas) {
    AudioPooledObject* obj = pool->GetObject<AudioPooledObject>(ObjectPooling::AUDIO_OBJECT_NAME);
    ASSERT_NE(obj, nullptr);
    eng::Log::StartCapture();
    // No settings at all and settings of the plain base type must each log one message, and
    // neither may switch the object on.
    obj->Initialize(nullptr);
    PooledObject::PooledObjectSettings plain(true);
    obj->Initialize(&plain);
    EXPECT_EQ(eng::Log::Captured().size(), 2u);
    EXPECT_TRUE(eng::Log::Contains("Audio settings got invalid settings"));
    eng::Log::StopCapture();
    EXPECT_FALSE(obj->gameObject()->activeSelf());
}

TEST_F(PresentationTest, ADestroyedIdleObjectIsSkipped) {
    AudioPooledObject::PooledObjectAudioSettings s(true, 0.0f, false, {});
    AudioPooledObject* first = pool->GetAudioObject(&s);
    pool->ReturnObject(first);
    // Everything idle goes away (say a careless parent destroyed it): the pool makes a new one.
    for (auto* a : engine.FindObjectsOfType<AudioPooledObject>(true)) eng::Destroy(a->gameObject());
    engine.Frame(0.0f);
    AudioPooledObject* next = pool->GetAudioObject(&s);
    ASSERT_NE(next, nullptr);
    // Thirty from the start plus one replacement: destroyed objects are not taken off the count.
    EXPECT_EQ(pool->createdCount(), 31);
}
