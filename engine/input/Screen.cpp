/*
 * Changes the shared screen size as a pair, so a refused size leaves both old values standing, and
 * derives the aspect ratio from it: 1080x1920 gives 0.5625.
 */
#include "engine/input/Screen.h"

#include <string>

#include "engine/log/Log.h"

namespace eng {

bool Screen::SetSize(int newWidth, int newHeight) {
    if (newWidth <= 0 || newHeight <= 0) {
        Log::Error("Screen size " + std::to_string(newWidth) + "x" + std::to_string(newHeight) +
                   " is not valid; keeping " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    width = newWidth;
    height = newHeight;
    return true;
}

float Screen::aspect() {
    if (width <= 0 || height <= 0) return 1.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

}  // namespace eng
