#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/MeshData.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Picture.h"
#include "engine/render/Material.h"
#include "engine/ui/UIDraw.h"

namespace eng {

class Camera;
class Engine;
class Renderer;
class MeshRenderer;
class ParticleSystem;
struct StaticBatch;

// What the last drawn frame cost.
struct RenderStats {
    int drawCalls = 0;       // world draws (static batch runs count once) plus interface draws
    int triangles = 0;
    int batchedDrawCalls = 0;  // of drawCalls, runs out of static batches
    int uiDrawCalls = 0;       // of drawCalls, interface batches
    int renderersDrawn = 0;    // renderer x camera pairs that passed culling
    int renderersCulled = 0;   // ... and that the culling matrix's frustum rejected
    int cameras = 0;
};

// One draw: a range of a mesh's triangles with one material.
struct DrawItem {
    const Material* material = nullptr;
    const MeshPtr* mesh = nullptr;  // owner of the mesh, valid for the frame
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Matrix4x4 model{1.0f};
    int queue = 0;
    int sortingOrder = 0;
    float depth = 0.0f;  // distance along the view, for sorting
    bool blend = false;  // drawn with alpha blending (transparent, or an opaque one fading out)
};

struct CameraPass {
    Camera* camera = nullptr;
    int viewport[4] = {0, 0, 1, 1};  // x, y (from the bottom), width, height in pixels
    bool clearColor = false, clearDepth = false;
    Color clear;
    Matrix4x4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vector3 position{0.0f};
    Vector2 ahead{0.0f, 1.0f};  // camera forward across the ground, for the bending horizon
    Vector4 fog{0.0f};          // mode, start, end, density
    bool overUI = false;
    std::vector<DrawItem> items;  // sorted
};

struct FrameData {
    int width = 0, height = 0;
    float time = 0.0f;
    Vector3 sunDirection{0.0f, 1.0f, 0.0f};
    Vector3 sunColor{0.0f};
    Vector3 ambient{0.0f};
    Color fogColor;
    std::vector<CameraPass> passes;
    const UIDrawList* ui = nullptr;
    int uiWidth = 0, uiHeight = 0;  // the pixel space the interface's triangles are in
    MeshPtr particles;  // camera-facing quads of every particle system, rebuilt each frame
};

// Where a frame goes: the window (swapped when presented), or an offscreen picture of the
// frame's size, optionally read back and optionally also copied to the window.
struct FrameTarget {
    bool offscreen = false;
    Picture* readback = nullptr;  // offscreen only
    bool present = true;
    bool finish = false;  // wait until the GPU is done (timing)
};

// Draws frames. The GL backend is the real one; NullRenderBackend draws nothing.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // False: Render() does no work at all (headless runs).
    virtual bool drawsFrames() const = 0;
    virtual bool hasGL() const { return false; }
    virtual void DrawableSize(int& width, int& height) const = 0;
    virtual bool Execute(const FrameData& frame, const FrameTarget& target) = 0;
};

// No GL calls at all. With `buildFrames` the renderer still pre-culls, culls, sorts and counts
// (for tests and tools that want the figures without a display); by default it does nothing.
class NullRenderBackend final : public RenderBackend {
public:
    explicit NullRenderBackend(bool buildFrames = false, int width = 540, int height = 960)
        : buildFrames_(buildFrames), width_(width), height_(height) {}
    bool drawsFrames() const override { return buildFrames_; }
    void DrawableSize(int& w, int& h) const override {
        w = width_;
        h = height_;
    }
    bool Execute(const FrameData&, const FrameTarget&) override { return true; }

private:
    bool buildFrames_;
    int width_, height_;
};

// The rendering module of an engine: after LateUpdate it draws every enabled camera in order of
// depth (calling OnPreCull on the camera object's components just before culling it), culls
// renderers by their bounds against the camera's culling matrix, draws the sky, the world, the
// transparent things and the particles, then the interface on top.
class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderSystem() override;

    void Render() override;
    void OnComponentEnabled(Component* c) override;
    void OnComponentDisabled(Component* c, bool objectDeactivated) override;
    void OnComponentDestroyed(Component* c) override;

    // One frame of the cameras and the interface drawn offscreen at the given size; false (with
    // a log line) without a GL backend.
    bool RenderToImage(int width, int height, Picture& out);
    // The same without reading the picture back (benchmarks); `finish` waits for the GPU.
    bool RenderOffscreen(int width, int height, bool finish = false);
    // The next drawn frame is also written to `path` as a PNG.
    void RequestScreenshot(std::string path);
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    // How many requested screenshots reached their file, and how many did not.
    int screenshotsWritten() const { return screenshotsWritten_; }
    int screenshotsFailed() const { return screenshotsFailed_; }

    // The interface drawn over the cameras. By default the engine's CanvasSystem builds it for
    // the picture's size each drawn frame; a provider replaces that (its triangles are in screen
    // pixels, Screen::width x Screen::height). An empty function goes back to the default.
    void SetUIDrawListProvider(std::function<const UIDrawList*()> provider) { uiProvider_ = std::move(provider); }

    bool hasGL() const { return backend_->hasGL(); }
    RenderBackend& backend() const { return *backend_; }
    std::unique_ptr<RenderBackend> SetBackend(std::unique_ptr<RenderBackend> backend);
    const RenderStats& stats() const { return stats_; }
    size_t rendererCount() const { return renderers_.size(); }

    // The CPU half of a frame (pre-cull, cull, sort, count), without drawing.
    const FrameData& BuildFrame(int width, int height);

private:
    bool DrawOffscreen(int width, int height, const FrameTarget& target);
    void Register(Renderer* r);
    void Unregister(Renderer* r);
    void BuildPass(Camera* cam, CameraPass& pass, int width, int height);
    // Appends the system's camera-facing quads to the frame's particle mesh.
    void AddParticles(ParticleSystem* ps, const CameraPass& pass);

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    std::vector<Renderer*> renderers_;
    FrameData frame_;
    RenderStats stats_;
    std::function<const UIDrawList*()> uiProvider_;
    UIDrawList uiList_;
    std::string screenshotPath_;
    int screenshotsWritten_ = 0;
    int screenshotsFailed_ = 0;
    long frameCounter_ = 0;
    struct BatchRun {
        StaticBatch* batch;
        int member;
        float depth;
    };
    std::vector<BatchRun> batchScratch_;
};

}  // namespace eng
