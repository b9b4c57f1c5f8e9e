/*
 * Draws a frame into a Picture without showing a window. One hidden window is made on first need
 * and kept in a function-local static, and RenderFrameOffscreen gives the engine a RenderSystem
 * and a GL backend on that window if it lacks them. Later calls on an engine that has GL go
 * straight to drawing.
 */
#include "engine/render/Offscreen.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/RenderSystem.h"

namespace eng {

std::shared_ptr<Window> SharedOffscreenWindow(std::string* error) {
    // Kept until the process ends, on purpose: closing it at exit would unload the GL driver
    // while its own bookkeeping is still allocated.
    static std::shared_ptr<Window>& shared = *new std::shared_ptr<Window>();
    static std::string failure;
    if (shared) return shared;
    // A failure that left a reason is remembered, so later callers get the same reason without
    // another attempt at a window.
    if (!failure.empty()) {
        if (error) *error = failure;
        return nullptr;
    }
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // A driver named in SDL_VIDEODRIVER wins over the hint.
    if (!display && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.title = "offscreen";
    shared = SdlWindow::Create(o, &failure);
    if (!shared && error) *error = failure;
    return shared;
}

bool RenderFrameOffscreen(Engine& engine, int width, int height, Picture& out, std::string* error) {
    RenderSystem* rs = engine.GetSystem<RenderSystem>();
    if (!rs) rs = engine.AddSystem<RenderSystem>(engine);
    if (!rs->hasGL()) {
        std::shared_ptr<Window> w = SharedOffscreenWindow(error);
        if (!w) return false;
        std::unique_ptr<GLRenderBackend> gl = GLRenderBackend::Create(w);
        if (!gl) {
            if (error) *error = "the GL context is not usable";
            return false;
        }
        gl->SetPresentsFrames(false);
        rs->SetBackend(std::move(gl));
    }
    if (!rs->RenderToImage(width, height, out)) {
        if (error) *error = "the picture could not be drawn";
        return false;
    }
    return true;
}

}  // namespace eng
