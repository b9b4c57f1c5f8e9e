#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// PCM sound data (mono or stereo, 16-bit) made by the game's synthesiser.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved when stereo

    float length() const {
        return sampleRate > 0 && channels > 0 ? static_cast<float>(samples.size()) / (sampleRate * channels) : 0.0f;
    }
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
