/*
 * Opens an OpenGL window through SDL2, passes its events on and keeps Screen at the drawable size.
 * Create tries for a window and context in order of preference, and the destructor releases them
 * in reverse. PumpEvents drains SDL's queue into HandleEvent, which acts on quit, resize and F11
 * before it calls the listeners, so a listener that sees a resize finds Screen already updated.
 * Switching fullscreen also ends by refreshing Screen.
 */
#include "engine/platform/SdlWindow.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"

namespace eng {

namespace {
// SDL reads these attributes when it creates the context, so they are set first. On failure *out
// is null, and the caller can try another profile on the same window.
bool tryContext(SDL_Window* window, int profile, int major, int minor, SDL_GLContext* out) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    *out = SDL_GL_CreateContext(window);
    return *out != nullptr;
}
}  // namespace

std::shared_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<SdlWindow> {
        // The error text is read before anything else is called, since a later SDL call may
        // replace it.
        std::string message = what + ": " + SDL_GetError();
        Log::Error("Window: " + message);
        if (error) *error = message;
        return nullptr;
    };
    // Touches are handled as touches and as the primary pointer by the input source itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse case: a mouse click must not arrive a second time as a made-up touch.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");

    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<SdlWindow> w(new SdlWindow());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Each side falls back by itself: 800 by 0 becomes 800 by 960.
    int width = options.width > 0 ? options.width : 540;
    int height = options.height > 0 ? options.height : 960;

    // Multisampling is asked for first; a driver that offers no such visual or context gets
    // a second try without it.
    SDL_GLContext context = nullptr;
    const int wanted = std::max(options.samples, 0);
    // With 4 samples the passes use 4 and then 0. The window is made anew each time because its
    // pixel format is fixed when it is created.
    for (int samples : {wanted, 0}) {
        // Clears the profile and version that tryContext left behind in the pass before, so they
        // cannot influence the next window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, flags);
        if (w->window_) {
            if (!options.forceGLES && tryContext(w->window_, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, &context)) {
                w->gles_ = false;
            } else if (tryContext(w->window_, SDL_GL_CONTEXT_PROFILE_ES, 3, 0, &context)) {
                w->gles_ = true;
            }
        }
        if (context) {
            int buffers = 0, got = 0;
            // SDL_GL_GetAttribute answers for the current context, and the driver may grant
            // another sample count than the one asked for.
            SDL_GL_MakeCurrent(w->window_, context);
            if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) == 0 && buffers > 0)
                SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
            w->samples_ = buffers > 0 ? got : 0;
            if (samples > 0 && w->samples_ == 0) Log::Info("Window: no multisampling offered");
            break;
        }
        if (samples > 0)
            Log::Info("Window: no multisampled context (" + std::string(SDL_GetError()) + "), trying without");
        if (w->window_) SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        // With no samples wanted the second pass would only repeat the first.
        if (wanted == 0) break;
    }
    if (!w->window_) {
        // The destructor stops the video subsystem only when window_ is set, so here the
        // successful SDL_InitSubSystem is balanced by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("cannot open a window");
    }
    w->fullscreen_ = options.fullscreen;
    if (!context) {
        // w's destructor closes the window and the subsystem.
        return fail("no OpenGL 3.3 core or OpenGL ES 3.0 context");
    }
    w->context_ = context;
    SDL_GL_MakeCurrent(w->window_, context);
    // Adaptive vsync first, then plain vsync; some drivers offer neither.
    w->vsync_ = options.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    w->UpdateScreenSize();
    return w;
}

SdlWindow::~SdlWindow() {
    // The context goes before its window, and the window before the video subsystem.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int SdlWindow::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int SdlWindow::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

int SdlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

uint32_t SdlWindow::windowId() const { return SDL_GetWindowID(window_); }

void SdlWindow::UpdateScreenSize() {
    int w = drawableWidth(), h = drawableHeight();
    if (w > 0 && h > 0) Screen::SetSize(w, h);  // a minimised window reports 0: keep the last size
}

void SdlWindow::SwapBuffers() { SDL_GL_SwapWindow(window_); }

void SdlWindow::MakeCurrent() {
    if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void SdlWindow::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        // Stored before anything changes, because the branch that covers the screen by hand has to
        // restore this position and size itself.
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        // A window with no frame around it has no window manager to make it fullscreen (a bare
        // X server): then the window covers the screen itself.
        int top = 0, left = 0, bottom = 0, right = 0;
        // A frame on one side is enough to count as managed. A failed query counts as unmanaged.
        const bool managed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                             (top > 0 || left > 0 || bottom > 0 || right > 0);
        SDL_Rect screen{0, 0, 0, 0};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (!managed && display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0) {
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
            coveringScreen_ = true;
        } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            Log::Error(std::string("Window: cannot switch fullscreen: ") + SDL_GetError());
            // fullscreen_ keeps its old value, so the next toggle tries the same switch again.
            return;
        }
    } else if (coveringScreen_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        coveringScreen_ = false;
    } else if (SDL_SetWindowFullscreen(window_, 0) != 0) {
        Log::Error(std::string("Window: cannot leave fullscreen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    Log::Info(on ? "Window: fullscreen" : "Window: windowed");
    UpdateScreenSize();
}

int SdlWindow::AddListener(Listener listener) {
    // Ids start at 1 and are not reused after removal, so a stale id cannot remove a newer
    // listener.
    int id = nextListener_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void SdlWindow::RemoveListener(int id) {
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].id == id) {
            listeners_.erase(listeners_.begin() + static_cast<long>(i));
            return;
        }
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreenSize();
            break;
        case SDL_KEYDOWN:
            // Holding F11 sends repeated key-down events, which would otherwise flip the window
            // back and forth.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
            break;
        default: break;
    }
    // A listener may remove itself while being called: walk a copy.
    std::vector<Entry> copy = listeners_;
    // A listener removed during this walk still gets the current event; one added gets its first
    // with the next.
    for (auto& l : copy) l.fn(e);
}

void SdlWindow::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

}  // namespace eng
