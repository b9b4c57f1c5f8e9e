/*
 * Chooses the window, renderer and input source for an engine, falling back to null versions when
 * the real ones can't be made. The window comes first because the GL renderer is created from it
 * and the null renderer takes its size from it.
 */
#include "engine/runtime/Backends.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/RenderSystem.h"

namespace eng {

std::shared_ptr<Window> CreateWindowBackend(bool headless, const WindowOptions& options) {
    if (!headless) {
        if (std::shared_ptr<SdlWindow> w = SdlWindow::Create(options)) return w;
        Log::Error("No window: running headless");
    }
    return std::make_shared<NullWindow>(options.width, options.height);
}

Backends CreateBackends(Engine& engine, const BackendOptions& options) {
    Backends b;
    b.window = CreateWindowBackend(options.headless, options.window);
    std::unique_ptr<RenderBackend> render;
    if (b.window->hasGL()) {
        std::unique_ptr<GLRenderBackend> gl = GLRenderBackend::Create(b.window);
        if (gl) gl->SetOffscreenSamples(options.window.samples);  // pictures look like the window
        else Log::Error("No usable GL context: nothing will be drawn");
        render = std::move(gl);
    }
    // Reached both when the window has no GL and when creating the GL renderer failed, so the
    // engine gets a render system either way.
    if (!render)
        render = std::make_unique<NullRenderBackend>(false, b.window->drawableWidth(), b.window->drawableHeight());
    b.renderer = engine.AddSystem<RenderSystem>(engine, std::move(render));

    if (auto sdl = std::dynamic_pointer_cast<SdlWindow>(b.window)) {
        if (options.sdlInput) {
            b.input = std::make_shared<SdlInput>(sdl);
            // The input system must already be in the engine for the source to be installed here;
            // otherwise the source is just returned in the result.
            if (auto* in = engine.GetSystem<InputSystem>()) in->SetSource(b.input);
        }
    }
    return b;
}

}  // namespace eng
