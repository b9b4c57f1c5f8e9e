// Live 3D models inside the interface: drawn in their element's rectangle, in the interface's
// order (covered by what comes later, clipped by masks), and nothing at all without GL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/Offscreen.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/UIModelView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIBuilder.h"
#include "support/NeedsDevice.h"

using namespace eng;

namespace {

constexpr int W = 200, H = 200;
const Color kBackdrop{0.1f, 0.15f, 0.4f, 1.0f};
const Color kRed{0.9f, 0.1f, 0.1f, 1.0f};

float distance(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A backdrop filling the screen and, in the middle, a 100 x 100 view holding a red cube
// larger than the view, so that the rectangle's edges show in the picture.
struct Scene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    RenderSystem* rs = nullptr;
    Canvas* canvas = nullptr;
    UIModelView* view = nullptr;
    MeshRenderer* cube = nullptr;

    explicit Scene(std::unique_ptr<RenderBackend> backend) {
        rs = engine->AddSystem<RenderSystem>(*engine, std::move(backend));
        Screen::SetSize(W, H);
        RenderSettings::Reset();
        canvas = UIBuilder::CreateCanvas("Canvas");
        canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;  // one unit a pixel
        Image* back = UIBuilder::CreateImage("Backdrop", canvas->transform(), nullptr, Vector2(0.0f), kBackdrop);
        back->rectTransform()->Stretch();
        view = AddView(canvas->transform());
    }
    UIModelView* AddView(Transform* parent) {
        RectTransform* rt = UIBuilder::CreateRect("View", parent, Vector2(100.0f, 100.0f));
        auto* v = rt->gameObject()->AddComponent<UIModelView>();
        v->viewSize = 1.0f;
        v->pitch = 0.0f;
        v->yaw = 0.0f;
        v->spinSpeed = 0.0f;
        GameObject* model = engine->CreateObject("Cube", rt->transform());
        model->AddComponent<MeshFilter>(meshes::Box(Vector3(1.6f), Vector4(kRed.r, kRed.g, kRed.b, 1.0f)));
        cube = model->AddComponent<MeshRenderer>();
        cube->SetSharedMaterial(Material::Create("Standard"));
        return v;
    }
    ~Scene() { RenderSettings::Reset(); }
};

std::unique_ptr<RenderBackend> GL(std::string& why) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::shared_ptr<Window> w = SharedOffscreenWindow(&why);
    if (!w) return nullptr;
    auto gl = GLRenderBackend::Create(w);
    if (!gl) {
        why = "GL context not usable";
        return nullptr;
    }
    gl->SetPresentsFrames(false);
    return gl;
}

#define GL_SCENE(name)                                           \
    std::string why;                                             \
    auto backend = GL(why);                                      \
    if (!backend) SKIP_OR_FAIL_WITHOUT_DEVICE("no GL: " << why); \
    Scene name(std::move(backend))

Picture Shot(Scene& s) {
    Picture img;
    EXPECT_TRUE(s.rs->RenderToImage(W, H, img));
    return img;
}

TEST(UIModelGL, TheModelIsDrawnLitInsideItsRectangleOnly) {
    GL_SCENE(s);
    Picture img = Shot(s);
    const Color centre = img.Pixel(W / 2, H / 2);
    EXPECT_GT(distance(centre, kBackdrop), 0.4f) << centre.ToHex();
    EXPECT_GT(centre.r, centre.g + 0.3f) << "the red cube, lit: " << centre.ToHex();
    EXPECT_GT(centre.r, 0.3f) << "lit, not black";
    // The cube is larger than the view: past the rectangle's edges is the backdrop again.
    for (auto [x, y] : {std::pair{W / 2 + 46, H / 2}, {W / 2 - 46, H / 2}, {W / 2, H / 2 + 46}})
        EXPECT_GT(distance(img.Pixel(x, y), kBackdrop), 0.4f) << "inside at " << x << "," << y;
    for (auto [x, y] : {std::pair{W / 2 + 54, H / 2}, {W / 2 - 54, H / 2}, {W / 2, H / 2 - 54}})
        EXPECT_LT(distance(img.Pixel(x, y), kBackdrop), 0.05f) << "outside at " << x << "," << y;
    EXPECT_EQ(s.rs->stats().uiModelViews, 1);
}

