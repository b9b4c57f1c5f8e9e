// Playback on the engine clock, voices, spatial gain and the source's lifecycle. No real
// device: the system is silent (as on CI) or talks to a stand-in that records every call.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "tests/engine_audio/AudioTestKit.h"

using namespace eng;
using audiotest::AudioTest;
using audiotest::Tone;

namespace {

// First multiple of the frame time at which the source reports it stopped.
float SecondsUntilStopped(Engine& engine, AudioSource* s, float limit, float frame = 0.125f) {
    float t = 0.0f;
    // The limit ends the wait for a source that never stops. A source that isn't playing at the
    // call gives 0.
    while (s->isPlaying() && t < limit) {
        engine.Frame(frame);
        t += frame;
    }
    return t;
}

}  // namespace

TEST_F(AudioTest, EngineStartsSilentAndPlaybackStillRunsOnTheEngineClock) {
    EXPECT_TRUE(audio->silent());
    // With no voices there is no device to report progress, so the times below can come from the
    // engine's frames alone.
    EXPECT_EQ(audio->voiceCount(), 0);
    struct Case {
        const char* what;
        float pitch;
        bool useTimeScale;
        float timeScale;
        float endsAfter;  // real seconds
    };
    // The one-second tone ends after 1 / (pitch × time scale) real seconds, where the time scale
    // counts just for sources that follow it.
    const Case cases[] = {
        {"plain", 1.0f, false, 1.0f, 1.0f},
        {"double pitch plays twice as fast", 2.0f, false, 1.0f, 0.5f},
        {"half pitch plays twice as long", 0.5f, false, 1.0f, 2.0f},
        {"a paused game does not hold real-time sounds", 1.0f, false, 0.0f, 1.0f},
        {"a game-time sound follows the time scale", 1.0f, true, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetTimeScale(c.timeScale);
        AudioSource* s = Source(Tone(1.0f));
        s->pitch = c.pitch;
        s->useTimeScale = c.useTimeScale;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        engine.Frame(0.125f);
        EXPECT_NEAR(s->time(), 0.125f * c.pitch * (c.useTimeScale ? c.timeScale : 1.0f), 1e-5f);
        // One frame has already run, so its 0.125 s is added. At double pitch the helper counts
        // three more frames, 0.375 s, for a total of 0.5 s.
        EXPECT_FLOAT_EQ(SecondsUntilStopped(engine, s, 5.0f) + 0.125f, c.endsAfter);
        // A source that has run out reports position 0, not the length of its clip.
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
        engine.SetTimeScale(1.0f);
    }
}

TEST_F(AudioTest, TimeScaleZeroHoldsAGameTimeSound) {
    AudioSource* s = Source(Tone(0.5f));
    s->useTimeScale = true;
    s->Play();
    engine.SetTimeScale(0.0f);
    Run(3.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    engine.SetTimeScale(1.0f);
    // The full half second is still needed, which shows that none of the held time was counted.
    Run(0.5f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, LoopKeepsPlayingAndWraps) {
    AudioSource* s = Source(Tone(0.5f));
    s->loop = true;
    s->Play();
    Run(1.25f);
    EXPECT_TRUE(s->isPlaying());
    // 1.25 s is two full passes of 0.5 s plus 0.25 s, and the position counts from the start of
    // the current pass.
    EXPECT_NEAR(s->time(), 0.25f, 1e-5f);
    // Cleared with 0.25 s of the pass left. It has to play out over the next two frames rather
    // than stop at once.
    s->loop = false;  // the current pass is the last
    Run(0.125f);
    EXPECT_TRUE(s->isPlaying());
    Run(0.125f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePlaceAndPlayStartsOver) {
    AudioSource* s = Source(Tone(1.0f));
    s->Play();
    Run(0.25f);
    s->Pause();
    // Paused does not count as playing, so code that waits for isPlaying() to turn false also goes
    // on when a sound is paused.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    Run(2.0f);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    s->UnPause();
    Run(0.5f);
    EXPECT_FLOAT_EQ(s->time(), 0.75f);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // The jump leaves exactly one frame of the one-second clip, which then ends on the frame
    // boundary.
    s->SetTime(0.875f);
    Run(0.125f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, StopDisableAndDestroyEndPlayback) {
    AudioSource* a = Source(Tone(1.0f));
    a->Play();
    a->Stop();
    EXPECT_FALSE(a->isPlaying());

    AudioSource* b = Source(Tone(1.0f));
    // Set after the object was created, so the first start still needs the Play() below. The flag
    // takes effect when the object is switched on again.
    b->playOnAwake = true;
    b->Play();
    Run(0.5f);
    b->gameObject()->SetActive(false);
    EXPECT_FALSE(b->isPlaying());
    b->gameObject()->SetActive(true);  // plays on awake again, from the start
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FLOAT_EQ(b->time(), 0.0f);

    b->SetEnabled(false);
    EXPECT_FALSE(b->isPlaying());

    AudioSource* c = Source(Tone(1.0f));
    c->Play();
    Destroy(c->gameObject());
    Run(0.25f);  // nothing may touch the freed source
    // The sources a and b remain. Being disabled does not remove b from the search, while c is
    // gone with its object.
    EXPECT_TRUE(engine.FindObjectsOfType<AudioSource>().size() == 2);
}

TEST_F(AudioTest, SourcesEndingInOneFrameLeaveTheOthersAdvancingOnce) {
    // Sounds that end side by side, first and last among those playing: every other one still
    // advances exactly once a frame.
    const float lengths[] = {0.25f, 0.25f, 1.0f, 0.25f, 1.0f, 0.25f};
    std::vector<AudioSource*> sources;
    for (float len : lengths) {
        sources.push_back(Source(Tone(len)));
        sources.back()->Play();
    }
    sources[4]->PlayOneShot(Tone(0.25f));  // a one-shot that ends while its clip goes on
    Run(0.25f);
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sources[i]->isPlaying(), lengths[i] > 0.5f);
        // Two frames give 0.25 s. A source advanced twice in the frame where others ended would
        // read 0.375, and a skipped one 0.125.
        EXPECT_FLOAT_EQ(sources[i]->time(), lengths[i] > 0.5f ? 0.25f : 0.0f);
    }
    Run(0.5f);
    EXPECT_FLOAT_EQ(sources[2]->time(), 0.75f);
    EXPECT_FLOAT_EQ(sources[4]->time(), 0.75f);
    // Its 0.25 s runs out in the same frame as the last quarter of sources 2 and 4, so an entry
    // that was added again later ends side by side with older ones.
    sources[0]->Play();  // back among the playing, after the others
    Run(0.25f);
    EXPECT_FALSE(sources[2]->isPlaying());
    EXPECT_FALSE(sources[4]->isPlaying());
    EXPECT_FALSE(sources[0]->isPlaying());
    Run(0.125f);
    for (AudioSource* s : sources) EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapWithoutTouchingTheClip) {
    auto longClip = Tone(1.0f), shortClip = Tone(0.25f);
    AudioSource* s = Source(nullptr);
    s->PlayOneShot(shortClip, 0.5f);
    // isPlaying() counts one-shots as well as the source's own clip, so it is true here although
    // clip is null.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip, nullptr);
    Run(0.25f);
    EXPECT_FALSE(s->isPlaying());

    s->clip = longClip;
    s->Play();
    s->PlayOneShot(shortClip);
    s->PlayOneShot(shortClip);
    Run(0.5f);
    EXPECT_TRUE(s->isPlaying());
    // time() follows the source's own clip. The two one-shots ran out at 0.25 s and left it alone.
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->Stop();  // stops the one-shots too
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, UnplayableRequestsAreRefusedQuietlyOrWithOneLine) {
    Log::StartCapture();
    AudioSource* noClip = Source(nullptr);
    noClip->Play();
    EXPECT_FALSE(noClip->isPlaying());
    // A source without a clip is an ordinary case, so Play() does nothing and logs nothing.
    EXPECT_TRUE(Log::Captured().empty());

    auto broken = std::make_shared<AudioClip>();
    broken->name = "broken";
    auto odd = Tone(0.1f, 440.0f, 0.5f, "odd");
    odd->channels = 3;
    AudioSource* s = Source(broken);
    s->Play();
    s->Play();
    s->PlayOneShot(broken);
    s->PlayOneShot(odd);
    EXPECT_FALSE(s->isPlaying());
    // Broken was tried three times and odd once, yet there are two lines: each bad clip is
    // reported one time, not at each attempt.
    ASSERT_EQ(Log::Captured().size(), 2u);
    EXPECT_TRUE(Log::Contains("Audio: clip \"broken\" can't be played: it has no samples"));
    EXPECT_TRUE(Log::Contains("Audio: clip \"odd\" can't be played: it has 3 channels"));

    GameObject* tpl = engine.CreateTemplate("sound template");
    auto* t = tpl->AddComponent<AudioSource>();
    t->clip = Tone(0.5f);
    t->Play();
    // An object made as a template is not active in the scene, so the request is refused even
    // though its clip is fine.
    EXPECT_FALSE(t->isPlaying());
    EXPECT_TRUE(Log::Contains("its audio source is not active"));
    Log::StopCapture();
}

TEST_F(AudioTest, CloneCopiesTheSettingsButNotThePlayback) {
    // hasVoice() needs a device with voices to hand out. On the silent system the check below
    // would fail.
    auto fake = UseFake(4);
    AudioSource* s = Source(Tone(1.0f));
    s->volume = 0.3f;
    s->pitch = 1.5f;
    s->loop = true;
    s->spatialBlend = 1.0f;
    s->minDistance = 5.0f;
    s->maxDistance = 40.0f;
    s->Play();
    engine.Frame(0.125f);
    ASSERT_TRUE(s->hasVoice());
    AudioSource* copy = engine.Instantiate(s);
    EXPECT_EQ(copy->clip, s->clip);
    EXPECT_FLOAT_EQ(copy->volume, 0.3f);
    EXPECT_FLOAT_EQ(copy->pitch, 1.5f);
    EXPECT_TRUE(copy->loop);
    EXPECT_FLOAT_EQ(copy->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(copy->minDistance, 5.0f);
    EXPECT_FLOAT_EQ(copy->maxDistance, 40.0f);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_FALSE(copy->hasVoice());
    // One more frame gives the copy a chance to claim a voice. The count stays at 1, so it took
    // over neither the voice nor the running playback.
    engine.Frame(0.125f);
    EXPECT_EQ(audio->voicesInUse(), 1);
}

TEST_F(AudioTest, VoicePoolRunsOutGracefully) {
    auto fake = UseFake(2);
    auto clip = Tone(0.5f);
    AudioSource* a = Source(clip);
    AudioSource* b = Source(clip);
    AudioSource* c = Source(clip);
    a->Play();
    b->Play();
    c->Play();
    engine.Frame(0.125f);
    EXPECT_EQ(audio->voicesInUse(), 2);
    EXPECT_TRUE(a->hasVoice());
    EXPECT_TRUE(b->hasVoice());
    EXPECT_FALSE(c->hasVoice());
    EXPECT_TRUE(c->isPlaying()) << "a voiceless sound still plays, silently";
    // The three sources share one clip, so the samples are handed to the device a single time.
    EXPECT_EQ(fake->buffersMade, 1) << "one buffer per clip";

    AudioSource* loop = Source(Tone(0.25f, 220.0f));
    loop->loop = true;
    loop->Play();
    engine.Frame(0.125f);
    // Both voices are still held by a and b, so the loop plays on without one for now.
    EXPECT_FALSE(loop->hasVoice());
    Run(0.375f);  // a and b end and give their voices back; c never had one
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(c->isPlaying());
    EXPECT_TRUE(loop->hasVoice()) << "a loop asks again every frame";
    EXPECT_EQ(audio->voicesInUse(), 1);
    // The loop starts 0.125 s after a and b. When they end at 0.5 s it has played 0.375 s, which
    // is 0.125 s into its second pass. An idle voice has offset 0, so the sum works whichever
    // voice the loop was given.
    EXPECT_NEAR(fake->voices[0].offset + fake->voices[1].offset, 0.125f, 1e-5f) << "it joins where it is";
}

TEST_F(AudioTest, BuffersAreFreedWithTheirClipsAndTheDevice) {
    auto fake = UseFake(4);
    {
        auto clip = Tone(0.25f);
        AudioSource* s = Source(clip);
        s->Play();
        s->PlayOneShot(clip);
        engine.Frame(0.125f);
        // The source's clip and the one-shot are the same clip and use the same buffer.
        EXPECT_EQ(fake->buffersMade, 1);
        Destroy(s->gameObject());
        engine.Frame(0.125f);
        EXPECT_EQ(audio->voicesInUse(), 0);
    }
    engine.RegisterScene("empty", [](Engine&) {});
    engine.LoadSceneNow("empty");  // a scene change sweeps buffers of clips that are gone
    EXPECT_EQ(fake->buffersLive, 0);
    EXPECT_EQ(audio->bufferCount(), 0u);

    AudioSource* s = Source(Tone(1.0f));
    s->Play();
    engine.Frame(0.125f);
    EXPECT_EQ(fake->buffersLive, 1);
    audio->CloseDevice();
    // Here the clip is still alive in its source, so its buffer went because the device closed,
    // not because of a sweep.
    EXPECT_EQ(fake->buffersLive, 0);
    EXPECT_TRUE(audio->silent());
    // Losing the device does not end the sound: it goes on by the engine clock without being
    // heard.
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, DeviceFollowsVolumePitchPauseAndDirection) {
    auto fake = UseFake(2);
    Listener(vec3::zero, IdentityQuat());
    AudioSource* s = Source(Tone(2.0f), Vector3(10.0f, 0.0f, 0.0f));  // to the listener's right
    s->spatialBlend = 1.0f;
    s->minDistance = 5.0f;
    s->maxDistance = 15.0f;
    s->useTimeScale = true;
    s->Play();
    engine.Frame(0.125f);
    ASSERT_TRUE(s->hasVoice());
    // A reference into the fake's voice list. It stays valid because the list is sized when the
    // device is made and later calls change its entries in place.
    const auto& v = fake->voices[0];  // the first free voice
    ASSERT_TRUE(v.playing);
    // The source is 10 away in a fade from 5 to 15: (15 - 10) / (15 - 5) = 0.5.
    EXPECT_FLOAT_EQ(v.params.gain, 0.5f);
    EXPECT_TRUE(v.params.positioned);
    EXPECT_GT(v.params.direction.x, 0.99f);

    s->gameObject()->transform()->SetPosition(Vector3(0.0f, 0.0f, 10.0f));  // straight ahead: -z for the device
    engine.SetTimeScale(0.5f);
    audio->SetMasterVolume(0.25f);
    engine.Frame(0.125f);
    EXPECT_LT(v.params.direction.z, -0.99f);
    // For a source on game time, the voice gets pitch × time scale: 1 × 0.5. The sound slows along
    // with the game.
    EXPECT_FLOAT_EQ(v.params.pitch, 0.5f);
    // The master volume goes to the device as a setting of its own and is not multiplied into the
    // gain of each voice.
    EXPECT_FLOAT_EQ(fake->master, 0.25f);

    engine.SetTimeScale(0.0f);
    engine.Frame(0.125f);
    // At time scale zero the voice is paused rather than played at pitch zero, so it can go on
    // from the same place.
    EXPECT_TRUE(v.paused);
    // Time runs again before Pause(), so the next check sees a pause that comes from the source
    // alone.
    engine.SetTimeScale(1.0f);
    s->Pause();
    engine.Frame(0.125f);
    EXPECT_TRUE(v.paused);
    s->UnPause();
    s->spatialBlend = 0.0f;
    engine.Frame(0.125f);
    EXPECT_FALSE(v.paused);
    EXPECT_FALSE(v.params.positioned) << "a flat sound is not panned";
    // With spatialBlend at 0 the distance of 10 no longer lowers the gain, which returns to the
    // full volume of 1.
    EXPECT_FLOAT_EQ(v.params.gain, 1.0f);
}

TEST_F(AudioTest, LostDeviceFallsBackToSilenceWithOneLine) {
    auto fake = UseFake(2);
    AudioSource* s = Source(Tone(1.0f));
    s->loop = true;
    s->Play();
    engine.Frame(0.125f);
    ASSERT_TRUE(s->hasVoice());
    Log::StartCapture();
    // The fake only changes its flag, so the audio system has to ask for the device's health by
    // itself during a frame.
    fake->healthy = false;
    Run(0.5f);
    EXPECT_TRUE(audio->silent());
    EXPECT_FALSE(s->hasVoice());
    EXPECT_TRUE(s->isPlaying());
    // Four frames pass after the loss and one line is logged, so the message belongs to the change
    // and is not repeated each frame.
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].text, "Audio: output device lost, running silent");
    Log::StopCapture();
}

TEST_F(AudioTest, SpatialGainFadesLinearlyBetweenMinAndMaxDistance) {
    struct Case {
        const char* what;
        float blend, distance, volume;
        AudioRolloffMode mode;
        float gain;
    };
    // The linear fade is (40 - distance) / 35, so 22.5 gives 0.5. A blend of 0.5 goes halfway from
    // flat to that: 0.75. The logarithmic mode is min / distance, 5 / 10 = 0.5, and stops falling
    // at the maximum distance, where 5 / 40 = 0.125.
    const Case cases[] = {
        {"at the listener", 1.0f, 0.0f, 1.0f, AudioRolloffMode::Linear, 1.0f},
        {"at min distance", 1.0f, 5.0f, 1.0f, AudioRolloffMode::Linear, 1.0f},
        {"halfway", 1.0f, 22.5f, 1.0f, AudioRolloffMode::Linear, 0.5f},
        {"at max distance", 1.0f, 40.0f, 1.0f, AudioRolloffMode::Linear, 0.0f},
        {"beyond max distance", 1.0f, 100.0f, 1.0f, AudioRolloffMode::Linear, 0.0f},
        {"flat ignores distance", 0.0f, 100.0f, 1.0f, AudioRolloffMode::Linear, 1.0f},
        {"half spatial halfway", 0.5f, 22.5f, 1.0f, AudioRolloffMode::Linear, 0.75f},
        {"volume scales", 1.0f, 22.5f, 0.8f, AudioRolloffMode::Linear, 0.4f},
        {"volume is clamped", 0.0f, 0.0f, 3.0f, AudioRolloffMode::Linear, 1.0f},
        {"logarithmic at twice min", 1.0f, 10.0f, 1.0f, AudioRolloffMode::Logarithmic, 0.5f},
        {"logarithmic holds from max", 1.0f, 400.0f, 1.0f, AudioRolloffMode::Logarithmic, 0.125f},
    };
    // The listener is not at the origin and is turned: only the distance counts.
    const Vector3 ears(3.0f, 1.0f, 100.0f);
    Listener(ears, Euler(0.0f, 135.0f, 0.0f));
    // Scaled to length 1, so ears + dir × distance lies exactly that far from the listener.
    const Vector3 dir = Normalized(Vector3(1.0f, 2.0f, -2.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* s = Source(nullptr, ears + dir * c.distance);
        s->spatialBlend = c.blend;
        s->volume = c.volume;
        s->minDistance = 5.0f;
        s->maxDistance = 40.0f;
        s->rolloffMode = c.mode;
        // The sources have no clip and never play: the gain is worked out from settings and
        // positions alone.
        EXPECT_NEAR(s->ComputedGain(), c.gain, 1e-5f);
    }
    // With both distances at 5 the fade has no width, and the linear formula would divide by zero.
    // That case needs an answer of its own.
    EXPECT_FLOAT_EQ(AudioSystem::DistanceGain(10.0f, 5.0f, 5.0f, AudioRolloffMode::Linear), 0.0f)
        << "no fade range: full volume inside, silent outside";
    // Comparisons with NaN are false, so a plain range check or clamp can let it through. A
    // distance or volume that isn't a number has to come out as silence.
    EXPECT_FLOAT_EQ(AudioSystem::DistanceGain(std::nanf(""), 5.0f, 40.0f, AudioRolloffMode::Linear), 0.0f);
    AudioSource* odd = Source(nullptr);
    odd->volume = std::nanf("");
    EXPECT_FLOAT_EQ(odd->ComputedGain(), 0.0f);
}

TEST_F(AudioTest, WithoutAListenerTheEarsAreAtTheOrigin) {
    AudioSource* s = Source(nullptr, Vector3(0.0f, 0.0f, 22.5f));
    s->spatialBlend = 1.0f;
    s->minDistance = 5.0f;
    s->maxDistance = 40.0f;
    // 22.5 from the origin is the middle of the fade from 5 to 40.
    EXPECT_NEAR(s->ComputedGain(), 0.5f, 1e-5f);
    AudioListener* l = Listener(Vector3(0.0f, 0.0f, 22.5f));
    // The listener stands where the source is, so the distance is 0. No frame has run, so a new
    // listener counts as soon as it exists.
    EXPECT_NEAR(s->ComputedGain(), 1.0f, 1e-5f);
    Destroy(l->gameObject());
    // Gives the destroyed listener a frame to go away, after which distances are measured from the
    // origin again.
    engine.Frame(0.125f);
    EXPECT_NEAR(s->ComputedGain(), 0.5f, 1e-5f);
}
