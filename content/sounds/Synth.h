#pragma once
// Building blocks of the game's sound synthesiser: oscillators, noise, envelopes, filters and
// the finishing steps that turn a float signal into a 16-bit clip. Everything is deterministic:
// randomness comes from an Rng the recipe seeds itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace content::synth {

constexpr int kRate = 44100;
using Signal = std::vector<float>;
// A value that changes over a sound's life: seconds -> value.
using Curve = std::function<float(float)>;

int Samples(float seconds);
float Seconds(size_t samples);
float Note(int midi);  // equal temperament, A4 = 69 = 440 Hz

// Small, fast, seedable generator (PCG32): the synthesiser's own, so game randomness never
// changes a sound.
class Rng {
public:
    explicit Rng(uint64_t seed);
    uint32_t Next();
    float Uniform();                  // [0, 1)
    float Range(float lo, float hi);  // [lo, hi)
    float Bipolar() { return Range(-1.0f, 1.0f); }

private:
    uint64_t state_;
};

// ---- envelopes: gain over time
Curve Constant(float v);
// Straight segments through (seconds, value) points; holds the end values outside.
Curve Points(std::vector<std::pair<float, float>> points);
// Exponential glide from `from` to `to` over `seconds`, then held.
Curve Glide(float from, float to, float seconds);
// Rises linearly over `attack`, then falls as exp(-t / decay).
Curve AttackDecay(float attack, float decay);

// ---- sources
enum class Wave { Sine, Triangle, Saw, Square };
// An oscillator whose frequency follows `freq` (band-limited saw and square).
Signal Osc(Wave wave, float seconds, const Curve& freq, float phase = 0.0f);
// Sum of sine partials: frequency ratios to `freq`, amplitudes, and decay times of each.
Signal Partials(float seconds, const Curve& freq, const std::vector<float>& ratios, const std::vector<float>& amps,
                const std::vector<float>& decays);
Signal WhiteNoise(float seconds, Rng& rng);
Signal PinkNoise(float seconds, Rng& rng);
Signal BrownNoise(float seconds, Rng& rng);

// ---- loop sources: exactly periodic over `samples`
// A sine that makes exactly `cycles` turns over the loop.
Signal LoopSine(size_t samples, int cycles, float phase = 0.0f);
// Band-limited saw / square with a whole number of cycles over the loop.
Signal LoopOsc(Wave wave, size_t samples, int cycles);

// ---- filters (resonant biquads, cutoff may move over time)
enum class FilterType { LowPass, HighPass, BandPass };
void Filter(Signal& s, FilterType type, const Curve& cutoff, float q = 0.707f);
// Same, but treats the signal as a loop: the filter runs over it once to settle, so the
// result joins its own start without a seam. `cutoff` should repeat over the loop too.
void FilterLoop(Signal& s, FilterType type, const Curve& cutoff, float q = 0.707f);

// ---- shaping and mixing
void Shape(Signal& s, const Curve& gain);
void Gain(Signal& s, float g);
// Adds src into dst starting at `atSeconds`, growing dst when needed.
void Mix(Signal& dst, const Signal& src, float atSeconds = 0.0f, float gain = 1.0f);
// Adds src into a loop, wrapping past the end back to the start.
void MixWrapped(Signal& loop, const Signal& src, size_t atSample, float gain = 1.0f);
// Gentle saturation: tanh(drive x) / tanh(drive).
void Saturate(Signal& s, float drive);
void RemoveDc(Signal& s);
// Short ramps at both ends so a one-shot starts and stops at zero.
void FadeEdges(Signal& s, float inSeconds, float outSeconds);
void Normalise(Signal& s, float peak);
float Peak(const Signal& s);

// Rounds to 16-bit mono at kRate.
eng::AudioClipPtr ToClip(std::string name, const Signal& s);

}  // namespace content::synth
