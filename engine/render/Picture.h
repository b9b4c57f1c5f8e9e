#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace eng {

// An RGB picture read back from the renderer, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left; alpha 1. Out-of-range coordinates are clamped.
    Color Pixel(int x, int y) const;
};

// Writes the picture as an RGB PNG (opaque). False, with a log line, when it cannot.
bool WritePng(const std::string& path, const Picture& image, std::string* error = nullptr);

}  // namespace eng
