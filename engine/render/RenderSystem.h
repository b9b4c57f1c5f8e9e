#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/MeshData.h"
#include "engine/gfx/UIDraw.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Picture.h"
#include "engine/render/RenderBackend.h"

namespace eng {

class Camera;
class Engine;
class Renderer;
class MeshRenderer;
class ParticleSystem;
struct StaticBatch;

// What the last drawn frame cost.
struct RenderStats {
    int drawCalls = 0;  // world draws (static batch runs count once), interface draws and its 3D models' draws
    int triangles = 0;
    int batchedDrawCalls = 0;  // of drawCalls, runs out of static batches
    int uiDrawCalls = 0;       // of drawCalls, interface batches
    int renderersDrawn = 0;    // renderer x camera pairs that passed culling
    int renderersCulled = 0;   // ... and that the culling matrix's frustum rejected
    int cameras = 0;
    int uiModelViews = 0;  // 3D elements of the interface drawn (their draws are in drawCalls)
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
    // False for a run that can never draw a picture (headless: no frames, no GL).
    // Asked once a step by every particle system: kept, since a backend's answer never changes.
    bool canDraw() const { return canDraw_; }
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
    void CollectItems(Camera* cam, CameraPass& pass);
    void AddBatchRuns(std::vector<DrawItem>& items);
    // Passes for the interface's 3D elements (live models on cards).
    void BuildUIModelPasses(int width, int height);
    // Appends the system's camera-facing quads to the frame's particle mesh.
    void AddParticles(ParticleSystem* ps, const CameraPass& pass);

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    bool canDraw_ = false;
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
