/*
 * Turns the scene into a FrameData and passes it to the backend for drawing. Renderers enter and
 * leave a registry through the component callbacks; BuildFrame takes the cameras in depth order
 * and, for each, culls that registry, gathers draws, merges static batches and sorts. Particle
 * quads and ribbon strips share one mesh, emptied at the start of a build and appended to during
 * it, so their draws are index ranges into it. The interface and its 3D models follow the cameras.
 * The frame and its lists are reused, so a built frame holds until the next build.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"
#include "engine/math/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RibbonTrail.h"
#include "engine/render/Shader.h"
#include "engine/render/StaticBatching.h"
#include "engine/render/UIModelView.h"
#include "engine/ui/CanvasSystem.h"

namespace eng {

namespace {
// Register stores one of these in the renderer so that CollectItems can use a plain static_cast.
// Zero stays free for renderers of no known kind, which CollectItems skips.
constexpr int kKindMesh = 1;
constexpr int kKindParticles = 2;
constexpr int kKindRibbon = 3;
constexpr int kMaxImageSide = 8192;

PropertyId visibilityId() {
    static PropertyId id = Shader::PropertyToID("_Visibility");
    return id;
}

// Fading opaque things (interface models) need blending; everything transparent has it anyway.
bool needsBlend(const Material& m) {
    if (m.isTransparent() || m.shader()->options().blend != BlendMode::Opaque) return true;
    // A material without this property stays opaque. The result sets just the blend flag: a fading
    // opaque item keeps its queue and is still sorted among the opaque ones.
    const Vector4* v = m.FindValue(visibilityId());
    return v && v->x < 0.999f;
}

// Order counts: the same materials in different slots do not match.
bool sameMaterials(const std::vector<MaterialPtr>& a, const std::vector<MaterialPtr>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Viewport, clearing, matrices and fog of the camera's pass.
void SetUpPass(Camera* cam, CameraPass& pass, int width, int height) {
    pass.camera = cam;
    float rx = std::clamp(cam->rect.x, 0.0f, 1.0f), ry = std::clamp(cam->rect.y, 0.0f, 1.0f);
    pass.viewport[0] = static_cast<int>(std::lround(rx * static_cast<float>(width)));
    pass.viewport[1] = static_cast<int>(std::lround(ry * static_cast<float>(height)));
    // Origin and size are rounded separately, so the size is cut to what is left: with a target
    // 101 wide and rect.x 0.5 the origin rounds to 51, leaving at most 50. The lower limit of 1
    // avoids an empty viewport.
    pass.viewport[2] = std::max(1, std::min(cam->pixelWidth(), width - pass.viewport[0]));
    pass.viewport[3] = std::max(1, std::min(cam->pixelHeight(), height - pass.viewport[1]));
    pass.clearColor = cam->clearFlags == CameraClearFlags::SolidColor || cam->clearFlags == CameraClearFlags::Skybox;
    pass.clearDepth = cam->clearFlags != CameraClearFlags::Nothing;
    pass.clear = cam->backgroundColor;
    pass.view = cam->worldToCameraMatrix();
    pass.projection = cam->projectionMatrix();  // the target size is set: the aspect is the viewport's
    pass.viewProjection = pass.projection * pass.view;
    Transform* t = cam->transform();
    pass.position = t->position();
    Vector3 forward = t->forward();
    Vector2 ahead(forward.x, forward.z);
    float len = glm::length(ahead);
    // A camera looking straight up or down has almost no direction across the ground, and dividing
    // by that length would blow up, so +z stands in.
    pass.ahead = len > 1e-4f ? ahead / len : Vector2(0.0f, 1.0f);
    pass.overUI = cam->drawOverUI;
    std::copy(pass.viewport, pass.viewport + 4, pass.scissor);
    pass.ownLight = false;
    // FogMode starts at 1, so a mode of 0 in the first component means no fog.
    if (RenderSettings::fog && cam->allowFog)
        pass.fog =
            Vector4(static_cast<float>(static_cast<int>(RenderSettings::fogMode)), RenderSettings::fogStartDistance,
                    RenderSettings::fogEndDistance, std::max(RenderSettings::fogDensity, 0.0f));
    else pass.fog = Vector4(0.0f);
}

// Keeps the bare pointers it is given: material and mesh owner must stay valid until the frame has
// been executed, and the material must not be null.
inline void AddItem(std::vector<DrawItem>& items, const Material* m, const MeshPtr* mesh, uint32_t first,
                    uint32_t count, const Matrix4x4& model, float depth, int sortingOrder) {
    DrawItem& it = items.emplace_back();
    it.material = m;
    it.mesh = mesh;
    it.firstIndex = first;
    it.indexCount = count;
    it.model = model;
    it.queue = m->renderQueue();
    it.sortingOrder = sortingOrder;
    it.depth = depth;
    it.blend = needsBlend(*m);
}

// Opaque things by shader and material (front to back within one), then the transparent ones
// by sorting order and back to front.
void SortItems(std::vector<DrawItem>& items) {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // Both queues are equal here, so testing one of them picks the same rule for both items
        // and the ordering stays consistent, as std::sort requires.
        if (a.queue > RenderQueue::kLastOpaque) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            return a.depth > b.depth;  // back to front
        }
        // Grouping by shader and then material puts draws with the same state next to each other;
        // distance decides just between items that share a material.
        uint64_t sa = a.material->shader()->uid(), sb = b.material->shader()->uid();
        if (sa != sb) return sa < sb;
        if (a.material != b.material) return a.material->uid() < b.material->uid();
        return a.depth < b.depth;  // front to back
    });
}
}  // namespace

// A null backend is replaced by a NullRenderBackend, so the other methods use backend_ without
// checking it.
RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {
    canDraw_ = backend_->drawsFrames() || backend_->hasGL();
    frame_.particles = std::make_shared<MeshData>();
    frame_.particles->name = "Particles";
    // Renderers that were switched on before this module existed.
    engine_.ForEachRunning([this](Component* c) {
        if (auto* r = ComponentCast<Renderer>(c)) Register(r);
    });
}

// Renderers can outlive this system. Resetting the index lets a later system register them, since
// Register ignores a renderer whose index is not negative.
RenderSystem::~RenderSystem() {
    for (Renderer* r : renderers_) r->local_.registryIndex = -1;
}

// Ownership of the previous backend goes to the caller, who decides when it is destroyed. Passing
// null installs a NullRenderBackend.
std::unique_ptr<RenderBackend> RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    std::unique_ptr<RenderBackend> old = std::move(backend_);
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
    canDraw_ = backend_->drawsFrames() || backend_->hasGL();
    return old;
}

void RenderSystem::Register(Renderer* r) {
    // The index doubles as the "registered" mark, which makes a repeated call harmless.
    if (r->local_.registryIndex >= 0) return;
    r->local_.registryIndex = static_cast<int>(renderers_.size());
    r->local_.renderKind = ComponentCast<MeshRenderer>(r)     ? kKindMesh
                           : ComponentCast<ParticleSystem>(r) ? kKindParticles
                           : ComponentCast<RibbonTrail>(r)    ? kKindRibbon
                                                              : 0;
    renderers_.push_back(r);
}

void RenderSystem::Unregister(Renderer* r) {
    int i = r->local_.registryIndex;
    // Checks that the slot really holds this renderer, so a second removal or a stale index cannot
    // evict another one.
    if (i < 0 || static_cast<size_t>(i) >= renderers_.size() || renderers_[static_cast<size_t>(i)] != r) return;
    Renderer* last = renderers_.back();
    // The last entry fills the gap, which avoids shifting the rest: removing A from A, B, C leaves
    // C, B. The registry therefore has no stable order.
    renderers_[static_cast<size_t>(i)] = last;
    last->local_.registryIndex = i;
    renderers_.pop_back();
    // Has to come after the move: if r was itself the last entry, the line that updates the moved
    // entry has just written i back into it.
    r->local_.registryIndex = -1;
}

void RenderSystem::OnComponentEnabled(Component* c) {
    if (auto* r = ComponentCast<Renderer>(c)) Register(r);
}

void RenderSystem::OnComponentDisabled(Component* c, bool) {
    if (auto* r = ComponentCast<Renderer>(c)) Unregister(r);
}

// Keeps a destroyed renderer from staying in the registry as a dangling pointer. If disabling has
// already removed it, Unregister returns at once.
void RenderSystem::OnComponentDestroyed(Component* c) {
    if (auto* r = ComponentCast<Renderer>(c)) Unregister(r);
}

// The request waits for the next Render that has something to draw on; a second one before then
// replaces the first. An empty path means no request.
void RenderSystem::RequestScreenshot(std::string path) { screenshotPath_ = std::move(path); }

void RenderSystem::Render() {
    if (!backend_->drawsFrames()) {
        // The request is dropped along with the error, so it is logged once and not again on the
        // next frame.
        if (!screenshotPath_.empty()) {
            Log::Error("Screenshot '" + screenshotPath_ + "' not written: nothing is drawn in this run");
            screenshotPath_.clear();
            ++screenshotsFailed_;
        }
        return;
    }
    int w = 0, h = 0;
    backend_->DrawableSize(w, h);
    // Returns before the screenshot path is touched, so a pending request survives until the
    // window has a size again.
    if (w <= 0 || h <= 0) return;  // minimised
    BuildFrame(w, h);
    bool shot = !screenshotPath_.empty();
    // A NullRenderBackend made with buildFrames gets this far. Its Execute reports success without
    // filling the picture, so the shot is refused beforehand; the frame has still been built and
    // counted.
    if (shot && !backend_->hasGL()) {
        Log::Error("Screenshot '" + screenshotPath_ + "' not written: no GL renderer");
        screenshotPath_.clear();
        ++screenshotsFailed_;
        shot = false;
    }
    Picture picture;
    FrameTarget target;
    if (shot) {
        // present keeps its default of true, so the window is still updated on the frame that is
        // captured.
        target.offscreen = true;
        target.readback = &picture;
    }
    bool ok = backend_->Execute(frame_, target);
    if (shot) {
        // Taken before the write, so the request is used up whether or not it succeeds. The clear
        // is needed because a moved-from string may still hold text.
        std::string path = std::move(screenshotPath_);
        screenshotPath_.clear();
        if (ok && WritePng(path, picture)) {
            Log::Info("Screenshot written: " + path);
            ++screenshotsWritten_;
        } else {
            // WritePng logs its own failures, so a message is added just for a frame that was not
            // drawn.
            if (!ok) Log::Error("Screenshot '" + path + "' not written: the frame could not be drawn");
            ++screenshotsFailed_;
        }
    }
}

bool RenderSystem::RenderToImage(int width, int height, Picture& out) {
    FrameTarget t;
    t.offscreen = true;
    t.readback = &out;
    t.present = false;
    return DrawOffscreen(width, height, t);
}

// Does the work of a picture without reading it back. With finish set the call waits for the GPU,
// so the time it takes covers the drawing as well.
bool RenderSystem::RenderOffscreen(int width, int height, bool finish) {
    FrameTarget t;
    t.offscreen = true;
    t.present = false;
    t.finish = finish;
    return DrawOffscreen(width, height, t);
}

bool RenderSystem::DrawOffscreen(int width, int height, const FrameTarget& target) {
    if (!backend_->hasGL()) {
        Log::Error("Offscreen picture not drawn: no GL renderer");
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        Log::Error("Offscreen picture not drawn: size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not valid");
        return false;
    }
    // Uses the same frame_ and stats_ as Render, so the figures of the last window frame are
    // replaced by those of this picture.
    BuildFrame(width, height);
    return backend_->Execute(frame_, target);
}

// The result refers to the member frame_ and is overwritten by the next build, including one for
// an offscreen picture.
const FrameData& RenderSystem::BuildFrame(int width, int height) {
    // CollectItems stamps this number on the renderers it finds in view, so a stamp equal to
    // lastRenderedFrame_ marks one seen in the latest frame.
    ++frameCounter_;
    Renderer::lastRenderedFrame_ = frameCounter_;
    stats_ = RenderStats{};
    frame_.width = width;
    frame_.height = height;
    frame_.time = static_cast<float>(engine_.clock().time);

    // The sun: a light in the scene, else the values the game pushed to the shaders.
    if (Light* sun = Light::FindSun(&engine_)) {
        frame_.sunDirection = Normalized(sun->directionToLight());
        Color c = sun->color * sun->intensity;
        frame_.sunColor = Vector3(c.r, c.g, c.b);
    } else {
        PropertyId dirId = Shader::PropertyToID("_SunlightDirection");
        PropertyId colId = Shader::PropertyToID("_SunlightColor");
        const Vector4* d = Shader::FindGlobal(dirId);
        const Vector4* c = Shader::FindGlobal(colId);
        frame_.sunDirection = d ? Normalized(Vector3(*d)) : Vector3(0.0f, 1.0f, 0.0f);
        // A normalised vector has a squared length of 1; less than 0.5 means the pushed value had
        // no usable direction, and straight up is taken.
        if (SqrMagnitude(frame_.sunDirection) < 0.5f) frame_.sunDirection = Vector3(0.0f, 1.0f, 0.0f);
        frame_.sunColor = c ? Vector3(*c) : Vector3(0.0f);
    }
    Color amb = RenderSettings::ambientLight;
    frame_.ambient = Vector3(amb.r, amb.g, amb.b);
    frame_.fogColor = RenderSettings::fogColor;

    MeshData& particles = *frame_.particles;
    // Emptied once per frame and not per camera: passes append to it, and items of earlier passes
    // hold index ranges into it.
    particles.positions.clear();
    particles.colors.clear();
    particles.uv.clear();
    particles.indices.clear();

    std::vector<Camera*> cameras = Camera::EnabledCameras(&engine_);
    // Stable, so cameras of equal depth keep the order in which they were listed and do not swap
    // between frames.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Must precede the passes, whose viewport size and projection aspect come from the camera and
    // depend on it. It is set back to zero after the loop.
    Camera::SetTargetSize(width, height);
    size_t used = 0;
    for (Camera* cam : cameras) {
        // Components on the camera's object may set its culling matrix now.
        std::vector<Component*> comps;
        // The pointers are copied first because OnPreCull may add or remove components, which
        // would upset a loop over the live list.
        for (auto& c : cam->gameObject()->components()) comps.push_back(c.get());
        for (Component* c : comps)
            if (c->alive() && c->isActiveAndEnabled()) c->OnPreCull();
        // Checked again because the callbacks may have switched off or destroyed this very camera.
        if (!cam->alive() || !cam->isActiveAndEnabled()) continue;
        // Existing passes are refilled, which keeps the memory of their item lists. The resize
        // after the loop drops those left from a frame with more cameras.
        if (frame_.passes.size() <= used) frame_.passes.emplace_back();
        BuildPass(cam, frame_.passes[used], width, height);
        ++used;
    }
    frame_.passes.resize(used);
    Camera::SetTargetSize(0, 0);
    stats_.cameras = static_cast<int>(used);
    // Raised once the passes have filled the mesh, so that a copy of an earlier frame's contents
    // can be recognised as out of date.
    ++particles.version;

    frame_.ui = nullptr;
    if (uiProvider_) {
        // A provider takes precedence over the canvases. Its triangles are in Screen pixels, while
        // the canvases lay out for the target itself; uiWidth and uiHeight record which space
        // applies.
        frame_.ui = uiProvider_();
        frame_.uiWidth = Screen::width;
        frame_.uiHeight = Screen::height;
    } else if (CanvasSystem* canvases = engine_.GetSystem<CanvasSystem>()) {
        canvases->BuildDrawList(width, height, uiList_);
        frame_.ui = &uiList_;
        frame_.uiWidth = width;
        frame_.uiHeight = height;
    }
    if (frame_.ui) BuildUIModelPasses(width, height);
    else frame_.uiPasses.clear();
    if (frame_.ui)
        for (const UIDrawBatch& b : frame_.ui->batches)
            if (!b.indices.empty()) {
                ++stats_.uiDrawCalls;
                ++stats_.drawCalls;
                stats_.triangles += static_cast<int>(b.indices.size() / 3);
            }
    return frame_;
}

// Gives each visible model view its own pass, with its own camera, light and clipping, tagged with
// the batch at which it is drawn. Interface pixels are scaled to target pixels first: with an
// interface 540 wide and a target 1080 wide, sx is 2.
void RenderSystem::BuildUIModelPasses(int width, int height) {
    const UIDrawList& ui = *frame_.ui;
    const float sx = static_cast<float>(width) / static_cast<float>(std::max(frame_.uiWidth, 1));
    const float sy = static_cast<float>(height) / static_cast<float>(std::max(frame_.uiHeight, 1));
    const double time = engine_.clock().unscaledTime;
    size_t used = 0;
    for (size_t i = 0; i < ui.batches.size(); ++i) {
        const UIDrawBatch& b = ui.batches[i];
        // The cast also gives null for a batch that has no view, so ordinary batches drop out
        // here.
        const auto* view = dynamic_cast<const UIModelView*>(b.view);
        if (!view) continue;
        // Rows counted from the top here; GL counts them from the bottom.
        const int x0 = static_cast<int>(std::lround(b.viewRect.x * sx));
        // The right edge is rounded itself, not derived from a rounded width, so views that touch
        // in the interface also meet exactly in the target.
        const int x1 = static_cast<int>(std::lround((b.viewRect.x + b.viewRect.z) * sx));
        const int top = static_cast<int>(std::lround(b.viewRect.y * sy));
        const int bottom = static_cast<int>(std::lround((b.viewRect.y + b.viewRect.w) * sy));
        if (x1 - x0 < 1 || bottom - top < 1) continue;
        // These bounds are the part that may be drawn: the rectangle cut to the target and then to
        // the clip. The viewport keeps the full rectangle, so a half-hidden model is cut off and
        // not squeezed.
        int c0 = std::max(x0, 0), c1 = std::min(x1, width), r0 = std::max(top, 0), r1 = std::min(bottom, height);
        if (b.clip.z > 0.0f && b.clip.w > 0.0f) {
            c0 = std::max(c0, static_cast<int>(std::lround(b.clip.x * sx)));
            c1 = std::min(c1, static_cast<int>(std::lround((b.clip.x + b.clip.z) * sx)));
            r0 = std::max(r0, static_cast<int>(std::lround(b.clip.y * sy)));
            r1 = std::min(r1, static_cast<int>(std::lround((b.clip.y + b.clip.w) * sy)));
        }
        if (c1 <= c0 || r1 <= r0) continue;
        const Matrix4x4& placed = view->transform()->localToWorldMatrix();
        // The matrix is inverted below. Written as a negated "greater than" so that a NaN
        // determinant is skipped too.
        if (!(std::fabs(glm::determinant(placed)) > 1e-12f)) continue;  // scaled to nothing

        // The count rises at the end of the loop, so a view that turns out to have no items leaves
        // its slot to the next one.
        if (frame_.uiPasses.size() <= used) frame_.uiPasses.emplace_back();
        UIModelPass& slot = frame_.uiPasses[used];
        slot.batch = i;
        CameraPass& pass = slot.pass;
        pass.camera = nullptr;
        // Flips the rows: in a target 960 high, a view from row 100 to 300 starts at 660 from the
        // bottom and is 200 high.
        const int vp[4] = {x0, height - bottom, x1 - x0, bottom - top};
        const int sc[4] = {c0, height - r1, c1 - c0, r1 - r0};
        std::copy(vp, vp + 4, pass.viewport);
        std::copy(sc, sc + 4, pass.scissor);
        pass.clearColor = false;
        // Depth left by earlier drawing would hide the model, while the colours already there are
        // its background and have to stay.
        pass.clearDepth = true;
        const UIModelView::Camera3D cam = view->CameraFor(static_cast<float>(vp[2]) / static_cast<float>(vp[3]), time);
        pass.view = cam.view;
        pass.projection = cam.projection;
        pass.viewProjection = cam.projection * cam.view;
        pass.position = cam.position;
        pass.ahead = Vector2(0.0f, 1.0f);
        pass.fog = Vector4(0.0f);
        pass.overUI = false;
        pass.ownLight = true;
        pass.sunDirection = cam.lightDirection;
        pass.sunColor = Vector3(view->lightColor.r, view->lightColor.g, view->lightColor.b);
        pass.ambient = Vector3(view->ambientColor.r, view->ambientColor.g, view->ambientColor.b);
        pass.items.clear();

        // Undoing the view's own placement puts the models in its local space, so where the
        // element sits on the canvas does not affect how they are seen.
        const Matrix4x4 toView = cam.turn * glm::inverse(placed);
        for (MeshRenderer* r : view->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
            if (!r->enabled()) continue;
            MeshFilter* f = r->filter();
            if (!f || !f->sharedMesh || f->sharedMesh->indices.empty()) continue;
            const MeshPtr* mesh = &f->sharedMesh;
            // Drops an incomplete last triangle: 10 indices give 9.
            const uint32_t count = static_cast<uint32_t>((*mesh)->indices.size() / 3 * 3);
            const Matrix4x4 model = toView * r->transform()->localToWorldMatrix();
            const float depth = glm::dot(Vector3(model[3]) - cam.position, cam.forward);
            const auto& mats = r->sharedMaterials();
            // The default material stands in for an empty list or an empty first slot; later empty
            // slots are skipped. Each material draws the whole mesh, so an empty slot followed by
            // one material gives two draws.
            if (mats.empty() || !mats[0])
                AddItem(pass.items, r->DefaultMaterial().get(), mesh, 0, count, model, depth, r->sortingOrder);
            for (const MaterialPtr& m : mats)
                if (m) AddItem(pass.items, m.get(), mesh, 0, count, model, depth, r->sortingOrder);
        }
        if (pass.items.empty()) continue;
        SortItems(pass.items);
        ++stats_.uiModelViews;
        stats_.drawCalls += static_cast<int>(pass.items.size());
        for (const DrawItem& it : pass.items) stats_.triangles += static_cast<int>(it.indexCount / 3);
        ++used;
    }
    frame_.uiPasses.resize(used);
}

// The order matters: CollectItems leaves static batch members in batchScratch_, AddBatchRuns turns
// them into items, and the sort has to see both sorts of item.
void RenderSystem::BuildPass(Camera* cam, CameraPass& pass, int width, int height) {
    SetUpPass(cam, pass, width, height);
    pass.items.clear();
    batchScratch_.clear();
    CollectItems(cam, pass);
    AddBatchRuns(pass.items);
    SortItems(pass.items);
    stats_.drawCalls += static_cast<int>(pass.items.size());
    for (const DrawItem& it : pass.items) stats_.triangles += static_cast<int>(it.indexCount / 3);
}

// Culls the renderers the camera sees and adds their draws; members of static batches wait in
// batchScratch_. One loop, no call per renderer: this is the hot part of a frame's CPU half.
void RenderSystem::CollectItems(Camera* cam, CameraPass& pass) {
    // The culling matrix is separate from the one used for drawing, and an OnPreCull callback may
    // just have changed it.
    FrustumPlanes planes = CalculateFrustumPlanes(cam->cullingMatrix());
    LayerMask mask = cam->cullingMask;
    Vector3 forward = cam->transform()->forward();
    auto& items = pass.items;
    for (Renderer* r : renderers_) {
        if (!r->visibleInCulling || !r->local_.renderKind) continue;
        if (!mask.Contains(r->gameObject()->layer)) continue;
        Bounds b = r->bounds();
        // Empty systems and ribbons of fewer than two points leave before the frustum test, so
        // they count neither as drawn nor as culled.
        if (r->local_.renderKind == kKindParticles && static_cast<ParticleSystem*>(r)->particleCount() == 0) continue;
        if (r->local_.renderKind == kKindRibbon && static_cast<RibbonTrail*>(r)->points().size() < 2) continue;
        if (!TestPlanesAABB(planes, b)) {
            ++stats_.renderersCulled;
            continue;
        }
        ++stats_.renderersDrawn;
        r->local_.visibleFrame = frameCounter_;
        float depth = glm::dot(b.center - pass.position, forward);
        const auto& mats = r->sharedMaterials();
        MaterialPtr fallback;
        auto forEachMaterial = [&](auto&& fn) {
            if (mats.empty() || !mats[0]) {
                if (!fallback) fallback = r->DefaultMaterial();
                fn(fallback.get());
            }
            for (auto& m : mats)
                if (m) fn(m.get());
        };

        if (r->local_.renderKind == kKindParticles) {
            auto* ps = static_cast<ParticleSystem*>(r);
            forEachMaterial([&](const Material* m) {
                // The quads face this camera, so a pass cannot reuse those of another. The range
                // is measured around the call: with 60 indices present and 4 particles added,
                // first is 60 and count 24. The positions are in world space, hence the identity
                // matrix.
                uint32_t first = static_cast<uint32_t>(frame_.particles->indices.size());
                AddParticles(ps, pass);
                uint32_t count = static_cast<uint32_t>(frame_.particles->indices.size()) - first;
                if (count) AddItem(items, m, &frame_.particles, first, count, Matrix4x4(1.0f), depth, r->sortingOrder);
            });
            continue;
        }
        if (r->local_.renderKind == kKindRibbon) {  // its strip goes into the particles' mesh
            auto* trail = static_cast<RibbonTrail*>(r);
            forEachMaterial([&](const Material* m) {
                uint32_t first = static_cast<uint32_t>(frame_.particles->indices.size());
                uint32_t count = static_cast<uint32_t>(trail->AppendStrip(*frame_.particles));
                if (count) AddItem(items, m, &frame_.particles, first, count, Matrix4x4(1.0f), depth, r->sortingOrder);
            });
            continue;
        }

        auto* mr = static_cast<MeshRenderer*>(r);
        if (StaticBatch* batch = mr->batch_.get()) {
            if (sameMaterials(mats, batch->materials)) {
                // Held back, because neighbours can be merged only when the visible members of the
                // batch are known.
                batchScratch_.push_back({batch, mr->batchMember_, depth});
            } else {
                // Its material changed after combining: drawn alone from the combined mesh.
                const StaticBatch::Member& mem = batch->members[static_cast<size_t>(mr->batchMember_)];
                forEachMaterial([&](const Material* m) {
                    AddItem(items, m, &batch->mesh, mem.firstIndex, mem.indexCount, Matrix4x4(1.0f), depth,
                            r->sortingOrder);
                });
            }
            continue;
        }
        MeshFilter* f = mr->filter();
        if (!f || !f->sharedMesh || f->sharedMesh->indices.empty()) continue;
        const MeshPtr* mesh = &f->sharedMesh;
        uint32_t count = static_cast<uint32_t>((*mesh)->indices.size() / 3 * 3);
        const Matrix4x4& model = r->transform()->localToWorldMatrix();
        forEachMaterial([&](const Material* m) { AddItem(items, m, mesh, 0, count, model, depth, r->sortingOrder); });
    }
}

// Visible members of a batch that sit next to each other in its mesh go out as one draw.
void RenderSystem::AddBatchRuns(std::vector<DrawItem>& items) {
    // Brings the members of one batch together in member order, so that ranges adjoining in the
    // mesh also follow each other here.
    std::sort(batchScratch_.begin(), batchScratch_.end(), [](const BatchRun& a, const BatchRun& b) {
        return a.batch != b.batch ? a.batch < b.batch : a.member < b.member;
    });
    for (size_t i = 0; i < batchScratch_.size();) {
        StaticBatch* batch = batchScratch_[i].batch;
        const auto& first = batch->members[static_cast<size_t>(batchScratch_[i].member)];
        uint32_t start = first.firstIndex, end = first.firstIndex + first.indexCount;
        float depth = batchScratch_[i].depth;
        size_t j = i + 1;
        // Extends the run while the next range starts exactly where the last ended. Visible ranges
        // 0-36, 36-72 and 108-144 give two draws: 72 indices from 0, and 36 from 108.
        while (j < batchScratch_.size() && batchScratch_[j].batch == batch) {
            const auto& m = batch->members[static_cast<size_t>(batchScratch_[j].member)];
            if (m.firstIndex != end) break;
            end = m.firstIndex + m.indexCount;
            // The nearest member stands for the whole run in the front-to-back sort.
            depth = std::min(depth, batchScratch_[j].depth);
            ++j;
        }
        for (auto& mat : batch->materials) {
            const Material* m = mat ? mat.get() : nullptr;
            if (!m) {
                static MaterialPtr standard = Material::Create("Standard", "Default");
                m = standard.get();
            }
            AddItem(items, m, &batch->mesh, start, end - start, Matrix4x4(1.0f), depth, 0);
            ++stats_.batchedDrawCalls;
        }
        i = j;
    }
}

// Appends one quad of four corners and six indices for each particle of positive size. They are
// built in world space from the axes of the pass's camera.
void RenderSystem::AddParticles(ParticleSystem* ps, const CameraPass& pass) {
    MeshData& m = *frame_.particles;
    Matrix4x4 camWorld = glm::inverse(pass.view);  // includes the z flip: columns are right, up, -forward
    Vector3 right = Normalized(Vector3(camWorld[0]));
    Vector3 up = Normalized(Vector3(camWorld[1]));
    Vector3 forward = -Normalized(Vector3(camWorld[2]));
    float scale = 1.0f;
    if (ps->main.simulationSpace == ParticleSystemSimulationSpace::Local) {
        // A quad has a single size, so the largest axis counts, whatever its sign: a scale of (1,
        // -3, 2) gives 3.
        Vector3 s = glm::abs(ps->transform()->lossyScale());
        scale = std::max(s.x, std::max(s.y, s.z));
    }
    const ParticleRenderMode mode = ps->renderMode;
    const float stretch = std::max(ps->speedStretch, 0.0f);
    for (const Particle& p : ps->particles()) {
        Vector3 c = ps->WorldPosition(p);
        float half = ps->CurrentSize(p) * 0.5f * scale;
        if (half <= 0.0f) continue;
        Color col = ps->CurrentColor(p);
        // r: half the quad across, u: half of it along (up the picture for a billboard).
        Vector3 r, u;
        if (mode == ParticleRenderMode::Billboard) {
            // Turns the camera's axes within the picture plane: at 90 degrees r points along up
            // and u along minus right.
            float a = glm::radians(p.rotation);
            float ca = std::cos(a), sa = std::sin(a);
            r = (right * ca + up * sa) * half;
            u = (up * ca - right * sa) * half;
        } else {
            Vector3 v = ps->WorldVelocity(p);
            // The normal of the quad's plane: world up for quads lying on the ground, otherwise
            // the viewing direction.
            Vector3 flat = mode == ParticleRenderMode::Horizontal ? Vector3(0.0f, 1.0f, 0.0f) : forward;
            Vector3 along = v - flat * glm::dot(v, flat);  // the motion seen in the quad's plane
            float speed = glm::length(along);
            // Below this speed the direction is mostly noise and dividing by it is unsafe.
            // Horizontal quads then use their rotation, where 0 points to +z, and the others stand
            // upright in the picture.
            if (speed > 1e-3f) {
                along /= speed;
            } else if (mode == ParticleRenderMode::Horizontal) {
                float a = glm::radians(p.rotation);
                along = Vector3(std::sin(a), 0.0f, std::cos(a));
            } else {
                along = up;
            }
            Vector3 across = Normalized(glm::cross(flat, along));
            r = across * half;
            // Lengthens the quad along its motion: a half size of 0.5, a stretch of 0.2 and a
            // speed of 5 give 0.5 * (1 + 1) = 1.
            u = along * (half * (1.0f + stretch * speed));
        }
        // Indices count from the start of the shared mesh, which may already hold other quads and
        // strips. Positions, colours and uv must grow by four together, or later vertices would
        // get the wrong values.
        uint32_t base = static_cast<uint32_t>(m.positions.size());
        m.positions.push_back(c - r - u);
        m.positions.push_back(c + r - u);
        m.positions.push_back(c + r + u);
        m.positions.push_back(c - r + u);
        Vector4 v(col.r, col.g, col.b, col.a);
        for (int k = 0; k < 4; ++k) m.colors.push_back(v);
        m.uv.push_back({0.0f, 0.0f});
        m.uv.push_back({1.0f, 0.0f});
        m.uv.push_back({1.0f, 1.0f});
        m.uv.push_back({0.0f, 1.0f});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace eng
