#pragma once

namespace eng {

// Size of the screen (the window's drawable area) in pixels. Pointer and touch positions are
// in the same pixels, with the origin at the bottom-left corner and y pointing up.
// The window backend keeps these up to date; the headless runner and tests may set them.
class Screen {
public:
    static inline int width = 1080;
    static inline int height = 1920;

    // Sets both; refuses (with a log line) sizes that are not positive.
    static bool SetSize(int newWidth, int newHeight);
    // width / height, or 1 while either is not positive.
    static float aspect();
};

}  // namespace eng
