/*
 * Follows a sound from the play call to the mixed output. A play takes a GameSound from the pool,
 * the next frame carries its volume and position to the AudioSource, and a loopback device renders
 * samples that can be measured. That is why a change is followed by engine.Frame() before its
 * effect is checked. The audio switch, the list of played clips and the time scale are static, so
 * a test sets or clears them where it depends on them. The choice of a clip within an AudioGroup
 * is tested by itself, without a scene.
 */
#include <algorithm>
#include <cmath>

#include "PresentationKit.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "game/boats/BoatFeedback.h"
#include "game/presentation/AnimatorEvents.h"
#include "game/presentation/AudioGroup.h"
#include "game/presentation/GameSound.h"

using audiotest::Tone;

namespace {
// Renders the given number of stereo frames, hence two samples a frame, and returns the largest
// magnitude. Rendering moves the output forward, so two calls look at successive stretches of
// sound. Samples are widened to int first because 32768, the magnitude of the lowest one, does not
// fit into int16_t.
int Peak(eng::AudioSystem* audio, int frames) {
    std::vector<int16_t> mixed(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(audio->Render(mixed.data(), frames));
    int p = 0;
    for (int16_t v : mixed) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}
constexpr int kDither = 1;  // the library dithers: silence reads as +-1
}  // namespace

TEST_F(PresentationTest, APlayedClipReachesTheOutputAndTheSwitchSilencesIt) {
    ASSERT_TRUE(audio->OpenLoopback(44100, 8));
    auto clip = Tone(0.5f, 440.0f, 0.5f, "splash");
    GameSound* sound = Audio::PlayClip(clip, 1.0f, false);
    ASSERT_NE(sound, nullptr);
    engine.Frame(0.0f);  // voices start at the end of the frame
    EXPECT_GT(Peak(audio, 4410), 8000) << "the tone is heard";
    ASSERT_EQ(Audio::played.size(), 1u);
    EXPECT_EQ(Audio::played.back().clip, "splash");

    // Switched off: the playing sound drops to silence in the next frame...
    Audio::enabled = false;
    engine.Frame(0.0f);
    EXPECT_FLOAT_EQ(sound->source()->volume, 0.0f);
    Peak(audio, 4410);  // the device glides to a new gain over a short fade
    // At 44100 a second, 4410 frames are 0.1 s. This call covers 0.2 to 0.3 s of the clip and the
    // last one below 0.3 to 0.4 s, so the 0.5 s tone has not run out and the silence comes from
    // the switch.
    EXPECT_LE(Peak(audio, 4410), kDither);
    // ...and new plays take nothing from the pool and return none.
    const size_t idle = pool->availableCount();
    EXPECT_EQ(Audio::PlayClip(clip), nullptr);
    EXPECT_EQ(Audio::PlayClipAt(clip, {0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(pool->availableCount(), idle);
    engine.Frame(0.0f);
    EXPECT_LE(Peak(audio, 4410), kDither);
}

TEST_F(PresentationTest, InterfaceSoundsReturnInRealTimeAndPositionalOnesInGameTime) {
    auto clip = Tone(1.5f);
    // With game time stopped, only real time can bring a sound back to the pool, which tells the
    // two kinds apart.
    eng::Time::SetTimeScale(0.0f);
    GameSound* click = Audio::PlayClip(clip);
    GameSound* splash = Audio::PlayClipAt(clip, {3.0f, 0.0f, 9.0f});
    ASSERT_TRUE(click && splash);
    EXPECT_FLOAT_EQ(click->source()->spatialBlend, 0.0f);
    EXPECT_FLOAT_EQ(splash->source()->spatialBlend, 1.0f);
    EXPECT_EQ(splash->transform()->position(), eng::Vector3(3.0f, 0.0f, 9.0f));
    EXPECT_FALSE(click->source()->loop);
    Real(1.625f);
    EXPECT_FALSE(click->gameObject()->activeSelf()) << "back after 1.5 s of real time";
    EXPECT_TRUE(splash->gameObject()->activeSelf()) << "the game is paused";
    eng::Time::SetTimeScale(1.0f);
    // The first wait gave the splash no game time at all, so it needs its whole 1.5 s now, and
    // 1.625 s is enough.
    Real(1.625f);
    EXPECT_FALSE(splash->gameObject()->activeSelf());
}

TEST_F(PresentationTest, NothingPlaysForMissingClipsEmptyGroupsOrWithoutAPool) {
    auto empty = std::make_shared<AudioGroup>();
    // The typed null pointers choose the overload, one for a clip and one for a group. A bare
    // nullptr would fit both.
    EXPECT_EQ(Audio::PlayClip(eng::AudioClipPtr{}), nullptr);
    EXPECT_EQ(Audio::PlayClip(AudioGroupPtr{}), nullptr);
    EXPECT_EQ(Audio::PlayClip(empty), nullptr);
    EXPECT_EQ(Audio::PlayClipAt(empty, {0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(Audio::PlayClip(std::vector<eng::AudioClipPtr>{}), nullptr);
    EXPECT_EQ(pool->availableCount(), 30u);

    eng::Destroy(pool->gameObject());
    // The frame lets the destruction take effect, so that the play below finds no pool.
    engine.Frame(0.0f);
    eng::Log::StartCapture();
    EXPECT_EQ(Audio::PlayClip(Tone(0.1f)), nullptr);
    EXPECT_TRUE(eng::Log::Contains("Object Pooling script is not present in the scene!"));
    eng::Log::StopCapture();
}

TEST_F(PresentationTest, AmbientSoundsFadeWithTheDistanceToTheCamera) {
    eng::GameObject* camObject = engine.CreateObject("Camera");
    camObject->tag = "MainCamera";
    camObject->AddComponent<eng::Camera>();
    engine.Frame(0.0f);
    ASSERT_EQ(eng::Camera::main(), camObject->GetComponent<eng::Camera>());
    // Full volume up to minDistance 5, none from maxDistance 25, and a straight fade between them.
    // At 15 that is (25 - 15) / (25 - 5) = 0.5, so the volume of 0.8 becomes 0.4.
    struct {
        float distance, expected;
    } cases[] = {{2.0f, 1.0f}, {5.0f, 1.0f}, {15.0f, 0.5f}, {25.0f, 0.0f}, {40.0f, 0.0f}};
    for (auto& c : cases) {
        GameSound* s = Audio::PlayClipAt(Tone(2.0f), {0.0f, 0.0f, c.distance}, 0.8f);
        ASSERT_NE(s, nullptr);
        // The range and the ambient flag are set after the play but before the frame, which is
        // when the fade is worked out.
        s->source()->minDistance = 5.0f;
        s->source()->maxDistance = 25.0f;
        s->isAmbient = true;
        engine.Frame(0.0f);
        EXPECT_NEAR(s->source()->volume, 0.8f * c.expected, 1e-5f) << "at " << c.distance;
    }
}

TEST_F(PresentationTest, AScenePlacedSoundPlaysAtItsOwnVolumeAndTheSwitchStillMutesIt) {
    eng::GameObject* go = engine.CreateObject("buoyBell");
    auto* src = go->AddComponent<eng::AudioSource>();
    src->clip = Tone(2.0f);
    src->loop = true;
    auto* sound = go->AddComponent<GameSound>();
    // This volume is the one to set. The volume of the AudioSource is a result that is written
    // again from it and the switch, so muting does not lose the 0.3.
    sound->volume = 0.3f;
    sound->destroyAfterPlayed = false;
    engine.Frame(0.0f);
    EXPECT_FLOAT_EQ(src->volume, 0.3f) << "never initialised, still its own volume";
    Audio::enabled = false;
    engine.Frame(0.0f);
    EXPECT_FLOAT_EQ(src->volume, 0.0f);
    Audio::enabled = true;
    engine.Frame(0.0f);
    EXPECT_FLOAT_EQ(src->volume, 0.3f);
    // an owner driving a loop writes the component's volume, which the next frames keep
    sound->volume = 0.7f;
    // One frame would show that the new volume arrives. The second shows that the sound does not
    // fall back to 0.3.
    engine.Frame(0.0f);
    engine.Frame(0.0f);
    EXPECT_FLOAT_EQ(src->volume, 0.7f);
}

TEST_F(PresentationTest, AGroupPlayedAtAPointTakesTheGroupsClipAndTheGivenRange) {
    for (AudioGroup::Type type : {AudioGroup::Type::One, AudioGroup::Type::Sequence, AudioGroup::Type::Velocity}) {
        auto group = std::make_shared<AudioGroup>();
        group->type = type;
        group->clipList = {Tone(0.2f, 440.0f, 0.5f, "first"), Tone(0.2f, 440.0f, 0.5f, "second"),
                           Tone(0.2f, 440.0f, 0.5f, "third")};
        Audio::played.clear();
        // Six plays go twice round the three clips, so a group that moved on from its first clip
        // would show another name here.
        for (int i = 0; i < 6; ++i) boatfx::PlayGroupAt(group, {0.0f, 0.0f, 0.0f}, 5.0f);
        ASSERT_EQ(Audio::played.size(), 6u);
        for (const auto& p : Audio::played) EXPECT_EQ(p.clip, "first") << static_cast<int>(type);
    }
    auto splash = std::make_shared<AudioGroup>();
    splash->clipList = {Tone(0.2f)};
    // The two numbers after the position become the minDistance and maxDistance of the source,
    // here 5 and 40.
    GameSound* s = boatfx::PlayGroupAt(splash, {0.0f, 0.0f, 0.0f}, 5.0f, 40.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->source()->minDistance, 5.0f);
    EXPECT_FLOAT_EQ(s->source()->maxDistance, 40.0f);
}

TEST_F(PresentationTest, ASoundFollowsItsObjectWithBothOffsets) {
    eng::GameObject* boat = engine.CreateObject("boat");
    boat->transform()->SetPositionAndRotation({10.0f, 0.0f, 0.0f}, eng::Euler(0.0f, 90.0f, 0.0f));
    // Played at the origin, so the position checked below can only come from following the boat.
    GameSound* s = Audio::PlayClipAt(Tone(1.0f), {0.0f, 0.0f, 0.0f});
    GameSound::AudioSettings follow;
    follow.attachedToTransform = boat->transform();
    follow.localOffset = {0.0f, 0.0f, 2.0f};  // two ahead of the bow: +x once turned
    // A straight-up offset is not changed by the turn about the vertical axis, so the expected
    // place is (10, 0, 0) + (2, 0, 0) + (0, 1, 0) = (12, 1, 0).
    follow.offset = {0.0f, 1.0f, 0.0f};
    // These are fresh settings, so the clip the sound already has is handed over along with them.
    follow.audioClip = s->source()->clip;
    s->Initialize(follow);
    engine.Frame(0.0f);
    eng::Vector3 p = s->transform()->position();
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

TEST_F(PresentationTest, AScenePlacedOneShotRemovesItselfOnceItsClipHasPlayed) {
    eng::GameObject* go = engine.CreateObject("horn");
    auto* src = go->AddComponent<eng::AudioSource>();
    src->clip = Tone(0.5f);
    go->AddComponent<GameSound>();
    eng::GameObject* loop = engine.CreateObject("loop");
    auto* loopSrc = loop->AddComponent<eng::AudioSource>();
    loopSrc->clip = Tone(0.5f);
    loopSrc->loop = true;
    loop->AddComponent<GameSound>();
    eng::Ref<eng::GameObject> horn = go, looping = loop;
    eng::Time::SetTimeScale(0.0f);  // real time counts
    Real(0.5f);
    EXPECT_TRUE(horn) << "exactly the clip's length is not yet past it";
    // Brings the total to 0.75 s, past the 0.5 s clip. The looping source has the same length
    // behind it and has to stay.
    Real(0.25f);
    EXPECT_FALSE(horn);
    EXPECT_TRUE(looping);
}

TEST(AudioGroupTest, ClipChoice) {
    AudioGroup g;
    EXPECT_EQ(g.GetClip(), nullptr);
    EXPECT_EQ(g.GetClip(2), nullptr);
    EXPECT_EQ(g.GetClip(0.5f), nullptr);
    // The index is 0 for an empty group too, so it does not tell that there is a clip at that
    // place.
    EXPECT_EQ(g.GetClipIndex(), 0);
    for (int i = 0; i < 4; ++i) g.clipList.push_back(Tone(0.1f, 440.0f, 0.5f, "c" + std::to_string(i)));
    for (auto type : {AudioGroup::Type::One, AudioGroup::Type::Sequence, AudioGroup::Type::Velocity}) {
        g.type = type;
        EXPECT_EQ(g.GetClip(), g.clipList[0]);
        EXPECT_EQ(g.GetClipIndex(), 0);
    }
    struct {
        int id;
        int expected;
    } ids[] = {{-3, 0}, {0, 0}, {2, 2}, {3, 3}, {9, 3}};
    // An id outside the list is clamped to its ends: -3 gives the first clip and 9 the last of the
    // four.
    for (auto& c : ids) EXPECT_EQ(g.GetClip(c.id), g.clipList[static_cast<size_t>(c.expected)]) << c.id;
    // The range of 10 to 30 is split evenly among four clips, 5 to each. A speed of 14.9 gives
    // (14.9 - 10) / 5 = 0.98 and so clip 0, and 15 gives clip 1. At 30 the result would be 4,
    // which is held at 3, and speeds below 10 stay at 0.
    g.minVelocity = 10.0f;
    g.maxVelocity = 30.0f;
    struct {
        float v;
        int expected;
    } speeds[] = {{0.0f, 0}, {10.0f, 0}, {14.9f, 0}, {15.0f, 1}, {25.0f, 3}, {29.9f, 3}, {30.0f, 3}, {99.0f, 3}};
    for (auto& c : speeds) EXPECT_EQ(g.GetClip(c.v), g.clipList[static_cast<size_t>(c.expected)]) << c.v;

    g.type = AudioGroup::Type::Random;
    g.clipList.resize(3);
    // A fixed seed makes the draws the same on each run. With 3000 draws over three clips about
    // 1000 are expected for each, with a standard deviation near 26, so a margin of 100 is wide.
    eng::Random::InitState(7);
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        auto c = g.GetClip();
        // The comparison adds 1 for the clip that was drawn and 0 for the others. It compares
        // pointers, so the clips have to be separate objects.
        for (int k = 0; k < 3; ++k) counts[k] += c == g.clipList[static_cast<size_t>(k)];
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(counts[k], 1000, 100) << k;
}

TEST_F(PresentationTest, AnimationHooksPlayFlatOrHere) {
    eng::GameObject* go = engine.CreateObject("anim");
    go->transform()->SetPosition({4.0f, 5.0f, 6.0f});
    auto* ev = go->AddComponent<AnimatorEvents>();
    ev->audioClip = Tone(0.2f, 440.0f, 0.5f, "one");
    ev->audioClips = {Tone(0.2f, 440.0f, 0.5f, "a0"), Tone(0.2f, 440.0f, 0.5f, "a1")};
    ev->PlaySound();
    ev->PlaySoundHereFromArray(1);
    eng::Log::StartCapture();
    // The array has entries 0 and 1, so 2 is the first id past its end.
    ev->PlaySoundFromArray(2);
    EXPECT_EQ(eng::Log::Captured().size(), 1u) << "an id outside the array is reported, not played";
    eng::Log::StopCapture();
    ASSERT_EQ(Audio::played.size(), 2u);
    EXPECT_EQ(Audio::played[0].clip, "one");
    EXPECT_EQ(Audio::played[1].clip, "a1");
}
