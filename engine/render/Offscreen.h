#pragma once
#include <memory>
#include <string>

#include "engine/render/Picture.h"

namespace eng {

class Engine;
class Window;

// A hidden window with a GL context, made once per process and shared, for offscreen pictures
// (tests, benchmarks, tools). With no display at all it uses SDL's offscreen driver. Null, with
// the reason, when no GL context can be made.
std::shared_ptr<Window> SharedOffscreenWindow(std::string* error = nullptr);

// Draws one frame of the engine's cameras (and interface) offscreen and reads back the RGB
// picture. An engine without a GL renderer gets one on the shared hidden context that draws
// only when asked. False, with the reason, when there is no GL.
bool RenderFrameOffscreen(Engine& engine, int width, int height, Picture& out, std::string* error = nullptr);

}  // namespace eng
