/*
 * Builds sounds as float sample buffers at the rate kRate. A source such as an oscillator or noise
 * makes a Signal, the filters and shaping calls change it in place, the mixing calls add one into
 * another, and ToClip turns the result into 16-bit mono. Curves are functions of time in seconds,
 * so one kind of object drives pitch, cutoff and gain. Levels may pass 1 along the way, since only
 * ToClip clamps them. Randomness comes from the caller's Rng alone, so the same seed and order of
 * calls repeat the same noise.
 */
#include "content/sounds/Synth.h"

#include <algorithm>
#include <cmath>

namespace content::synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Residual that removes the step of a saw or square at a phase wrap (polynomial band-limiting).
float PolyBlep(double t, double dt) {
    // Here t is the phase in turns and dt the phase step per sample; the result is nonzero only
    // within one step of the wrap. At t = 0 it is -1, which lifts the saw from -1 to 0, the middle
    // of its jump.
    if (dt <= 0.0) return 0.0f;
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

// Expects a phase in [0, 1), so callers wrap it first. The triangle has no step and needs no
// correction.
float WaveAt(Wave wave, double phase, double dt) {
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
        case Wave::Triangle: return static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
        case Wave::Saw: return static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt);
        case Wave::Square: {
            float v = phase < 0.5 ? 1.0f : -1.0f;
            v += PolyBlep(phase, dt);
            // The square also falls at half phase; shifting by 0.5 moves that edge onto the wrap,
            // where PolyBlep works.
            v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
            return v;
        }
    }
    return 0.0f;
}

// Second-order filter whose memory is z1 and z2. Set leaves both alone, so a cutoff can move
// mid-sound without restarting the filter.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    void Set(FilterType type, double freq, double q) {
        // Staying below half the sample rate keeps sin(w0), and so alpha, positive, which the
        // filter needs to be stable.
        freq = std::clamp(freq, 10.0, 0.45 * kRate);
        q = std::max(q, 0.05);
        double w0 = kTwoPi * freq / kRate;
        double c = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
        double a0 = 1.0 + alpha;
        switch (type) {
            case FilterType::LowPass:
                b0 = (1.0 - c) / 2.0;
                b1 = 1.0 - c;
                b2 = b0;
                break;
            case FilterType::HighPass:
                b0 = (1.0 + c) / 2.0;
                b1 = -(1.0 + c);
                b2 = b0;
                break;
            case FilterType::BandPass:
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
                break;
        }
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    float Run(float x) {
        double y = b0 * x + z1;
        // Uses the previous z2, so it must run before z2 is updated.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
};

constexpr size_t kCoefficientStride = 16;  // moving cutoffs are re-evaluated this often

// With write false the samples stay as they are and only the filter's memory advances; FilterLoop
// relies on this.
void RunFilter(Signal& s, Biquad& f, FilterType type, const Curve& cutoff, float q, bool write) {
    float last = -1.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i % kCoefficientStride == 0) {
            float c = cutoff(Seconds(i));
            if (c != last) f.Set(type, c, q);
            last = c;
        }
        float y = f.Run(s[i]);
        if (write) s[i] = y;
    }
}

}  // namespace

