#pragma once
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace eng {

class Window;
struct Shader;

// The OpenGL backend (3.3 core, or ES 3.0): uploads meshes and textures on first use and again
// when their version changes, compiles each shader once, and draws the frames the render
// system prepares. It keeps the window (and so the GL context) alive as long as it lives.
class GLRenderBackend final : public RenderBackend {
public:
    // Null, with a log line, when the window has no GL context or the context is too old.
    static std::unique_ptr<GLRenderBackend> Create(std::shared_ptr<Window> window);
    ~GLRenderBackend() override;

    // False for a backend that only draws offscreen pictures on request (RenderToImage): the
    // frame loop then skips drawing altogether.
    bool drawsFrames() const override { return presents_; }
    void SetPresentsFrames(bool presents) { presents_ = presents; }
    bool hasGL() const override { return true; }
    void DrawableSize(int& width, int& height) const override;
    bool Execute(const FrameData& frame, const FrameTarget& target) override;

    bool isGLES() const;
    // Offscreen pictures (screenshots, tests) are drawn with this many samples per pixel and
    // resolved, 4 unless told; where the driver offers none they are drawn without.
    void SetOffscreenSamples(int samples);
    // Samples of the last offscreen picture (0: it was not multisampled).
    int offscreenSamples() const;
    // Samples of the window's framebuffer.
    int windowSamples() const;
    // Compiles and links the shader now; false with the compiler's log.
    bool CompileShader(const Shader& shader, std::string* log = nullptr);
    // GLSL header put before every source of this context ("#version ...").
    std::string glslHeader() const;
    const Window& window() const { return *window_; }

    struct Impl;

private:
    explicit GLRenderBackend(std::shared_ptr<Window> window);
    std::shared_ptr<Window> window_;
    std::unique_ptr<Impl> impl_;
    bool presents_ = true;
};

}  // namespace eng
