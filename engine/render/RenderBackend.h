#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/gfx/UIDraw.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Picture.h"

namespace eng {

class Camera;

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
    int scissor[4] = {0, 0, 1, 1};  // what the pass may touch; the viewport unless clipped
    // A pass with its own light (models inside the interface) ignores the frame's sun.
    bool ownLight = false;
    Vector3 sunDirection{0.0f, 1.0f, 0.0f}, sunColor{0.0f}, ambient{0.0f};
    std::vector<DrawItem> items;  // sorted
};

// The models of one 3D element of the interface, drawn when the interface reaches `batch`.
struct UIModelPass {
    size_t batch = 0;
    CameraPass pass;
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
    int uiWidth = 0, uiHeight = 0;      // the pixel space the interface's triangles are in
    std::vector<UIModelPass> uiPasses;  // in batch order
    MeshPtr particles;                  // camera-facing quads of every particle system, rebuilt each frame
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

}  // namespace eng
