// What reaches the speakers: a loopback device mixes on demand (deterministic, no waiting), the
// wave driver stands in for a sound card, and a device that is not there gives silence.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "content/sounds/SoundBank.h"
#include "engine/log/Log.h"
#include "tests/engine_audio/AudioTestKit.h"

using namespace eng;
using audiotest::AudioTest;
using audiotest::Tone;

namespace {

// OpenAL Soft reads its configuration once, at its first use in the process, so the wave
// driver is set up before main: the default device of this program records into a file.
struct WaveDriver {
    std::filesystem::path dir, wav;
    WaveDriver() {
        dir = std::filesystem::temp_directory_path() / ("content_sounds_tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        wav = dir / "out.wav";
        std::filesystem::path conf = dir / "alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    ~WaveDriver() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
const WaveDriver& Wave() {
    static WaveDriver w;
    return w;
}
[[maybe_unused]] const bool kWaveDriverReady = (Wave(), true);

const content::GameSounds& Sounds() { return content::SharedGameSounds(); }

struct Stereo {
    std::vector<int16_t> left, right;
};
Stereo Render(AudioSystem* audio, size_t frames) {
    std::vector<int16_t> mixed(frames * 2);
    EXPECT_TRUE(audio->Render(mixed.data(), static_cast<int>(frames)));
    Stereo out;
    for (size_t i = 0; i < frames; ++i) {
        out.left.push_back(mixed[2 * i]);
        out.right.push_back(mixed[2 * i + 1]);
    }
    return out;
}

// The library dithers 16-bit output: silence reads as +-1.
constexpr int kDither = 1;

int PeakOf(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

}  // namespace

TEST_F(AudioTest, LoopbackOutputIsThePlayedClip) {
    ASSERT_TRUE(audio->OpenLoopback(44100, 8));
    const AudioClipPtr& clip = Sounds().coinCollect;
    AudioSource* s = Source(clip);
    s->Play();
    engine.Frame(0.0f);  // the voice starts at the end of the frame
    ASSERT_TRUE(s->hasVoice());
    ASSERT_TRUE(clip->samplesStored()) << "the build's stored sound set: the device gets the mapped samples";
    std::vector<int16_t> scratch;
    const std::span<const int16_t> samples = clip->Samples(scratch);
    const size_t n = samples.size();
    ASSERT_EQ(n, clip->sampleCount());
    Stereo out = Render(audio, n + 4410);

    // The output is the clip times one panning gain, give or take a few samples of delay.
    double best = 0.0, gain = 0.0, residual = 1.0;
    for (size_t lag = 0; lag < 64; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i + lag < n; ++i) {
            double x = samples[i], y = out.left[i + lag];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        double g = xy / xx;
        if (xy > best) {
            best = xy;
            gain = g;
            residual = (yy - g * xy) / yy;  // share of the output the scaled clip does not explain
        }
    }
    EXPECT_GT(gain, 0.5);
    EXPECT_LT(gain, 1.01);
    EXPECT_LT(residual, 0.01);
    int sideways = 0;
    for (size_t i = 0; i < out.left.size(); ++i) sideways = std::max(sideways, std::abs(out.left[i] - out.right[i]));
    EXPECT_LE(sideways, 2 * kDither) << "a flat sound sits in the middle";
    EXPECT_LE(PeakOf({out.left.begin() + static_cast<long>(n) + 64, out.left.end()}), kDither)
        << "silent after the clip";
}

TEST_F(AudioTest, MasterVolumeZeroSilencesTheOutput) {
    ASSERT_TRUE(audio->OpenLoopback(44100, 8));
    audio->SetMasterVolume(0.0f);
    AudioSource* s = Source(Sounds().engineHum);
    s->loop = true;
    s->Play();
    engine.Frame(0.0f);
    ASSERT_TRUE(s->hasVoice());
    EXPECT_LE(PeakOf(Render(audio, 8820).left), kDither);
    EXPECT_TRUE(s->isPlaying());

    AudioListener::SetVolume(1.0f);
    Render(audio, 4410);  // the library ramps gain changes over a short fade
    EXPECT_GT(PeakOf(Render(audio, 4410).left), 8000);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioTest, PositionalSoundPansTowardItsSide) {
    ASSERT_TRUE(audio->OpenLoopback(44100, 8));
    Listener(vec3::zero, Euler(0.0f, 180.0f, 0.0f));  // turned round: world +x is its left
    AudioSource* s = Source(Sounds().engineHum, Vector3(10.0f, 0.0f, 0.0f));
    s->loop = true;
    s->spatialBlend = 1.0f;
    s->minDistance = 20.0f;
    s->Play();
    engine.Frame(0.0f);
    Stereo out = Render(audio, 8820);
    EXPECT_GT(PeakOf(out.left), 2 * PeakOf(out.right));
}

TEST_F(AudioTest, DefaultDeviceOpensAndRecordsThroughTheWaveDriver) {
    ASSERT_TRUE(audio->OpenDevice()) << "the default device is the wave writer in this program";
    EXPECT_FALSE(audio->silent());
    EXPECT_EQ(audio->voiceCount(), AudioSystem::kDefaultVoices);
    AudioSource* s = Source(Sounds().click);
    s->Play();
    engine.Frame(0.0f);
    EXPECT_TRUE(s->hasVoice());
    audio->CloseDevice();  // writes the header and closes the file
    EXPECT_TRUE(audio->silent());

    std::ifstream f(Wave().wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    uint32_t rate = 0;
    std::memcpy(&rate, bytes.data() + 24, 4);
    EXPECT_GT(rate, 0u);
}

TEST_F(AudioTest, MissingDeviceRunsSilentWithOneLogLine) {
    Log::StartCapture();
    EXPECT_FALSE(audio->OpenDevice("no such output device"));
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].text, "Audio: no output device \"no such output device\", running silent");
    EXPECT_TRUE(audio->silent());

    // Everything still works, and a clip takes its length to play.
    const AudioClipPtr& splash = Sounds().splashBig.front();
    AudioSource* s = Source(splash, Vector3(1.0f, 2.0f, 3.0f));
    s->spatialBlend = 1.0f;
    s->Play();
    s->PlayOneShot(Sounds().coinCount, 0.5f);
    audio->SetMasterVolume(0.5f);
    float t = 0.0f;
    while (s->isPlaying() && t < 5.0f) {
        engine.Frame(1.0f / 64.0f);
        t += 1.0f / 64.0f;
    }
    EXPECT_GE(t, splash->length());
    EXPECT_LT(t, splash->length() + 1.0f / 64.0f);
    EXPECT_EQ(Log::Captured().size(), 1u);
    Log::StopCapture();
}
