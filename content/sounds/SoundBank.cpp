/*
 * Synthesises the game's sound effects from oscillators, filtered noise and decaying partials.
 * MakeGameSounds runs one builder per sound; a builder mixes small instruments into a Signal and
 * hands it to OneShot or Loop, which set the level and make the named clip. Builders that need
 * chance own an Rng with a fixed seed, so sounds do not affect each other, but the order of draws
 * inside a builder is part of its result. SharedGameSounds keeps one set for the whole program,
 * read from a stored file where the build names one and it can be read.
 */
#include "content/sounds/SoundBank.h"

#include <cmath>
#include <string>

#include "content/sounds/SoundFile.h"
#include "content/sounds/Synth.h"

namespace content {
namespace {
using namespace synth;

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// ---------------------------------------------------------------- finishing

eng::AudioClipPtr OneShot(std::string name, Signal s, float peak = 0.89f) {
    // The offset goes first, because shifting the signal after the fades would lift its ends off
    // zero and click. The level comes last so that `peak` still holds after the other two steps.
    RemoveDc(s);
    FadeEdges(s, 0.002f, 0.015f);
    Normalise(s, peak);
    return ToClip(std::move(name), s);
}

// Loops are built exactly periodic, so only the level needs setting.
eng::AudioClipPtr Loop(std::string name, Signal s, float peak = 0.7f) {
    // There is no edge fade here: it would be heard as a dip at every repeat.
    RemoveDc(s);
    Normalise(s, peak);
    return ToClip(std::move(name), s);
}

// Counts from 1, so index 0 of "flipping" becomes "flipping1". GameSounds::Find looks clips up by
// these names.
std::string Numbered(const char* base, size_t i) { return base + std::to_string(i + 1); }

// ---------------------------------------------------------------- instruments

// Rises over `attack` and falls away like a struck thing.
Signal Struck(Signal s, float attack, float decay) {
    Shape(s, AttackDecay(attack, decay));
    return s;
}

// A sin^2 hump over the whole length: swells in and out with no edges.
Curve Swell(float seconds) {
    // For 0.6 seconds the curve is 0.5 at 0.15, 1 at 0.3 and back to 0 at 0.6. The clamp keeps it
    // at 0 past the end, where the sine would otherwise rise again. The length is captured by
    // value because the curve outlives this call.
    return [seconds](float t) {
        float k = std::sin(kPi * std::clamp(t / seconds, 0.0f, 1.0f));
        return k * k;
    };
}

// Glockenspiel-like ting: slightly stretched partials, the upper ones dying first.
Signal Bell(float freq, float seconds, float brightness = 1.0f) {
    // The partials of a 1000 Hz bell lie at 1000, 2000, 3010, 4160 and 5430 Hz. `brightness`
    // scales the upper four and leaves the fundamental alone. The first three decay times follow
    // the length, the last two are fixed.
    Signal s = Partials(seconds, Constant(freq), {1.0f, 2.0f, 3.01f, 4.16f, 5.43f},
                        {1.0f, 0.45f * brightness, 0.25f * brightness, 0.12f * brightness, 0.06f * brightness},
                        {seconds * 0.35f, seconds * 0.2f, seconds * 0.12f, 0.06f, 0.04f});
    // The huge decay time makes this in effect only a 2 ms attack; the dying away comes from the
    // partials' own decay times.
    Shape(s, AttackDecay(0.002f, 1.0e6f));
    FadeEdges(s, 0.0f, 0.01f);
    return s;
}

// A round, bright arcade note: sine body with a filtered square edge.
Signal ChipNote(float freq, float seconds, float decay, float edge = 0.35f) {
    Signal sq = Osc(Wave::Square, seconds, Constant(freq));
    // The cutoff follows the pitch so that high and low notes keep a similar tone, up to the cap:
    // 1000 Hz gives 5000 Hz, and from 1200 Hz upwards it stays at 6000.
    Filter(sq, FilterType::LowPass, Constant(std::min(6000.0f, freq * 5.0f)));
    Signal s = Osc(Wave::Sine, seconds, Constant(freq));
    Mix(s, Osc(Wave::Sine, seconds, Constant(freq * 2.0f)), 0.0f, 0.2f);
    Mix(s, sq, 0.0f, edge);
    Shape(s, AttackDecay(0.002f, decay));
    FadeEdges(s, 0.001f, 0.008f);
    return s;
}

// A sine that drops in pitch while it dies away: the body of every knock and boom.
Signal Thump(float from, float to, float seconds, float decay) {
    // The glide takes 60% of the length, so a 0.5 second thump falls for 0.3 seconds and rings out
    // on its final pitch.
    Signal s = Osc(Wave::Sine, seconds, Glide(from, to, seconds * 0.6f));
    Shape(s, AttackDecay(0.002f, decay));
    FadeEdges(s, 0.0f, 0.01f);
    return s;
}

// The noise comes from the caller's generator, so moving a call among other draws changes all that
// follow. Levelling after the filter makes up for the energy the filter removes, which varies with
// cutoff and q, so the callers' mix gains stay comparable.
Signal NoiseHit(float seconds, FilterType type, const Curve& cutoff, float q, float attack, float decay, Rng& rng) {
    Signal s = WhiteNoise(seconds, rng);
    Filter(s, type, cutoff, q);
    Normalise(s, 1.0f);
    Shape(s, AttackDecay(attack, decay));
    // Short hits get a shorter fade: 0.006 seconds fades over 0.0018, where a fixed 0.01 would be
    // longer than the hit itself.
    FadeEdges(s, 0.0f, std::min(0.01f, seconds * 0.3f));
    return s;
}

Signal Whoosh(float seconds, const Curve& centre, float q, Rng& rng) {
    Signal s = WhiteNoise(seconds, rng);
    Filter(s, FilterType::BandPass, centre, q);
    Normalise(s, 1.0f);
    // The swell starts and ends at zero, so no edge fade is needed.
    Shape(s, Swell(seconds));
    return s;
}

// A water droplet: a tiny sine that jumps up in pitch.
Signal Droplet(float from, float to, float seconds) {
    Signal s = Osc(Wave::Sine, seconds, Glide(from, to, seconds * 0.7f));
    // The decay follows the length: a 0.03 second droplet dies with a time of about 0.01 seconds.
    Shape(s, AttackDecay(0.001f, seconds * 0.35f));
    FadeEdges(s, 0.0f, 0.004f);
    return s;
}

// ---------------------------------------------------------------- loops

eng::AudioClipPtr EngineHum() {
    // One second holding whole cycles of every part: a 110 Hz buzz (phone speakers drop what
    // lies much lower), 55 Hz firing and a 27 Hz putter, with a nasal band on top.
    const size_t n = static_cast<size_t>(kRate);
    Rng rng(0x3e61);
    Signal tone = LoopOsc(Wave::Saw, n, 110);
    Gain(tone, 0.6f);
    Mix(tone, LoopOsc(Wave::Square, n, 55), 0.0f, 0.25f);
    Mix(tone, LoopSine(n, 220), 0.0f, 0.15f);
    // The loops use FilterLoop where one-shots use Filter. A filter that starts from rest would
    // not meet its own end at the seam, and the jump would click on each repeat.
    FilterLoop(tone, FilterType::LowPass, Constant(2400.0f), 0.8f);
    // Copied after the low-pass, so the nasal band is a boosted slice of the tone already there
    // and is added back on top of it.
    Signal nasal = tone;
    FilterLoop(nasal, FilterType::BandPass, Constant(900.0f), 1.8f);
    Mix(tone, nasal, 0.0f, 1.2f);
    Signal putter = LoopSine(n, 27);
    Signal firing = LoopSine(n, 55);
    Signal noise = WhiteNoise(Seconds(n), rng);
    FilterLoop(noise, FilterType::BandPass, Constant(1400.0f), 0.7f);
    Normalise(noise, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        // The fourth power narrows the sine into short puffs: at its crest the pulse is 1, halfway
        // only 0.5^4 = 0.0625. The noise is thus heard once per firing cycle, while the putter
        // swings the tone between 0.6 and 1 of its level.
        float pulse = std::pow(0.5f + 0.5f * firing[i], 4.0f);
        tone[i] = tone[i] * (0.8f + 0.2f * putter[i]) + noise[i] * pulse * 0.3f;
    }
    Saturate(tone, 1.5f);
    return Loop("engineHum", tone, 0.7f);
}

eng::AudioClipPtr WaterLoop() {
    // Two seconds: low wash, a lapping mid band and a few bubbles wrapped round the seam.
    const size_t n = static_cast<size_t>(2 * kRate);
    const float len = Seconds(n);
    Rng rng(0x57a7e2);
    Signal wash = WhiteNoise(len, rng);
    // Two gentle low-passes in a row cut the highs more steeply than one would.
    FilterLoop(wash, FilterType::LowPass, Constant(500.0f), 0.6f);
    FilterLoop(wash, FilterType::LowPass, Constant(900.0f), 0.6f);
    Normalise(wash, 1.0f);
    Signal lap = WhiteNoise(len, rng);
    // The centre sweeps from 900 to 1500 Hz. At 1.5 Hz it makes three whole turns in two seconds,
    // so the sweep also closes at the seam; a rate that leaves a part turn would not.
    FilterLoop(
        lap, FilterType::BandPass, [](float t) { return 1200.0f + 300.0f * std::sin(kTwoPi * 1.5f * t); }, 1.0f);
    Normalise(lap, 1.0f);
    Signal slow = LoopSine(n, 1), lapping = LoopSine(n, 3, 0.3f), ripple = LoopSine(n, 2, 0.1f);
    Signal s(n);
    // The wash gain stays between 0.2 and 0.9 and so never falls silent, while the lapping band
    // can fade out fully between ripples.
    for (size_t i = 0; i < n; ++i)
        s[i] = wash[i] * (0.55f + 0.2f * slow[i] + 0.15f * lapping[i]) + lap[i] * 0.5f * (0.5f + 0.5f * ripple[i]);
    for (int b = 0; b < 14; ++b) {
        // One draw per statement: compilers order draws inside one expression differently.
        float from = rng.Range(500.0f, 900.0f);
        float length = rng.Range(0.02f, 0.05f);
        float to = from * rng.Range(1.6f, 2.2f);
        Signal drop = Droplet(from, to, length);
        float gain = rng.Range(0.1f, 0.25f);
        size_t at = static_cast<size_t>(rng.Uniform() * static_cast<float>(n));
        MixWrapped(s, drop, at, gain);
    }
    return Loop("water", s, 0.6f);
}

eng::AudioClipPtr WindLoop() {
    const size_t n = static_cast<size_t>(2 * kRate);
    const float len = Seconds(n);
    Rng rng(0x717d);
    Signal air = WhiteNoise(len, rng);
    // Both sweep rates fit the two-second loop, with one and three whole turns. The centre stays
    // within 280 and 1020 Hz, the furthest the two swings can reach together.
    FilterLoop(
        air, FilterType::BandPass,
        [](float t) { return 650.0f + 250.0f * std::sin(kTwoPi * 0.5f * t) + 120.0f * std::sin(kTwoPi * 1.5f * t); },
        0.9f);
    Normalise(air, 1.0f);
    Signal whistle = WhiteNoise(len, rng);
    // The high q leaves a narrow band that sounds almost like a tone, wandering between 1200 and
    // 1600 Hz. It is mixed in at 0.22 because it stands out far more than the air.
    FilterLoop(
        whistle, FilterType::BandPass, [](float t) { return 1400.0f + 200.0f * std::sin(kTwoPi * t); }, 12.0f);
    Normalise(whistle, 1.0f);
    Signal gust = LoopSine(n, 1);
    Signal s(n);
    for (size_t i = 0; i < n; ++i) s[i] = (air[i] + whistle[i] * 0.22f) * (0.75f + 0.25f * gust[i]);
    return Loop("wind", s, 0.6f);
}

// ---------------------------------------------------------------- race

ClipList SplashSmall() {
    ClipList out;
    for (size_t k = 0; k < 3; ++k) {
        // Each variant has its own seed, so changing the number of draws in one leaves the others
        // as they were. The noise starts at 3200, 3000 and 2800 Hz.
        Rng rng(100 + k);
        Signal s =
            NoiseHit(0.42f, FilterType::BandPass, Glide(3200.0f - 200.0f * k, 1100.0f, 0.3f), 0.7f, 0.004f, 0.09f, rng);
        Mix(s, Thump(260.0f + 30.0f * k, 120.0f, 0.08f, 0.03f), 0.0f, 0.5f);
        for (int d = 0; d < 5; ++d) {
            float from = rng.Range(700.0f, 1200.0f);
            Mix(s, Droplet(from, from * 2.0f, 0.03f), rng.Range(0.03f, 0.25f), 0.25f);
        }
        out.push_back(OneShot(Numbered("splashSmall", k), s, 0.85f));
    }
    return out;
}

ClipList SplashBig() {
    ClipList out;
    for (size_t k = 0; k < 2; ++k) {
        Rng rng(200 + k);
        Signal s = NoiseHit(1.0f, FilterType::LowPass, Glide(2500.0f, 350.0f, 0.7f), 0.8f, 0.012f, 0.28f, rng);
        Mix(s, NoiseHit(0.6f, FilterType::HighPass, Constant(2500.0f), 0.7f, 0.005f, 0.12f, rng), 0.0f, 0.35f);
        Mix(s, Thump(90.0f - 10.0f * k, 40.0f, 0.4f, 0.15f), 0.0f, 0.8f);
        for (int d = 0; d < 10; ++d) {
            float at = rng.Range(0.08f, 0.7f);
            float from = rng.Range(600.0f, 1300.0f);
            // Late droplets are quieter: the gain is about 0.28 at 0.08 seconds and 0.09 at 0.7.
            Mix(s, Droplet(from, from * 2.1f, 0.035f), at, 0.3f * (1.0f - at));
        }
        Saturate(s, 1.2f);
        out.push_back(OneShot(Numbered("splashBig", k), s, 0.9f));
    }
    return out;
}

// Wood-ish knocks, hardest first.
ClipList ImpactPawn() {
    ClipList out;
    // The arrays run in parallel, one column per strength. The falling peaks keep the softer hits
    // quieter, since OneShot levels each clip to its own peak and would otherwise make them
    // equally loud.
    const float freq[] = {150.0f, 185.0f, 230.0f}, length[] = {0.35f, 0.25f, 0.18f}, decay[] = {0.09f, 0.07f, 0.05f},
                peak[] = {0.95f, 0.8f, 0.65f};
    for (size_t k = 0; k < 3; ++k) {
        Rng rng(400 + k);
        Signal s = Thump(freq[k] * 1.6f, freq[k], length[k], decay[k]);
        Mix(s, NoiseHit(length[k], FilterType::BandPass, Constant(750.0f + 150.0f * k), 1.5f, 0.001f, 0.03f, rng), 0.0f,
            0.9f);
        Mix(s, Partials(length[k], Constant(freq[k] * 2.3f), {1.0f, 1.7f}, {0.4f, 0.2f}, {0.06f, 0.04f}));
        out.push_back(OneShot(Numbered("impactPawn", k), s, peak[k]));
    }
    return out;
}

// Metal-ish clanks (bar modes), hardest first.
ClipList ImpactOther() {
    ClipList out;
    const float freq[] = {310.0f, 390.0f, 480.0f}, length[] = {0.6f, 0.45f, 0.35f}, peak[] = {0.92f, 0.78f, 0.65f};
    for (size_t k = 0; k < 3; ++k) {
        Rng rng(500 + k);
        // Softer hits also ring for less time: the factor is 1, 0.8 and 0.6, so the lowest partial
        // decays in 0.18, 0.144 and 0.108 seconds.
        float shorter = 1.0f - 0.2f * k;
        Signal s = Partials(length[k], Constant(freq[k]), {1.0f, 2.76f, 5.40f, 8.93f}, {1.0f, 0.6f, 0.35f, 0.2f},
                            {0.18f * shorter, 0.1f * shorter, 0.06f * shorter, 0.035f * shorter});
        Mix(s, NoiseHit(0.03f, FilterType::HighPass, Constant(1800.0f), 0.7f, 0.0005f, 0.006f, rng), 0.0f, 0.8f);
        Mix(s, Thump(140.0f, 80.0f, 0.12f, 0.04f), 0.0f, 0.6f);
        out.push_back(OneShot(Numbered("impactOtherPawn", k), s, peak[k]));
    }
    return out;
}

ClipList Crashing() {
    ClipList out;
    for (size_t k = 0; k < 3; ++k) {
        Rng rng(300 + k);
        const float len = 1.1f;
        Signal s = Thump(110.0f - 10.0f * k, 38.0f, 0.5f, 0.22f);
        Mix(s, NoiseHit(len, FilterType::LowPass, Glide(5000.0f, 250.0f, 0.8f), 0.9f, 0.003f, 0.25f, rng), 0.0f, 0.9f);
        Mix(s,
            Partials(0.5f, Constant(rng.Range(420.0f, 520.0f)), {1.0f, 2.76f, 5.4f}, {0.5f, 0.3f, 0.2f},
                     {0.12f, 0.07f, 0.04f}),
            0.0f, 0.4f);
        for (int d = 0; d < 22; ++d) {
            // The power crowds the debris towards the start: a draw of 0.5 lands at about 0.26
            // seconds instead of 0.415. Times stay below 0.8, so the 1 - at factor in the gain
            // remains positive.
            float at = 0.04f + 0.75f * std::pow(rng.Uniform(), 1.8f);
            float dur = rng.Range(0.012f, 0.04f);
            // Built in its own statement because it draws from the generator too; inside the Mix
            // call its draws could come before or after the one for the gain.
            Signal bit = NoiseHit(dur, FilterType::BandPass, Constant(rng.Range(900.0f, 3500.0f)), 3.0f, 0.0008f,
                                  dur * 0.3f, rng);
            Mix(s, bit, at, (1.0f - at) * rng.Range(0.3f, 0.7f));
        }
        Saturate(s, 2.0f);
        out.push_back(OneShot(Numbered("crashing", k), s, 0.92f));
    }
    return out;
}

eng::AudioClipPtr WhooshClip() {
    Rng rng(600);
    const float len = 0.6f;
    // The band is highest at 0.3 seconds, the middle of the clip, where the swell is also loudest,
    // so pitch and level pass by together.
    Signal s = Whoosh(len, Points({{0.0f, 400.0f}, {0.3f, 2200.0f}, {0.6f, 500.0f}}), 1.2f, rng);
    Signal body = WhiteNoise(len, rng);
    Filter(body, FilterType::LowPass, Points({{0.0f, 300.0f}, {0.3f, 900.0f}, {0.6f, 300.0f}}));
    Normalise(body, 1.0f);
    Shape(body, Swell(len));
    Mix(s, body, 0.0f, 0.5f);
    return OneShot("whoosh", s, 0.85f);
}

eng::AudioClipPtr JumpRamp() {
    Rng rng(700);
    const float len = 0.55f;
    Curve rise = Glide(200.0f, 900.0f, 0.35f);
    // The rising pitch wobbles by 3% fourteen times a second, which is 27 Hz either way at the top
    // of 900 Hz. `rise` is captured by value as the curve keeps its own copy.
    Signal s =
        Osc(Wave::Triangle, len, [rise](float t) { return rise(t) * (1.0f + 0.03f * std::sin(kTwoPi * 14.0f * t)); });
    Filter(s, FilterType::LowPass, Constant(3000.0f));
    Shape(s, Points({{0.0f, 0.0f}, {0.02f, 1.0f}, {0.3f, 0.8f}, {len, 0.0f}}));
    Mix(s, Whoosh(len, Glide(600.0f, 3000.0f, 0.4f), 1.0f, rng), 0.0f, 0.5f);
    Mix(s, Thump(150.0f, 70.0f, 0.1f, 0.04f), 0.0f, 0.6f);
    return OneShot("jumpRamp", s, 0.88f);
}

// Bigger with every level: a rising rush, then a chord that lands on top of it.
ClipList BoostStart() {
    ClipList out;
    // The landing picks clip level - 1 and its level is limited to the clip count - 1, so the
    // fourth clip is what lets three flips reach the top level.
    const std::vector<std::vector<int>> chords = {{84, 88}, {84, 88, 91}, {84, 88, 91, 96}, {84, 88, 91, 96, 100}};
    // One peak per chord: a further chord needs a further value here.
    const float peak[] = {0.8f, 0.86f, 0.92f, 0.95f};
    for (size_t k = 0; k < chords.size(); ++k) {
        Rng rng(800 + k);
        const float len = 0.55f + 0.2f * k;
        Curve env = Points({{0.0f, 0.0f}, {0.03f, 0.6f}, {len * 0.5f, 0.8f}, {len, 0.0f}});
        Signal s = Osc(Wave::Saw, len, Glide(150.0f + 50.0f * k, 700.0f + 300.0f * k, len * 0.7f));
        Filter(s, FilterType::LowPass, Glide(800.0f, 5000.0f, len * 0.6f), 1.5f);
        Shape(s, env);
        Signal air = WhiteNoise(len, rng);
        Filter(air, FilterType::BandPass, Glide(700.0f, 4500.0f, len * 0.6f), 0.9f);
        Normalise(air, 1.0f);
        Shape(air, env);
        Mix(s, air, 0.0f, 0.5f);
        // The chord enters at 35% of the clip and lasts the other 65%, so it ends with the rush at
        // every length, from 0.55 to 1.15 seconds.
        for (int note : chords[k]) Mix(s, Bell(Note(note), len * 0.65f), len * 0.35f, 0.25f);
        // Only the third and fourth clips sparkle. The latest sparkle ends at 0.8 + 0.15 = 0.95
        // seconds, just the length of the third clip.
        if (k >= 2) {
            const int sparkle[] = {96, 98, 100, 103, 105};
            for (int i = 0; i < 8; ++i) {
                float at = rng.Range(0.4f, 0.8f);
                Mix(s, Bell(Note(sparkle[rng.Next() % 5]), 0.15f), at, 0.12f);
            }
        }
        out.push_back(OneShot(Numbered("boostStart", k), s, peak[k]));
    }
    return out;
}

// A swish with a ping that climbs the pentatonic scale flip by flip.
ClipList Flipping() {
    ClipList out;
    const int notes[] = {84, 86, 88, 91, 93, 96};
    for (size_t k = 0; k < 6; ++k) {
        Rng rng(900 + k);
        const float len = 0.32f;
        Signal s =
            Whoosh(len, Points({{0.0f, 600.0f + 100.0f * k}, {0.12f, 2600.0f + 300.0f * k}, {len, 900.0f}}), 1.3f, rng);
        Gain(s, 0.7f);
        // The ping starts at 0.06 and lasts 0.26 seconds, so it ends together with the swish at
        // 0.32.
        Mix(s, Bell(Note(notes[k]), 0.26f), 0.06f, 0.35f);
        out.push_back(OneShot(Numbered("flipping", k), s, 0.8f));
    }
    return out;
}

eng::AudioClipPtr CoinCollect() {
    Signal s = ChipNote(Note(83), 0.09f, 0.05f);
    // The second note enters 15 ms before the first one ends, which leaves no gap between them.
    Mix(s, ChipNote(Note(88), 0.42f, 0.13f), 0.075f);
    return OneShot("coinCollect", s, 0.8f);
}

// ---------------------------------------------------------------- celebration

// Two slightly detuned saws and a sub square, with a filter that opens on the attack.
Signal Brass(float freq, float seconds, bool vibrato) {
    // The three oscillators read the same pitch curve, so vibrato moves them together and keeps
    // the detune ratio. The vibrato grows in over the first 0.25 seconds, to 0.6% either way. The
    // second saw is 0.4% sharp, which at 1000 Hz beats four times a second.
    Curve f = Constant(freq);
    if (vibrato)
        f = [freq](float t) { return freq * (1.0f + 0.006f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t * 4.0f)); };
    Signal s = Osc(Wave::Saw, seconds, f);
    Mix(s, Osc(Wave::Saw, seconds, [f](float t) { return f(t) * 1.004f; }), 0.0f, 0.7f);
    Mix(s, Osc(Wave::Square, seconds, [f](float t) { return f(t) * 0.5f; }), 0.0f, 0.2f);
    Filter(s, FilterType::LowPass, Points({{0.0f, 800.0f}, {0.04f, 4500.0f}, {seconds, 1800.0f}}), 0.9f);
    // The points must rise in time, so a note has to be longer than 0.13 seconds. The shortest in
    // use, 0.14, puts the fourth point at 0.09, just after the one at 0.08.
    Shape(s, Points({{0.0f, 0.0f}, {0.015f, 1.0f}, {0.08f, 0.8f}, {seconds - 0.05f, 0.6f}, {seconds, 0.0f}}));
    return s;
}

eng::AudioClipPtr Fanfare() {
    Rng rng(1000);
    Signal s = Brass(Note(79), 0.14f, false);
    Mix(s, Brass(Note(84), 0.14f, false), 0.12f);
    Mix(s, Brass(Note(88), 0.14f, false), 0.24f);
    // The chord starts where a fourth pickup note would, keeping the 0.12 second beat. Each voice
    // is mixed at 0.55 because four of them sound at once.
    for (int note : {84, 88, 91, 96}) Mix(s, Brass(Note(note), 0.9f, true), 0.36f, 0.55f);
    for (int i = 0; i < 7; ++i) Mix(s, Bell(Note(96 + 2 * (i % 4)), 0.2f), rng.Range(0.4f, 1.0f), 0.15f);
    Saturate(s, 1.1f);
    return OneShot("perfectSound", s, 0.85f);
}

eng::AudioClipPtr GetCrown() {
    Rng rng(1100);
    // Starts empty and relies on Mix to lengthen the signal as notes are added.
    Signal s;
    const int notes[] = {79, 83, 86, 91};
    for (int i = 0; i < 4; ++i) Mix(s, Bell(Note(notes[i]), 0.7f), 0.07f * i, 0.6f);
    Mix(s, Bell(Note(98), 0.6f), 0.3f, 0.3f);
    Mix(s, NoiseHit(0.6f, FilterType::HighPass, Constant(6000.0f), 0.7f, 0.02f, 0.15f, rng), 0.25f, 0.05f);
    return OneShot("getCrown", s, 0.88f);
}

eng::AudioClipPtr LoseCrown() {
    // The last shape point but one lies 0.03 seconds before the end, so each voice holds its level
    // and then stops quickly, without a ring.
    auto voice = [](const Curve& f, float seconds) {
        Signal s = Osc(Wave::Triangle, seconds, f);
        Mix(s, Osc(Wave::Square, seconds, f), 0.0f, 0.3f);
        Filter(s, FilterType::LowPass, Constant(2500.0f));
        Shape(s, Points({{0.0f, 0.0f}, {0.01f, 1.0f}, {seconds - 0.03f, 0.7f}, {seconds, 0.0f}}));
        return s;
    };
    Signal s = voice(Constant(Note(79)), 0.15f);
    Mix(s, voice(Constant(Note(74)), 0.15f), 0.15f);
    // The third note sags in pitch for 0.4 of its 0.45 seconds with a 6 Hz wobble. It begins at
    // 0.3, right after the two steady notes of 0.15 each.
    Curve down = Glide(Note(70), Note(67), 0.4f);
    Mix(s, voice([down](float t) { return down(t) * (1.0f + 0.012f * std::sin(kTwoPi * 6.0f * t)); }, 0.45f), 0.3f);
    return OneShot("loseCrown", s, 0.7f);
}

eng::AudioClipPtr ConfettiBurst() {
    Rng rng(1200);
    Signal s = NoiseHit(0.05f, FilterType::BandPass, Constant(1400.0f), 0.8f, 0.001f, 0.012f, rng);
    Mix(s, Thump(180.0f, 60.0f, 0.12f, 0.04f), 0.0f, 0.8f);
    for (int i = 0; i < 45; ++i) {
        float at = 0.03f + 0.7f * std::pow(rng.Uniform(), 1.5f);
        float f = rng.Range(2500.0f, 7000.0f);
        Signal crackle = Partials(0.04f, Constant(f), {1.0f, 1.5f}, {1.0f, 0.3f}, {0.012f, 0.008f});
        FadeEdges(crackle, 0.0005f, 0.004f);
        // Crackles lie between 0.03 and 0.73 seconds, so dividing by 0.9 keeps the factor above
        // zero: the last possible one still has about 0.19 of its gain.
        Mix(s, crackle, at, rng.Range(0.15f, 0.4f) * (1.0f - at / 0.9f));
    }
    return OneShot("confettiBurst", s, 0.88f);
}

eng::AudioClipPtr CoinExplosion() {
    Rng rng(1300);
    Signal s = Thump(200.0f, 70.0f, 0.1f, 0.03f);
    Mix(s, NoiseHit(0.04f, FilterType::BandPass, Constant(1800.0f), 0.8f, 0.001f, 0.01f, rng), 0.0f, 0.6f);
    const int notes[] = {88, 91, 93, 95, 96, 98, 100};
    for (int i = 0; i < 16; ++i) {
        float at = 0.02f + 0.55f * std::pow(rng.Uniform(), 1.3f);
        float f = Note(notes[rng.Next() % 7]);
        // Drawn once and used for both notes, so that each coin keeps an even level. The second
        // note follows 0.04 seconds later, about a musical fourth higher, like the two notes of
        // CoinCollect.
        float g = rng.Range(0.25f, 0.5f);
        Mix(s, ChipNote(f, 0.05f, 0.03f, 0.2f), at, g);
        Mix(s, ChipNote(f * 1.335f, 0.18f, 0.06f, 0.2f), at + 0.04f, g);
    }
    return OneShot("coinExplosion", s, 0.9f);
}

eng::AudioClipPtr CoinCount() {
    // The extra brightness lifts the upper partials, the second from 0.45 to 0.54, so that so
    // short a ting still cuts through.
    Signal s = Bell(Note(96), 0.12f, 1.2f);
    Mix(s, Struck(Osc(Wave::Sine, 0.06f, Constant(Note(103))), 0.001f, 0.015f), 0.0f, 0.2f);
    return OneShot("coinCount", s, 0.75f);
}

// ---------------------------------------------------------------- interface

eng::AudioClipPtr Click() {
    Rng rng(1400);
    Signal s = Struck(Osc(Wave::Sine, 0.045f, Glide(1900.0f, 1200.0f, 0.03f)), 0.0008f, 0.009f);
    Mix(s, NoiseHit(0.006f, FilterType::HighPass, Constant(3000.0f), 0.7f, 0.0003f, 0.0015f, rng), 0.0f, 0.3f);
    return OneShot("click", s, 0.8f);
}

eng::AudioClipPtr Popup() {
    Signal s = Osc(Wave::Sine, 0.18f, Glide(380.0f, 950.0f, 0.07f));
    Mix(s, Osc(Wave::Sine, 0.18f, Glide(760.0f, 1900.0f, 0.07f)), 0.0f, 0.25f);
    Shape(s, AttackDecay(0.004f, 0.05f));
    return OneShot("popup", s, 0.8f);
}

eng::AudioClipPtr ShopClick() {
    Rng rng(1500);
    Signal s = Struck(Osc(Wave::Sine, 0.06f, Glide(950.0f, 700.0f, 0.03f)), 0.001f, 0.014f);
    Mix(s, NoiseHit(0.01f, FilterType::BandPass, Constant(2500.0f), 1.5f, 0.0005f, 0.003f, rng), 0.0f, 0.4f);
    // A second, higher tick 25 ms after the first gives the click two parts.
    Mix(s, Struck(Osc(Wave::Sine, 0.04f, Constant(1400.0f)), 0.001f, 0.01f), 0.025f, 0.35f);
    return OneShot("shopClick", s, 0.78f);
}

eng::AudioClipPtr ShopBuySkin() {
    Rng rng(1600);
    Signal s;
    for (int i = 0; i < 3; ++i)
        Mix(s, NoiseHit(0.015f, FilterType::BandPass, Constant(3000.0f), 2.0f, 0.0005f, 0.004f, rng), 0.035f * i, 0.5f);
    Mix(s, Thump(400.0f, 250.0f, 0.05f, 0.02f), 0.0f, 0.4f);
    Mix(s, Bell(Note(88), 0.8f), 0.09f, 1.0f);
    Mix(s, Bell(Note(92), 0.8f), 0.09f, 0.8f);
    Mix(s, Bell(Note(95), 0.8f), 0.09f, 0.7f);
    Mix(s, Bell(Note(100), 0.6f), 0.09f, 0.4f);
    Mix(s, NoiseHit(0.5f, FilterType::HighPass, Constant(5000.0f), 0.7f, 0.01f, 0.15f, rng), 0.09f, 0.06f);
    return OneShot("shopBuySkin", s, 0.9f);
}

eng::AudioClipPtr Upgrade() {
    Rng rng(1700);
    Signal s;
    const int arp[] = {72, 76, 79, 84, 88, 91};
    // Notes of 0.09 seconds start every 0.05, so neighbours overlap. The last one runs from 0.25
    // to 0.34 and covers the entry of the pad at 0.3.
    for (int i = 0; i < 6; ++i) Mix(s, ChipNote(Note(arp[i]), 0.09f, 0.05f, 0.5f), 0.05f * i, 0.6f);
    for (int note : {84, 91, 96}) {
        float f = Note(note);
        // `f` and `vib` are captured by value because the curves hold on to them. The second saw
        // reuses the vibrato at 0.5% higher, so the detune stays constant through the wobble.
        Curve vib = [f](float t) { return f * (1.0f + 0.005f * std::sin(kTwoPi * 6.0f * t)); };
        Signal pad = Osc(Wave::Saw, 0.6f, vib);
        Mix(pad, Osc(Wave::Saw, 0.6f, [vib](float t) { return vib(t) * 1.005f; }), 0.0f, 0.8f);
        Filter(pad, FilterType::LowPass, Constant(3000.0f));
        Shape(pad, Points({{0.0f, 0.0f}, {0.03f, 1.0f}, {0.6f, 0.0f}}));
        Mix(s, pad, 0.3f, 0.22f);
    }
    for (int i = 0; i < 3; ++i)
        Mix(s, Bell(Note(100 + 3 * i), 0.25f), 0.35f + 0.08f * i + rng.Range(0.0f, 0.02f), 0.2f);
    return OneShot("upgrade", s, 0.9f);
}

}  // namespace

