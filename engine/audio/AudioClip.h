#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

// PCM sound data (mono or stereo, 16-bit) made by the game's synthesiser, or read from a stored
// sound set. A stored clip only views its samples where they lie (a mapped file, say): nothing
// is copied until an output device really wants them, so a run without one never touches them.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  // the clip's own samples, interleaved when stereo; empty when stored

    // From now on the clip's samples are the `count` little-endian 16-bit values at `bytes`,
    // which `owner` keeps alive (and unchanged) for as long as the clip holds it. Samples of its
    // own, given later, take their place.
    void ViewStoredSamples(const unsigned char* bytes, std::size_t count, std::shared_ptr<const void> owner) {
        samples.clear();
        samples.shrink_to_fit();
        stored_ = bytes;
        storedCount_ = count;
        storedOwner_ = std::move(owner);
    }
    bool samplesStored() const { return samples.empty() && storedOwner_ != nullptr; }

    std::size_t sampleCount() const { return samplesStored() ? storedCount_ : samples.size(); }

    // The samples in the machine's own order: the clip's own, or `scratch` filled from the stored
    // bytes (valid while `scratch` is).
    std::span<const int16_t> Samples(std::vector<int16_t>& scratch) const {
        if (!samplesStored()) return samples;
        scratch.resize(storedCount_);
        for (std::size_t i = 0; i < storedCount_; ++i)
            scratch[i] = static_cast<int16_t>(static_cast<uint16_t>(stored_[2 * i] | (stored_[2 * i + 1] << 8)));
        return scratch;
    }

    float length() const {
        return sampleRate > 0 && channels > 0 ? static_cast<float>(sampleCount()) / (sampleRate * channels) : 0.0f;
    }

private:
    const unsigned char* stored_ = nullptr;
    std::size_t storedCount_ = 0;
    std::shared_ptr<const void> storedOwner_;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
