#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A picture in CPU memory (RGBA, 8 bits a channel, rows top to bottom). The renderer uploads
// it on first use and again whenever `version` changes.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
    bool linearFilter = true;
    bool mipmaps = false;
    bool repeat = false;
    uint64_t version = 1;

    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