// Negative lengths become 0, so the casts to size_t in the callers cannot wrap round to a huge
// size.
int Samples(float seconds) { return std::max(0, static_cast<int>(std::lround(seconds * kRate))); }
float Seconds(size_t samples) { return static_cast<float>(samples) / kRate; }
float Note(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

Rng::Rng(uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) { Next(); }

uint32_t Rng::Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // When rot is 0 the mask turns a shift by 32, which is undefined, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Keeps 24 bits, which a float holds exactly, so the result never rounds up to 1.
float Rng::Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

// ---------------------------------------------------------------- envelopes

Curve Constant(float v) {
    return [v](float) { return v; };
}

// Times must ascend. Values hold flat outside the points and run straight between them: with (0,
// 0), (0.1, 1), (0.3, 0), time 0.2 gives 0.5.
Curve Points(std::vector<std::pair<float, float>> points) {
    return [p = std::move(points)](float t) {
        if (p.empty()) return 0.0f;
        if (t <= p.front().first) return p.front().second;
        for (size_t i = 1; i < p.size(); ++i) {
            if (t <= p[i].first) {
                float span = p[i].first - p[i - 1].first;
                float k = span > 0.0f ? (t - p[i - 1].first) / span : 1.0f;
                return p[i - 1].second + (p[i].second - p[i - 1].second) * k;
            }
        }
        return p.back().second;
    };
}

// Moves by equal ratios in equal times, as pitch is heard: 200 to 800 passes 400 halfway. Both
// ends must be nonzero and of the same sign.
Curve Glide(float from, float to, float seconds) {
    return [=](float t) {
        float k = seconds > 0.0f ? std::clamp(t / seconds, 0.0f, 1.0f) : 1.0f;
        return from * std::pow(to / from, k);
    };
}

// The decay is the time to fall to about 37%, not to silence, and must not be zero. A zero attack
// starts at full level.
Curve AttackDecay(float attack, float decay) {
    return [=](float t) {
        if (t < attack) return attack > 0.0f ? t / attack : 1.0f;
        return std::exp(-(t - attack) / decay);
    };
}

// ---------------------------------------------------------------- sources

Signal Osc(Wave wave, float seconds, const Curve& freq, float phase) {
    Signal s(static_cast<size_t>(Samples(seconds)));
    double ph = phase - std::floor(phase);
    for (size_t i = 0; i < s.size(); ++i) {
        double dt = freq(Seconds(i)) / kRate;
        s[i] = WaveAt(wave, ph, dt);
        // Adding up steps, instead of multiplying time by frequency, keeps the wave continuous
        // while the pitch moves.
        ph += dt;
        ph -= std::floor(ph);
    }
    return s;
}

// The number of ratios sets the number of partials. One without an amplitude is silent; one
// without a positive decay never fades.
Signal Partials(float seconds, const Curve& freq, const std::vector<float>& ratios, const std::vector<float>& amps,
                const std::vector<float>& decays) {
    Signal s(static_cast<size_t>(Samples(seconds)), 0.0f);
    // Each partial is a unit phasor turned a step per sample; the steps are only worked out
    // again when the frequency moves, which keeps struck sounds cheap.
    struct Partial {
        double re = 1.0, im = 0.0, stepRe = 1.0, stepIm = 0.0, amp = 0.0, fade = 1.0;
    };
    std::vector<Partial> parts(ratios.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        parts[k].amp = k < amps.size() ? amps[k] : 0.0;
        double d = k < decays.size() ? decays[k] : 0.0;
        parts[k].fade = d > 0.0 ? std::exp(-1.0 / (d * kRate)) : 1.0;
    }
    double lastFreq = -1.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double f = freq(Seconds(i));
        if (f != lastFreq) {
            lastFreq = f;
            for (size_t k = 0; k < parts.size(); ++k) {
                double w = kTwoPi * f * ratios[k] / kRate;
                parts[k].stepRe = std::cos(w);
                parts[k].stepIm = std::sin(w);
            }
        }
        double v = 0.0;
        for (Partial& p : parts) {
            v += p.amp * p.im;
            // Held in a temporary because the next line still needs the old p.re.
            double re = p.re * p.stepRe - p.im * p.stepIm;
            p.im = p.re * p.stepIm + p.im * p.stepRe;
            p.re = re;
            p.amp *= p.fade;
        }
        // Rounding slowly changes the phasor's length, so it is brought back to 1 now and then.
        // The fade lives in amp and is not disturbed.
        if (i % 1024 == 1023)
            for (Partial& p : parts) {
                double m = std::sqrt(p.re * p.re + p.im * p.im);
                p.re /= m;
                p.im /= m;
            }
        s[i] = static_cast<float>(v);
    }
    return s;
}

Signal WhiteNoise(float seconds, Rng& rng) {
    Signal s(static_cast<size_t>(Samples(seconds)));
    for (float& v : s) v = rng.Bipolar();
    return s;
}

// Sums three leaky averages of the same white noise, from slow to fast, to approximate a spectrum
// that falls gently with frequency.
Signal PinkNoise(float seconds, Rng& rng) {
    Signal s(static_cast<size_t>(Samples(seconds)));
    double b0 = 0, b1 = 0, b2 = 0;
    for (float& v : s) {
        double w = rng.Bipolar();
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        v = static_cast<float>((b0 + b1 + b2 + w * 0.1848) * 0.25);
    }
    return s;
}

