// Cost of drawing one frame of a course-sized scene: 2000 static low-poly objects, 100 moving
// ones, water, sky, particles and an interface of a few hundred quads, with and without static
// batching, at 540x960 and 1080x1920 (offscreen, on whatever GL the machine has: Mesa's software
// renderer under SDL_VIDEODRIVER=offscreen). cpu_time is the main thread's share (our
// culling, sorting and the GL calls); real_time includes waiting for the picture to be finished.
// The BuildFrame figures are the CPU half alone, with no GL at all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/Offscreen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/StaticBatching.h"

using namespace eng;

namespace {

// Kept on the heap because the render system's interface provider holds a pointer to ui, so the
// struct must not move. ok stays false until buildCourse has run to its end; before that, engine
// and rs may be null.
struct Course {
    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    std::vector<Transform*> movers;
    UIDrawList ui;
    bool ok = false;
};

void quad(UIDrawBatch& b, float x, float y, float w, float h, const Vector4& c) {
    // Indices are relative to the batch, so they start from the vertices already there: the second
    // quad has base 4 and adds 4, 5, 6 and 4, 6, 7.
    uint32_t base = static_cast<uint32_t>(b.vertices.size());
    b.vertices.push_back({{x, y}, {0, 0}, c});
    b.vertices.push_back({{x + w, y}, {1, 0}, c});
    b.vertices.push_back({{x + w, y + h}, {1, 1}, c});
    b.vertices.push_back({{x, y + h}, {0, 1}, c});
    b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// 300 quads in 6 batches: panels, icons from a texture, and text from an alpha-only atlas.
UIDrawList makeInterface() {
    UIDrawList list;
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 64;
    tex->pixels.assign(64 * 64 * 4, 200);
    for (int b = 0; b < 6; ++b) {
        UIDrawBatch batch;
        // The remainder picks the kind: batches 0 and 3 stay untextured, 1 and 4 use the texture
        // in colour, 2 and 5 use the same texture as alpha only.
        if (b % 3 == 1) batch.texture = tex;
        if (b % 3 == 2) {
            batch.texture = tex;
            batch.alphaOnlyTexture = true;
        }
        // Each batch is 10 columns by 5 rows. The last quad ends at x = 494 and y = 886, within
        // 540 x 960.
        for (int i = 0; i < 50; ++i)
            quad(batch, static_cast<float>((i % 10) * 50), static_cast<float>(b * 150 + (i / 10) * 28), 44, 24,
                 Vector4(1, 1, 1, 0.8f));
        list.batches.push_back(std::move(batch));
    }
    return list;
}

std::unique_ptr<Course> buildCourse(bool useGL, bool batched) {
    auto c = std::make_unique<Course>();
    std::unique_ptr<RenderBackend> backend;
    if (useGL) {
        // The final 0 means don't overwrite, so a driver already set in the environment wins. It
        // has to be set before the window is made.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::shared_ptr<Window> w = SharedOffscreenWindow();
        auto gl = w ? GLRenderBackend::Create(w) : nullptr;
        // Without a window or context the course goes back empty with ok false, and the caller
        // must check that before touching rs.
        if (!gl) return c;
        gl->SetPresentsFrames(false);
        backend = std::move(gl);
    } else {
        backend = std::make_unique<NullRenderBackend>(true);
    }
    // A fixed seed gives batched and unbatched runs the same scenery to draw, so their figures can
    // be compared.
    Random::InitState(5);
    c->engine = std::make_unique<Engine>();
    Engine& e = *c->engine;
    c->rs = e.AddSystem<RenderSystem>(e, std::move(backend));

    Shader::SetGlobalFloat("_Curvature", 2.0f);
    RenderSettings::fog = true;
    GameObject* sun = e.CreateObject("Sun");
    sun->transform()->SetEulerAngles(Vector3(50, -30, 0));
    sun->AddComponent<Light>();

    GameObject* bg = e.CreateObject("Background");
    auto* bgCam = bg->AddComponent<Camera>();
    bgCam->depth = -1;
    bgCam->orthographic = true;
    bgCam->orthographicSize = 1;
    // Layer 8 holds just the sky. This camera sees that layer alone and the main camera sees all
    // the others, so the sky is drawn by one camera only.
    bgCam->cullingMask = 1 << 8;
    GameObject* sky = e.CreateObject("Sky", bg->transform());
    sky->layer = 8;
    sky->transform()->SetLocalPosition(Vector3(0, 0, 5));
    sky->AddComponent<MeshFilter>(meshes::Quad(4, 2));
    sky->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Sky"));

    GameObject* cam = e.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition(Vector3(0.8f, 6, -9));
    cam->transform()->SetRotation(Euler(22, -6, -2));
    auto* camera = cam->AddComponent<Camera>();
    // Clears depth but not colour, or the sky drawn by the background camera would be wiped out.
    camera->clearFlags = CameraClearFlags::Depth;
    camera->cullingMask = ~(1 << 8);

    MaterialPtr water = Material::Create("Water");
    for (int i = 0; i < 15; ++i) {
        GameObject* w = e.CreateObject("Water");
        // Tiles are 40 long and 40 apart, at z = 20 to 580, so they follow one another without
        // overlapping.
        w->transform()->SetPosition(Vector3(0, 0, 20.0f + 40.0f * static_cast<float>(i)));
        w->AddComponent<MeshFilter>(meshes::PlaneGrid(14, 40, 4, 8));
        w->AddComponent<MeshRenderer>()->SetSharedMaterial(water);
    }

    const MeshPtr shapes[] = {meshes::Box(Vector3(1.5f)), meshes::Cylinder(0.6f, 2.0f, 8), meshes::Cone(1.0f, 2.5f, 6),
                              meshes::Sphere(0.8f, 1)};
    MaterialPtr mats[4];
    for (auto& m : mats) m = Material::Create("Standard");
    GameObject* track = e.CreateObject("Track");
    for (int i = 0; i < 2000; ++i) {
        GameObject* g = e.CreateObject("Deco", track->transform());
        g->isStatic = true;
        // Even objects go left and odd ones right, 8 to 22 units from the centre line, which
        // leaves the middle free for the boats.
        float side = (i % 2) ? 1.0f : -1.0f;
        g->transform()->SetPosition(Vector3(side * (8.0f + Random::Range(0.0f, 14.0f)), Random::Range(0.0f, 2.0f),
                                            static_cast<float>(i) * 0.3f));
        g->transform()->SetEulerAngles(Vector3(0, Random::Range(0.0f, 360.0f), 0));
        g->AddComponent<MeshFilter>(shapes[i % 4]);
        // The shape changes with every object and the material with every fourth, so all 16
        // pairings come round every 16 objects, 125 times each. Neighbours therefore rarely share
        // both, which matters to anything that groups draws.
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[(i / 4) % 4]);
    }
    MaterialPtr boatPaint = Material::Create("Standard");
    for (int i = 0; i < 100; ++i) {
        GameObject* g = e.CreateObject("Boat");
        g->transform()->SetPosition(Vector3(Random::Range(-5.0f, 5.0f), 0.5f, static_cast<float>(i) * 5.0f));
        g->AddComponent<MeshFilter>(shapes[i % 4]);
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(boatPaint);
        // Boats are not children of Track, so combining it leaves them free to move.
        c->movers.push_back(g->transform());
    }
    GameObject* fx = e.CreateObject("Wake");
    fx->transform()->SetPosition(Vector3(0, 0.3f, 2));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 100;
    ps->main.startLifetime = 1.0f;
    // 60 frames make one second, the particles' whole lifetime, so at 100 per second the system
    // settles at about 100 alive.
    for (int i = 0; i < 60; ++i) e.Frame(1.0f / 60.0f);  // particles fill up

    // Runs once all the scenery is in place under Track, since it works on that hierarchy.
    if (batched) StaticBatching::Combine(track);
    c->ui = makeInterface();
    // Captures the address of the list inside the heap object; returning the unique_ptr hands over
    // ownership without moving the list.
    c->rs->SetUIDrawListProvider([p = &c->ui] { return p; });
    c->ok = true;
    return c;
}

void moveBoats(Course& c, int frame) {
    for (size_t i = 0; i < c.movers.size(); ++i) {
        Transform* t = c.movers[i];
        Vector3 p = t->position();
        // Height comes from the frame number and not from the previous height, so it never drifts:
        // it stays between 0.2 and 0.8, with each boat one radian out of step with the next.
        p.y = 0.5f + 0.3f * std::sin(static_cast<float>(frame) * 0.1f + static_cast<float>(i));
        t->SetPosition(p);
    }
}

void BM_RenderFrame(benchmark::State& state) {
    bool batched = state.range(0) != 0;
    int width = static_cast<int>(state.range(1));
    // Portrait 9:16 in whole numbers: 540 gives 960 and 1080 gives 1920.
    int height = width * 16 / 9;
    Screen::SetSize(width, height);
    auto c = buildCourse(true, batched);
    if (!c->ok) {
        state.SkipWithError("no GL context");
        return;
    }
    int frame = 0;
    // The first frames compile shaders and upload meshes and textures: keep them out of the figure.
    for (int i = 0; i < 5; ++i) {
        moveBoats(*c, ++frame);
        c->rs->RenderOffscreen(width, height, true);
    }
    // The frame count runs on from the warm-up, so the first measured frame is number 6.
    // Engine::Frame is not called here; the loop moves the boats and draws, nothing else.
    for (auto _ : state) {
        moveBoats(*c, ++frame);
        c->rs->RenderOffscreen(width, height, true);
    }
    // Read once after the loop, so the counters are not averages over the run.
    const RenderStats& s = c->rs->stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["ui_draws"] = s.uiDrawCalls;
    state.SetLabel(std::string(batched ? "batched " : "unbatched ") + std::to_string(width) + "x" +
                   std::to_string(height));
}
// Four runs: batching off and on at each width. Wall time decides the iteration count, because CPU
// time leaves out the wait for the picture.
BENCHMARK(BM_RenderFrame)
    ->ArgsProduct({{0, 1}, {540, 1080}})
    ->ArgNames({"batched", "width"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BuildFrame(benchmark::State& state) {
    bool batched = state.range(0) != 0;
    Screen::SetSize(540, 960);
    // Without GL, buildCourse has no early return, so ok needs no check here.
    auto c = buildCourse(false, batched);
    int frame = 0;
    for (auto _ : state) {
        moveBoats(*c, ++frame);
        benchmark::DoNotOptimize(c->rs->BuildFrame(540, 960));
    }
    state.counters["draw_calls"] = c->rs->stats().drawCalls;
    state.SetLabel(batched ? "batched, no GL" : "unbatched, no GL");
}
BENCHMARK(BM_BuildFrame)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMicrosecond);

void BM_CombineStatic(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Combining changes the track, so each iteration needs a fresh, unbatched course. Building
        // and destroying it happen with the clock paused.
        auto c = buildCourse(false, false);
        GameObject* track = c->engine->Find("Track");
        state.ResumeTiming();
        benchmark::DoNotOptimize(StaticBatching::Combine(track));
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    state.SetLabel("2000 objects");
}
// Fixed at three iterations, since the untimed setup of each one builds a whole course and runs 60
// frames.
BENCHMARK(BM_CombineStatic)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
