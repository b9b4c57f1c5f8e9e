#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Window.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

// An SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where core GL is missing),
// high-DPI aware, multisampled and with vsync when the driver offers them. F11 toggles fullscreen, closing the window
// asks the application to quit, and the drawable size is kept in Screen.
class SdlWindow final : public Window {
public:
    // Null (with the reason in `error` and in the log) when SDL, the window or the context
    // cannot be made, e.g. on a machine without a display and without the offscreen driver.
    static std::shared_ptr<SdlWindow> Create(const WindowOptions& options, std::string* error = nullptr);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool hasGL() const override { return context_ != nullptr; }
    int width() const override;
    int height() const override;
    int drawableWidth() const override;
    int drawableHeight() const override;

    void PumpEvents() override;
    void SwapBuffers() override;
    void MakeCurrent() override;

    bool fullscreen() const override { return fullscreen_; }
    void SetFullscreen(bool on) override;
    bool vsync() const override { return vsync_; }
    int samples() const override { return samples_; }

    // The context is OpenGL ES (phones, some drivers) rather than desktop core GL.
    bool isGLES() const { return gles_; }
    SDL_Window* handle() const { return window_; }
    uint32_t windowId() const;

    // Every event read by PumpEvents goes to the listeners (the SDL input source).
    using Listener = std::function<void(const SDL_Event&)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

    // Handles one event as PumpEvents would (window events and listeners). Tests feed events here.
    void HandleEvent(const SDL_Event& event);

private:
    SdlWindow() = default;
    void UpdateScreenSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    bool fullscreen_ = false;
    int samples_ = 0;
    bool coveringScreen_ = false;  // fullscreen made by hand: sized to the screen, no border
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;  // to go back to
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextListener_ = 1;
};

}  // namespace eng
