/*
 * Draws small scenes through a real OpenGL context and compares pixels of the result with the
 * colours the scene was given. The fixture builds two cameras: the background camera draws the
 * sky, then the main camera clears just the depth and draws water and cubes over it. A test adds
 * its objects, takes a picture with shot and looks up points in it with at or meanRow. Shader
 * globals and render settings are static, so the fixture resets them before and after each test.
 * The tests without the fixture cover windows, shader compilation and rendering an engine
 * offscreen.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/Offscreen.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/StaticBatching.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIBuilder.h"
#include "support/NeedsDevice.h"
#include "support/TempDataDir.h"

using namespace eng;

// Mesa's software GL driver keeps the buffers of multisampled surfaces and framebuffers where
// the leak checker cannot see them (the shared offscreen context lives until the process ends).
// They are the driver's own, not ours: the leak checker leaves that library out.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace {

// The screen and the picture have the same size in the scene tests, so a screen point of the main
// camera is a picture pixel once its row is flipped.
constexpr int W = 270, H = 480;
constexpr int kSkyLayer = 8;
const Color kTop{0.15f, 0.35f, 0.9f, 1.0f};
const Color kBottom{1.0f, 0.9f, 0.75f, 1.0f};
const Color kWater{0.1f, 0.6f, 0.35f, 1.0f};

// The driver is chosen before the window is asked for, because SDL reads the variable when its
// video part starts. On failure the result is null and why holds the reason.
std::shared_ptr<Window> glWindow(std::string* why) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no X server needed; keeps an explicit choice
    return SharedOffscreenWindow(why);
}

// Windows made by a test stay open until the process ends: closing the last one unloads the GL
// driver while its own bookkeeping is still allocated (see SharedOffscreenWindow).
std::shared_ptr<SdlWindow> keptWindow(const WindowOptions& o, std::string* why) {
    // The vector is allocated and never deleted, so no destructor closes the windows at exit, and
    // the static reference keeps it reachable for the leak checker.
    static std::vector<std::shared_ptr<SdlWindow>>& kept = *new std::vector<std::shared_ptr<SdlWindow>>();
    auto w = SdlWindow::Create(o, why);
    if (w) kept.push_back(w);
    return w;
}

// Straight distance in red, green and blue; alpha is left out. With channels from 0 to 1, a
// tolerance of 0.03 allows about 8 steps of 255 in a single channel.
float distance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Both colours are written twice, but the message is worked out only when the check fails; a
// shot() passed as an argument is then drawn a second time.
#define EXPECT_COLOR_NEAR(actual, expected, tol) \
    EXPECT_LT(distance(actual, expected), tol) << "got " << (actual).ToHex() << ", wanted " << (expected).ToHex()

// A small race-like scene: a background camera with the sky gradient on its own layer, the
// main camera above the water looking ahead, and whatever a test adds.
struct GLScene : ::testing::Test {
    // Created in SetUp after the backend, so it stays null in a test that ends early for want of a
    // context, and resetting it in TearDown does no harm.
    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    Camera* main = nullptr;
    Camera* background = nullptr;
    MaterialPtr unlit = Material::Create("Unlit");

    void SetUp() override {
        std::string why;
        std::shared_ptr<Window> w = glWindow(&why);
        if (!w) SKIP_OR_FAIL_WITHOUT_DEVICE("no GL context: " << why);
        auto gl = GLRenderBackend::Create(w);
        if (!gl) SKIP_OR_FAIL_WITHOUT_DEVICE("GL context not usable");
        // The engine's own frames draw nothing with this; pictures come from RenderToImage. The
        // screenshot test puts in a backend that does present.
        gl->SetPresentsFrames(false);
        engine = std::make_unique<Engine>();
        rs = engine->AddSystem<RenderSystem>(*engine, std::move(gl));
        Screen::SetSize(W, H);
        RenderSettings::Reset();
        RenderSettings::ambientLight = color::white;  // no sun: every lit colour comes out as authored
        Shader::ClearGlobals();
        Shader::SetGlobalColor("_backgroundTopColor", kTop);
        Shader::SetGlobalColor("_backgroundBottomColor", kBottom);
        Shader::SetGlobalColor("_WaterColor", kWater);
        // With an alpha of 0 the foam leaves no mark, so the water is one flat colour that pixels
        // can be compared with.
        Shader::SetGlobalColor("_FoamColor", Color(1, 1, 1, 0));
        Shader::SetGlobalColor("_ShoreFoamColor", Color(1, 1, 1, 0));

        GameObject* bg = engine->CreateObject("Background Camera");
        background = bg->AddComponent<Camera>();
        // A lower depth is drawn earlier, so the sky is in place before the main camera draws over
        // it.
        background->depth = -1;
        background->orthographic = true;
        background->orthographicSize = 1.0f;
        background->nearClipPlane = 0.1f;
        background->farClipPlane = 10.0f;
        background->backgroundColor = kBottom;
        background->cullingMask = 1 << kSkyLayer;
        GameObject* sky = engine->CreateObject("Sky", bg->transform());
        sky->layer = kSkyLayer;
        sky->transform()->SetLocalPosition(Vector3(0, 0, 5));
        // The orthographic size of 1 is half the view's height, so the view is 2 high and 2 x 270
        // / 480 = 1.125 wide. A quad of 4 by 2 fills it, with the gradient running exactly from
        // the top row to the bottom row.
        sky->AddComponent<MeshFilter>(meshes::Quad(4.0f, 2.0f));
        sky->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Sky"));

        GameObject* cam = engine->CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition(Vector3(0, 6, -10));
        cam->transform()->SetRotation(Euler(12, 0, 0));
        main = cam->AddComponent<Camera>();
        // Clearing the colour as well would wipe out the sky drawn by the background camera.
        main->clearFlags = CameraClearFlags::Depth;
        // Without this the main camera would draw the sky quad a second time, as an object in the
        // scene.
        main->cullingMask = ~(1 << kSkyLayer);
        main->farClipPlane = 1000.0f;

        GameObject* water = engine->CreateObject("Water");
        water->AddComponent<MeshFilter>(meshes::PlaneGrid(400.0f, 800.0f, 4, 8));
        water->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Water"));
    }
    // The engine goes first, and the render system and its backend with it, while the shared
    // window and its context still exist.
    void TearDown() override {
        engine.reset();
        Shader::ClearGlobals();
        RenderSettings::Reset();
    }

    MeshRenderer* cube(const Vector3& at, float size, const Color& c) {
        GameObject* go = engine->CreateObject("cube");
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>(meshes::Box(Vector3(size)));
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(unlit);
        // The colour goes on the renderer's own material, not on the shared one, so cubes of
        // different colours can stand side by side.
        r->material()->SetColor(c);
        return r;
    }
    // Uses EXPECT because an ASSERT returns without a value, which a function with a result does
    // not allow. After a failed render the test goes on with whatever is in the picture.
    Picture shot() {
        Picture img;
        EXPECT_TRUE(rs->RenderToImage(W, H, img));
        EXPECT_EQ(img.width, W);
        EXPECT_EQ(img.height, H);
        return img;
    }
    // Picture pixel of a world point seen by the main camera.
    Color at(const Picture& img, const Vector3& world) {
        Vector3 s = main->WorldToScreenPoint(world);
        // Screen points count up from the bottom and picture rows down from the top: a height of
        // 100 is row 480 - 1 - 100 = 379. The world point must be in view, as nothing here limits
        // the result to the picture.
        return img.Pixel(static_cast<int>(s.x), H - 1 - static_cast<int>(s.y));
    }
    // Mean row of the pixels that pass `match`; -1 when none do.
    static float meanRow(const Picture& img, const std::function<bool(const Color&)>& match) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (match(img.Pixel(x, y))) {
                    sum += y;
                    ++n;
                }
        return n ? static_cast<float>(sum / n) : -1.0f;
    }
};

TEST_F(GLScene, SkyGradientRunsFromTopColourToBottomColour) {
    main->SetEnabled(false);
    Picture img = shot();
    EXPECT_COLOR_NEAR(img.Pixel(W / 2, 0), kTop, 0.03f);
    EXPECT_COLOR_NEAR(img.Pixel(W / 2, H - 1), kBottom, 0.03f);
    Color middle = img.Pixel(W / 2, H / 2);
    // The middle must be nearer to each end than the ends are to each other, which holds for a
    // blend of the two without fixing the exact curve.
    EXPECT_LT(distance(middle, kTop), distance(kTop, kBottom));
    EXPECT_LT(distance(middle, kBottom), distance(kTop, kBottom));
}

TEST_F(GLScene, WaterFillsTheLowerHalfUnderTheSky) {
    Picture img = shot();
    EXPECT_COLOR_NEAR(img.Pixel(W / 2, 2), kTop, 0.05f);
    // The camera looks 12 degrees down, which puts the horizon above the middle, near row 150 of
    // 480. These rows and columns all lie below it, so they must show nothing but water.
    for (int y : {H / 2 + 10, 3 * H / 4, H - 2})
        for (int x : {5, W / 2, W - 5}) EXPECT_COLOR_NEAR(img.Pixel(x, y), kWater, 0.03f);
}

TEST_F(GLScene, FogPullsFarThingsTowardsTheFogColour) {
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = 10.0f;
    RenderSettings::fogEndDistance = 250.0f;
    RenderSettings::fogColor = kBottom;
    // Measured along z from the camera at -10, the cubes are 22 and 200 away. Linear fog from 10
    // to 250 gives the near one (22 - 10) / 240 = 5% and the far one 190 / 240 = 79% of the fog
    // colour.
    Vector3 nearPos(0, 3, 12), farPos(0, 8, 190);
    cube(nearPos, 3.0f, color::red);
    cube(farPos, 14.0f, color::red);
    Picture img = shot();
    Color n = at(img, nearPos), f = at(img, farPos);
    EXPECT_LT(distance(f, kBottom), distance(n, kBottom)) << "near " << n.ToHex() << " far " << f.ToHex();
    EXPECT_GT(n.r, 0.9f);
    EXPECT_LT(n.g, 0.2f);

    RenderSettings::fog = false;
    // The same cube without fog shows its plain red, so the shift seen above came from the fog and
    // not from the distance or the shader.
    EXPECT_COLOR_NEAR(at(shot(), farPos), color::red, 0.03f);
}

TEST_F(GLScene, TheHorizonBendsFarThingsDown) {
    cube(Vector3(0, 3, 150), 6.0f, color::magenta);
    // Wide limits, yet neither the sky's two colours nor the water's pass them, so the matching
    // pixels belong to the cube.
    auto magenta = [](const Color& c) { return c.r > 0.7f && c.b > 0.7f && c.g < 0.3f; };
    // Taken before the curvature is set; SetUp has cleared the globals, so this is the straight
    // picture both later ones are compared with.
    float flat = meanRow(shot(), magenta);
    Shader::SetGlobalFloat("_Curvature", 2.0f);
    float bent = meanRow(shot(), magenta);
    ASSERT_GE(flat, 0.0f);
    ASSERT_GE(bent, 0.0f) << "still on screen";
    EXPECT_GT(bent, flat + 5.0f) << "rows grow downwards";

    // "_Curve" 0 on a material keeps it straight (models shown inside the interface).
    Shader::SetGlobalFloat("_Curvature", 2.0f);
    // Goes through all renderers but changes just the cube, so the water goes on bending while the
    // cube returns to within a row of its flat place.
    for (auto* r : engine->FindObjectsOfType<MeshRenderer>())
        if (r->gameObject()->name == "cube") r->material()->SetFloat("_Curve", 0.0f);
    EXPECT_NEAR(meanRow(shot(), magenta), flat, 1.0f);
}

TEST_F(GLScene, StaticBatchingDrawsTheSamePictureWithFewerCalls) {
    GameObject* root = engine->CreateObject("track");
    for (int i = 0; i < 30; ++i) {
        GameObject* go = engine->CreateObject("post", root->transform());
        go->isStatic = true;
        go->transform()->SetPosition(
            Vector3(static_cast<float>(i % 2) * 8.0f - 4.0f, 1.0f, 5.0f + 6.0f * static_cast<float>(i / 2)));
        go->transform()->SetRotation(Euler(0, static_cast<float>(i) * 17.0f, 0));
        go->AddComponent<MeshFilter>(meshes::Cylinder(0.6f, 2.0f, 6, Vector4(0.9f, 0.4f, 0.1f, 1.0f)));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Standard"));
    }
    // One shared material for all posts.
    MaterialPtr shared = Material::Create("Standard");
    // Each post was given a material of its own above, and batching joins renderers by material,
    // so without this line the 30 posts would not become one batch.
    for (auto* r : root->GetComponentsInChildren<MeshRenderer>()) r->SetSharedMaterial(shared);
    Picture before = shot();
    int callsBefore = rs->stats().drawCalls;
    ASSERT_EQ(StaticBatching::Combine(root), 1);
    Picture after = shot();
    // 30 draws become 1, which saves 29; the draws of the sky and the water are in both counts.
    EXPECT_EQ(rs->stats().drawCalls, callsBefore - 29);
    ASSERT_EQ(before.rgb.size(), after.rgb.size());
    int worst = 0;
    // The posts are turned by different angles, so rounding in the combined vertices may shift a
    // pixel slightly. The largest difference in any one channel is what counts.
    for (size_t i = 0; i < before.rgb.size(); ++i) worst = std::max(worst, std::abs(before.rgb[i] - after.rgb[i]));
    EXPECT_LE(worst, 3);
}

TEST_F(GLScene, InterfaceDrawsOnTopWithMasksAndClips) {
    // Adds a rectangle as two triangles. The indices start at the number of vertices already
    // present, so several rectangles can share a batch.
    auto quad = [](UIDrawBatch& b, float x0, float y0, float x1, float y1, const Vector4& c) {
        uint32_t base = static_cast<uint32_t>(b.vertices.size());
        b.vertices.push_back({{x0, y0}, {0, 0}, c});
        b.vertices.push_back({{x1, y0}, {1, 0}, c});
        b.vertices.push_back({{x1, y1}, {1, 1}, c});
        b.vertices.push_back({{x0, y1}, {0, 1}, c});
        b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    UIDrawList list;
    UIDrawBatch plain;
    quad(plain, 10, 10, 60, 40, Vector4(0, 1, 0, 1));
    list.batches.push_back(plain);
    // A font atlas: only its alpha counts, the colour comes from the vertices.
    UIDrawBatch text;
    text.alphaOnlyTexture = true;
    text.texture = std::make_shared<Texture>();
    text.texture->width = text.texture->height = 2;
    // Without blending between texels the border is sharp. The quad is 40 high and starts at 10,
    // so each texel row covers 20 pixels: row 15 reads the opaque one, row 45 the clear one.
    text.texture->linearFilter = false;
    text.texture->pixels = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0};  // top row opaque
    quad(text, 100, 10, 140, 50, Vector4(1, 0, 0, 1));
    list.batches.push_back(text);
    UIDrawBatch clipped;
    // Left, top, width and height: the clip spans x 200 to 220. The quad runs from 180 to 260, so
    // x 190 is inside the quad but outside the clip, while x 210 is inside both.
    clipped.clip = Vector4(200, 10, 20, 40);
    quad(clipped, 180, 10, 260, 50, Vector4(1, 1, 0, 1));
    list.batches.push_back(clipped);
    // The provider hands out the address of a local list, so frames may be drawn with it only
    // while this test's body runs.
    rs->SetUIDrawListProvider([&] { return &list; });

    // Interface coordinates count from the top left like picture rows, so the points below need no
    // flip.
    Picture img = shot();
    EXPECT_COLOR_NEAR(img.Pixel(30, 20), color::green, 0.02f);
    EXPECT_COLOR_NEAR(img.Pixel(120, 15), color::red, 0.02f) << "the atlas's opaque row shows the vertex colour";
    EXPECT_COLOR_NEAR(img.Pixel(120, 45), kTop, 0.1f) << "its clear row shows the sky";
    EXPECT_COLOR_NEAR(img.Pixel(210, 30), color::yellow, 0.02f);
    EXPECT_GT(distance(img.Pixel(190, 30), color::yellow), 0.3f) << "outside the clip";
    EXPECT_EQ(rs->stats().uiDrawCalls, 3);
}

TEST_F(GLScene, TheInterfaceToolkitsCanvasesAreDrawnByDefault) {
    UIBuilder::CreateCanvas("Canvas");
    Canvas* canvas = engine->FindObjectOfType<Canvas>();
    // No draw list provider is set in this test: the canvas has to reach the picture through the
    // render system's own default.
    ASSERT_NE(canvas, nullptr);
    UIBuilder::CreateImage("Panel", canvas->transform(), nullptr, Vector2(400, 400), color::green);
    Picture img = shot();
    EXPECT_COLOR_NEAR(img.Pixel(W / 2, H / 2), color::green, 0.02f);
    EXPECT_GT(distance(img.Pixel(W / 2, 10), color::green), 0.3f);
    EXPECT_GE(rs->stats().uiDrawCalls, 1);
}

TEST_F(GLScene, BlobShadowDarkensTheWaterUnderIt) {
    GameObject* shadow = CreateBlobShadow(*engine, nullptr, 2.0f, 0.5f);
    Vector3 spot(0, 0.3f, 10);
    // The shadow lies 0.3 above the water, so the two surfaces do not fight over the same depth,
    // and it is turned to face straight down.
    shadow->transform()->SetPosition(spot);
    shadow->transform()->SetRotation(LookRotation(Vector3(0, -1, 0), Vector3(0, 0, 1)));
    Color c = at(shot(), Vector3(0, 0, 10));
    // The water's green is 0.6, so under the shadow it has to end up between 0.18 and 0.45.
    EXPECT_LT(c.g, kWater.g * 0.75f);
    EXPECT_GT(c.g, kWater.g * 0.3f) << "soft, not black";
}

TEST_F(GLScene, ScreenshotOfADrawnFrameIsWrittenAsPng) {
    testsupport::TempDataDir dir;
    std::string why;
    auto gl = GLRenderBackend::Create(glWindow(&why));
    ASSERT_TRUE(gl);
    rs->SetBackend(std::move(gl));  // this one presents: frames are drawn by the frame loop
    std::string path = dir.file("shot.png");
    // The request only leaves a note; the picture is written during the next drawn frame, so the
    // file is looked for after Frame.
    rs->RequestScreenshot(path);
    engine->Frame(1.0f / 60.0f);
    ASSERT_TRUE(std::filesystem::exists(path));
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // The decoded rows run from the top down, so this is the middle pixel of the first row. Its
    // offset relies on 3 bytes per pixel, which the check of n above confirms.
    Color top = Color::FromBytes(px[(w / 2) * 3], px[(w / 2) * 3 + 1], px[(w / 2) * 3 + 2]);
    stbi_image_free(px);
    EXPECT_COLOR_NEAR(top, kTop, 0.06f);
    EXPECT_FALSE(rs->screenshotPending());

    // A path that cannot be written is logged, not fatal.
    Log::StartCapture();
    rs->RequestScreenshot(dir.file("no/such/folder/shot.png"));
    engine->Frame(1.0f / 60.0f);
    EXPECT_TRUE(Log::Contains("not written"));
    Log::StopCapture();
}

TEST_F(GLScene, EdgesAreSmoothedByMultisamplingUnlessItIsTurnedOff) {
    MeshRenderer* r = cube(Vector3(0, 4, 20), 6.0f, color::magenta);
    r->transform()->SetRotation(Euler(0, 0, 30));  // slanted edges
    // The render system owns the backend, so this pointer holds until the backend is replaced.
    auto* gl = dynamic_cast<GLRenderBackend*>(&rs->backend());
    ASSERT_NE(gl, nullptr);
    // Pixels of the cube's outline that are a mix of the cube and the water behind it.
    auto blended = [&](const Picture& img) {
        const Vector3 a(color::magenta.r, color::magenta.g, color::magenta.b), b(kWater.r, kWater.g, kWater.b);
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                Color c = img.Pixel(x, y);
                Vector3 p(c.r, c.g, c.b);
                // Places the pixel's colour on the line from water, t = 0, to magenta, t = 1. A
                // half covered pixel gives about 0.5 and counts; full water or full cube does not,
                // and neither does a colour more than 0.06 away from the line.
                float t = glm::dot(p - b, a - b) / glm::dot(a - b, a - b);
                if (t > 0.2f && t < 0.8f && glm::length(p - (b + (a - b) * t)) < 0.06f) ++n;
            }
        return n;
    };
    const int smooth = blended(shot());
    EXPECT_EQ(gl->offscreenSamples(), 4) << "software GL offers 4 samples";
    EXPECT_GT(smooth, 40);

    gl->SetOffscreenSamples(0);
    const int hard = blended(shot());
    EXPECT_EQ(gl->offscreenSamples(), 0);
    // Without multisampling a pixel is either cube or background, so few mixed ones may remain;
    // the limit is a share of the smoothed count and not a fixed number.
    EXPECT_LT(hard, smooth / 4) << "with " << smooth << " smoothed";
}

TEST(GLWindow, AsksForMultisamplingAndOpensWithoutWhereItIsNotOffered) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (int samples : {4, 64, 0}) {  // 64 samples: no driver offers that many
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.samples = samples;
        std::string why;
        auto w = keptWindow(o, &why);
        if (!w) GTEST_SKIP() << "no GL window: " << why;
        EXPECT_TRUE(w->hasGL()) << samples;
        // A window may end up with fewer samples than it asked for, as with 64, but it must not
        // report more.
        EXPECT_LE(w->samples(), std::max(samples, 0)) << samples;
        if (samples == 0) EXPECT_EQ(w->samples(), 0);
    }
}

TEST(GLWindow, F11GoesFullscreenAndBackToTheSameWindow) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    std::string why;
    auto w = keptWindow(o, &why);
    if (!w) GTEST_SKIP() << "no GL window: " << why;
    const int width = w->width(), height = w->height();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    // The event goes straight to the window instead of through SDL's queue, so nothing else reacts
    // to it and no event loop is needed.
    w->HandleEvent(key);
    EXPECT_TRUE(w->fullscreen());
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w->handle()), &screen), 0);
    // Fullscreen takes the size of the display the window is on, without a change of display mode
    // to the window's size.
    EXPECT_EQ(w->width(), screen.w);
    EXPECT_EQ(w->height(), screen.h);
    w->HandleEvent(key);
    EXPECT_FALSE(w->fullscreen());
    EXPECT_EQ(w->width(), width);
    EXPECT_EQ(w->height(), height);
}

TEST(GLShaders, EveryBuiltinCompilesForDesktopAndPhones) {
    std::string why;
    std::shared_ptr<Window> w = glWindow(&why);
    if (!w) SKIP_OR_FAIL_WITHOUT_DEVICE("no GL context: " << why);
    const char* names[] = {
        "Standard", "Standard Transparent", "Unlit", "Unlit Transparent", "Water", "Sky", "Particles", "UI"};
    // Uses EXPECT, so one failing shader does not hide the others. The GLSL header in the message
    // tells which of the two contexts refused it.
    auto check = [&](GLRenderBackend& gl) {
        for (const char* n : names) {
            std::string log;
            EXPECT_TRUE(gl.CompileShader(*Shader::Find(n), &log)) << n << " (" << gl.glslHeader() << "): " << log;
        }
    };
    auto desktop = GLRenderBackend::Create(w);
    ASSERT_TRUE(desktop);
    // Done before the ES window exists, because creating that window's context makes it the
    // current one.
    check(*desktop);

    WindowOptions o;
    o.hidden = true;
    o.forceGLES = true;
    std::shared_ptr<SdlWindow> es = SdlWindow::Create(o, &why);
    if (!es || !es->isGLES()) SKIP_OR_FAIL_WITHOUT_DEVICE("no OpenGL ES context here: " << why);
    auto phone = GLRenderBackend::Create(es);
    ASSERT_TRUE(phone);
    ASSERT_TRUE(phone->isGLES());
    check(*phone);
    // The ES backend is released while its own context is still current. After that the desktop
    // context is made current again, which the desktop backend needs for the compile below.
    phone.reset();
    w->MakeCurrent();

    // A broken shader of our own is refused with the compiler's words.
    Shader::Options opts;
    // The name nope is not declared anywhere, so the vertex shader fails while the fragment shader
    // is valid.
    ShaderPtr bad = Shader::Create("Broken", "void main() { gl_Position = nope; }",
                                   "out vec4 o; void main() { o = vec4(1); }", opts);
    std::string log;
    EXPECT_FALSE(desktop->CompileShader(*bad, &log));
    EXPECT_FALSE(log.empty());
}

TEST(GLOffscreen, RenderFrameOffscreenGivesAnEngineAPicture) {
    std::string why;
    if (!glWindow(&why)) SKIP_OR_FAIL_WITHOUT_DEVICE("no GL context: " << why);
    // No render system is added here: RenderFrameOffscreen has to supply one, and the check at the
    // end finds it still in the engine.
    Engine e;
    Screen::SetSize(64, 64);
    GameObject* c = e.CreateObject("cam");
    auto* cam = c->AddComponent<Camera>();
    cam->backgroundColor = Color(0.2f, 0.4f, 0.6f, 1.0f);
    Picture img;
    ASSERT_TRUE(RenderFrameOffscreen(e, 64, 64, img, &why)) << why;
    // The scene holds nothing but a camera, so the pixel shows the colour the camera clears to.
    EXPECT_COLOR_NEAR(img.Pixel(10, 10), cam->backgroundColor, 0.01f);
    EXPECT_FALSE(e.GetSystem<RenderSystem>()->backend().drawsFrames()) << "the frame loop still draws nothing";
    // A width of 0 is refused with false instead of giving an empty picture.
    EXPECT_FALSE(RenderFrameOffscreen(e, 0, 64, img));
}

}  // namespace
