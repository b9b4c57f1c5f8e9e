#pragma once
#include <memory>

#include "engine/input/InputSource.h"
#include "engine/platform/Window.h"

namespace eng {

class Engine;
class RenderSystem;

struct BackendOptions {
    bool headless = false;
    WindowOptions window;
    // Install the SDL input source when there is a window (off: the caller brings its own,
    // e.g. scripted input for a windowed replay or a screenshot run).
    bool sdlInput = true;
};

struct Backends {
    std::shared_ptr<Window> window;      // NullWindow when headless or when no window could be made
    std::shared_ptr<InputSource> input;  // SdlInput when windowed and asked for, else null
    RenderSystem* renderer = nullptr;    // installed in the engine; GL when windowed, null twin otherwise
    bool windowed() const { return window && window->hasGL(); }
};

// Just the window: SdlWindow, or NullWindow when headless or when it cannot be made (logged).
std::shared_ptr<Window> CreateWindowBackend(bool headless, const WindowOptions& options = {});

// Window, input source and renderer for one engine. The render system is added to the engine,
// and the input source given to its input module. If no window can be made the run goes on
// headless (logged), so a missing display never stops the game.
Backends CreateBackends(Engine& engine, const BackendOptions& options);

}  // namespace eng
