#pragma once
#include <string>

namespace eng {

struct WindowOptions {
    std::string title = "Flip Tide";
    int width = 540;  // window size in screen points; portrait by default
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;  // offscreen rendering and tests
    bool vsync = true;    // when the driver offers it
#ifdef BOAT_GLES_ONLY
    bool forceGLES = true;  // a build for phones has no desktop GL path
#else
    bool forceGLES = false;  // ask for OpenGL ES 3.0 even on desktop (checks the phones' dialect)
#endif
    int samples = 4;  // multisampled window; without it where the driver offers none
};

// The game's window and its GL context. The real one is SdlWindow; NullWindow stands in when
// there is no display (headless runs, tests): it has a size but never draws.
class Window {
public:
    virtual ~Window() = default;

    // True when a GL context was made and is current on this thread.
    virtual bool hasGL() const = 0;
    // Size in screen points and in drawable pixels (they differ on high-DPI screens).
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;

    // Reads the window's events (resize, close, F11) and hands every event to the input
    // source listening to this window. Safe to call several times a frame.
    virtual void PumpEvents() {}
    virtual void SwapBuffers() {}
    virtual void MakeCurrent() {}

    virtual bool fullscreen() const { return false; }
    virtual void SetFullscreen(bool /*on*/) {}
    void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
    virtual bool vsync() const { return false; }
    // Samples per pixel of the window's own framebuffer (0: not multisampled).
    virtual int samples() const { return 0; }
};

class NullWindow final : public Window {
public:
    explicit NullWindow(int width = 540, int height = 960) : width_(width), height_(height) {}
    bool hasGL() const override { return false; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }

private:
    int width_, height_;
};

}  // namespace eng