Signal BrownNoise(float seconds, Rng& rng) {
    Signal s(static_cast<size_t>(Samples(seconds)));
    double b = 0;
    for (float& v : s) {
        // The division leaks a little of the running sum each sample, so the random walk cannot
        // drift off without limit.
        b = (b + 0.02 * rng.Bipolar()) / 1.02;
        v = static_cast<float>(b * 3.5);
    }
    return s;
}

// A whole number of cycles fits the buffer, so the sample after the last would equal the first. At
// 44.1 kHz, 110 cycles in 44100 samples give 110 Hz.
Signal LoopSine(size_t samples, int cycles, float phase) {
    Signal s(samples);
    for (size_t i = 0; i < samples; ++i) {
        double ph = static_cast<double>(cycles) * static_cast<double>(i) / static_cast<double>(samples) + phase;
        s[i] = static_cast<float>(std::sin(kTwoPi * ph));
    }
    return s;
}

Signal LoopOsc(Wave wave, size_t samples, int cycles) {
    Signal s(samples);
    double dt = static_cast<double>(cycles) / static_cast<double>(samples);
    for (size_t i = 0; i < samples; ++i) {
        // Worked out from the index, not accumulated, so no rounding drift builds up towards the
        // join.
        double ph = dt * static_cast<double>(i);
        s[i] = WaveAt(wave, ph - std::floor(ph), dt);
    }
    return s;
}

// ---------------------------------------------------------------- filters

void Filter(Signal& s, FilterType type, const Curve& cutoff, float q) {
    Biquad f;
    RunFilter(s, f, type, cutoff, q, true);
}

void FilterLoop(Signal& s, FilterType type, const Curve& cutoff, float q) {
    Biquad f;
    // The first pass leaves the filter as it is at the loop's end, so the second starts as if the
    // loop had already been playing. The cutoff curve restarts at zero in each pass, so it should
    // end where it began.
    RunFilter(s, f, type, cutoff, q, false);
    RunFilter(s, f, type, cutoff, q, true);
}

// ---------------------------------------------------------------- shaping

void Shape(Signal& s, const Curve& gain) {
    for (size_t i = 0; i < s.size(); ++i) s[i] *= gain(Seconds(i));
}

void Gain(Signal& s, float g) {
    for (float& v : s) v *= g;
}

// Lengthens dst when src runs past its end; a negative start counts as 0.
void Mix(Signal& dst, const Signal& src, float atSeconds, float gain) {
    size_t at = static_cast<size_t>(Samples(std::max(0.0f, atSeconds)));
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

// Keeps the loop's length and carries tails round to its start: 300 samples placed at 900 in a
// loop of 1000 put 200 at the beginning.
void MixWrapped(Signal& loop, const Signal& src, size_t atSample, float gain) {
    if (loop.empty()) return;
    for (size_t i = 0; i < src.size(); ++i) loop[(atSample + i) % loop.size()] += src[i] * gain;
}

void Saturate(Signal& s, float drive) {
    if (drive <= 0.0f) return;
    // Dividing by this keeps full scale at full scale while quieter samples rise: with drive 2,
    // 0.5 becomes about 0.79.
    float norm = std::tanh(drive);
    for (float& v : s) v = std::tanh(drive * v) / norm;
}

// Shifts every sample equally, so a loop's join survives, but a one-shot's ends may leave zero;
// fade the edges afterwards.
void RemoveDc(Signal& s) {
    if (s.empty()) return;
    double sum = 0;
    for (float v : s) sum += v;
    float mean = static_cast<float>(sum / static_cast<double>(s.size()));
    for (float& v : s) v -= mean;
}

// The outermost samples become exactly zero. Each fade is cut to the signal's length, and where
// the two overlap both apply.
void FadeEdges(Signal& s, float inSeconds, float outSeconds) {
    size_t in = std::min(s.size(), static_cast<size_t>(Samples(inSeconds)));
    size_t out = std::min(s.size(), static_cast<size_t>(Samples(outSeconds)));
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

float Peak(const Signal& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

void Normalise(Signal& s, float peak) {
    float p = Peak(s);
    // Silence is left alone, as there is no peak to divide by.
    if (p > 0.0f) Gain(s, peak / p);
}

eng::AudioClipPtr ToClip(std::string name, const Signal& s) {
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    clip->channels = 1;
    clip->samples.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        clip->samples[i] = static_cast<int16_t>(std::lrint(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
    return clip;
}

}  // namespace content::synth