TEST(UIModelGL, AGreyscaleMaterialDrawsTheModelGrey) {
    GL_SCENE(s);
    s.cube->material()->SetFloat("_Grayscale", 1.0f);
    const Color c = Shot(s).Pixel(W / 2, H / 2);
    EXPECT_GT(distance(c, kBackdrop), 0.2f) << c.ToHex();
    EXPECT_NEAR(c.r, c.g, 0.02f) << c.ToHex();
    EXPECT_NEAR(c.g, c.b, 0.02f) << c.ToHex();
}

TEST(UIModelGL, WhatIsDrawnLaterCoversItAndAMaskClipsIt) {
    GL_SCENE(s);
    // A popup over the left half of the view.
    Image* popup =
        UIBuilder::CreateImage("Popup", s.canvas->transform(), nullptr, Vector2(50.0f, 100.0f), color::green);
    popup->rectTransform()->SetAnchoredPosition(Vector2(-25.0f, 0.0f));
    Picture img = Shot(s);
    EXPECT_LT(distance(img.Pixel(W / 2 - 25, H / 2), color::green), 0.05f);
    EXPECT_GT(img.Pixel(W / 2 + 25, H / 2).r, 0.3f) << "the uncovered half still shows the model";

    // A popup behind the view in the order (an earlier sibling) does not cover it.
    popup->transform()->SetSiblingIndex(1);
    EXPECT_GT(Shot(s).Pixel(W / 2 - 25, H / 2).r, 0.3f);
    popup->gameObject()->SetActive(false);

    // The same view inside a mask that shows only its top half.
    s.view->gameObject()->SetActive(false);
    RectTransform* mask = UIBuilder::CreateRect("Mask", s.canvas->transform(), Vector2(100.0f, 50.0f));
    mask->SetAnchoredPosition(Vector2(0.0f, 25.0f));
    mask->gameObject()->AddComponent<RectMask>();
    s.view = s.AddView(mask->transform());
    s.view->rectTransform()->SetAnchoredPosition(Vector2(0.0f, -25.0f));
    img = Shot(s);
    EXPECT_GT(img.Pixel(W / 2, H / 2 - 25).r, 0.3f) << "top half";
    EXPECT_LT(distance(img.Pixel(W / 2, H / 2 + 25), kBackdrop), 0.05f) << "bottom half clipped";
    // Scrolled out of the mask altogether: not drawn, no pass.
    s.view->rectTransform()->SetAnchoredPosition(Vector2(0.0f, -300.0f));
    Shot(s);
    EXPECT_EQ(s.rs->stats().uiModelViews, 0);
}

// With no GL: the default headless backend does no work at all, and the CPU half of a frame
// (for tools without a display) prepares one pass with one draw per model part.
TEST(UIModelHeadless, NothingIsBuiltWithoutGLAndTheFrameHasOneDrawPerPart) {
    {
        Scene s(nullptr);
        for (int i = 0; i < 3; ++i) s.engine->Frame(1.0f / 60.0f);
        EXPECT_EQ(s.rs->stats().uiModelViews, 0);
        EXPECT_EQ(s.rs->stats().drawCalls, 0);
    }
    Scene s(std::make_unique<NullRenderBackend>(true, W, H));
    GameObject* second = s.engine->CreateObject("Mast", s.cube->transform());
    second->AddComponent<MeshFilter>(meshes::Box(Vector3(0.1f, 1.0f, 0.1f)));
    second->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Standard"));
    GameObject* off = s.engine->CreateObject("Hidden", s.cube->transform());
    off->AddComponent<MeshFilter>(meshes::Box(Vector3(0.2f)));
    off->AddComponent<MeshRenderer>();
    off->SetActive(false);
    const FrameData& f = s.rs->BuildFrame(W, H);
    ASSERT_EQ(f.uiPasses.size(), 1u);
    EXPECT_EQ(f.uiPasses[0].pass.items.size(), 2u) << "cube and mast; the switched-off part is left out";
    EXPECT_EQ(f.uiPasses[0].pass.viewport[2], 100);
    EXPECT_EQ(f.uiPasses[0].pass.viewport[3], 100);

    // Faded out completely: no pass at all.
    s.view->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.0f;
    EXPECT_TRUE(s.rs->BuildFrame(W, H).uiPasses.empty());
}

}  // namespace
