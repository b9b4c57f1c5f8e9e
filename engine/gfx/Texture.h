#pragma once
#include <cstdint>
#include <functional>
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

    // A texture drawn by code may be painted on first use rather than when it is made, so a
    // run that never draws never pays for it: whoever reads `pixels` calls EnsurePixels first.
    std::function<void(Texture&)> painter;
    void EnsurePixels() {
        if (!painter) return;
        auto paint = std::move(painter);
        painter = nullptr;
        paint(*this);
    }

    uint8_t* at(int x, int y) {
        EnsurePixels();
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
};
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