// Lists the clips by hand, and Find searches only this list, so a new sound must be added here as
// well as in MakeGameSounds. Entries may be null if a field was never filled.
ClipList GameSounds::All() const {
    ClipList all = {engineHum, water, wind};
    auto add = [&](const ClipList& l) { all.insert(all.end(), l.begin(), l.end()); };
    add(flipping);
    all.push_back(jumpRamp);
    add(boostStart);
    add(impactPawn);
    add(impactOtherPawn);
    add(crashing);
    add(splashSmall);
    add(splashBig);
    all.insert(all.end(), {whoosh, coinCollect, perfectSound, getCrown, loseCrown, confettiBurst, coinExplosion,
                           coinCount, click, popup, shopClick, shopBuySkin, upgrade});
    return all;
}

eng::AudioClipPtr GameSounds::Find(std::string_view name) const {
    // Builds the full list again on each call and walks it to the first match, so keep the
    // returned pointer rather than looking a name up every frame.
    for (const auto& c : All())
        if (c && c->name == name) return c;
    return nullptr;
}

// The calls can stand in any order, since no builder shares a generator with another. Clip names
// come from the builders, not from these fields: Fanfare names its clip "perfectSound".
GameSounds MakeGameSounds() {
    GameSounds g;
    g.engineHum = EngineHum();
    g.water = WaterLoop();
    g.wind = WindLoop();
    g.flipping = Flipping();
    g.jumpRamp = JumpRamp();
    g.boostStart = BoostStart();
    g.impactPawn = ImpactPawn();
    g.impactOtherPawn = ImpactOther();
    g.crashing = Crashing();
    g.splashSmall = SplashSmall();
    g.splashBig = SplashBig();
    g.whoosh = WhooshClip();
    g.coinCollect = CoinCollect();
    g.perfectSound = Fanfare();
    g.getCrown = GetCrown();
    g.loseCrown = LoseCrown();
    g.confettiBurst = ConfettiBurst();
    g.coinExplosion = CoinExplosion();
    g.coinCount = CoinCount();
    g.click = Click();
    g.popup = Popup();
    g.shopClick = ShopClick();
    g.shopBuySkin = ShopBuySkin();
    g.upgrade = Upgrade();
    return g;
}

const GameSounds& SharedGameSounds() {
    // Made on the first call, which bears the whole cost of reading or synthesis. The language
    // runs this initialiser once even when threads race for it, and later calls return the same
    // object.
    static const GameSounds sounds = [] {
#ifdef BOAT_SOUND_FILE
        // If the stored set cannot be read, control falls through to synthesis, so a set comes
        // back either way.
        if (auto stored = ReadSoundFile(BOAT_SOUND_FILE)) return *std::move(stored);
#endif
        return MakeGameSounds();
    }();
    return sounds;
}

}  // namespace content
