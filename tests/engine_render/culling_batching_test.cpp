/*
 * Checks, without a GPU, what a frame would draw and how a camera maps the world to the screen.
 * The frame tests build a scene in an Engine on a NullRenderBackend, run a frame and read the
 * draw, triangle and culling counts, or take the particle mesh straight from BuildFrame. The
 * camera tests call Camera directly and compare its answers with worked values, with a fresh
 * camera or with a Projector. Screen::SetSize and Camera::SetTargetSize are static and outlive a
 * test, so the tests that set a target size put it back to 0, 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RibbonTrail.h"
#include "engine/render/StaticBatching.h"

using namespace eng;

namespace {

// The race camera's culling: a huge box around the camera, so nothing near the course is culled.
struct WideCulling : Component {
    ENG_COMPONENT(WideCulling)
public:
    // Lets a test see that the hook runs once per frame while enabled and not at all once
    // disabled.
    int calls = 0;
    long lastFrame = -1;
    // Runs before culling, so the matrix set here already counts for the same frame. Read from the
    // right: a point goes into camera space, is pushed half the box's depth forward, then meets
    // the box. That puts the camera in the middle, with about 50000 units in front of it and as
    // many behind, so an object 20 units behind the camera is kept.
    void OnPreCull() override {
        ++calls;
        auto* cam = GetComponent<Camera>();
        cam->SetCullingMatrix(glm::ortho(-99999.0f, 99999.0f, -99999.0f, 99999.0f, 0.001f, 99999.0f) *
                              glm::translate(Matrix4x4(1.0f), Vector3(0.0f, 0.0f, -99999.0f / 2.0f)) *
                              cam->worldToCameraMatrix());
    }
    // Without this the last wide matrix would stay on the camera after the component is off, and
    // objects behind the camera would go on being drawn.
    void OnDisable() override {
        if (auto* cam = GetComponent<Camera>()) cam->ResetCullingMatrix();
    }
};

// Gives each test its own engine, a render system that counts instead of drawing, and a camera at
// height 2 and z -10 that looks along +z. The engine owns what rs and cam point to. Cubes share
// one mesh and, unless a test passes another material, one paint, which is what lets static
// batching join them.
struct RenderFrames : ::testing::Test {
    Engine engine;
    RenderSystem* rs = nullptr;
    Camera* cam = nullptr;
    MaterialPtr paint = Material::Create("Standard", "paint");
    MeshPtr box = meshes::Box(Vector3(1.0f));

    void SetUp() override {
        Screen::SetSize(270, 480);
        // The backend's first argument says whether it counts as one that draws frames; with
        // false, static batching does nothing, as a test below shows.
        rs = engine.AddSystem<RenderSystem>(engine, std::make_unique<NullRenderBackend>(true, 270, 480));
        GameObject* c = engine.CreateObject("Main Camera");
        c->transform()->SetPosition(Vector3(0.0f, 2.0f, -10.0f));
        cam = c->AddComponent<Camera>();
    }
    // The position is in world space even under a parent. A null material means the shared paint.
    MeshRenderer* cube(const Vector3& at, Transform* parent = nullptr, MaterialPtr m = nullptr) {
        GameObject* go = engine.CreateObject("cube", parent);
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>(box);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m ? m : paint);
        return r;
    }
    // The reference leads to the render system's own counters, so the next frame overwrites what
    // an earlier result shows; read or copy a number before calling this again.
    const RenderStats& frame() {
        engine.Frame(1.0f / 60.0f);
        return rs->stats();
    }
};

TEST_F(RenderFrames, TheFrustumOfTheCullingMatrixDecides) {
    MeshRenderer* ahead = cube({0, 0, 10});
    MeshRenderer* behind = cube({0, 0, -30});
    const RenderStats& s = frame();
    EXPECT_EQ(s.drawCalls, 1);
    EXPECT_EQ(s.renderersCulled, 1);
    // A box has 6 faces of 2 triangles, so 12 stands for the one cube in view; the culled one adds
    // nothing.
    EXPECT_EQ(s.triangles, 12);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_FALSE(behind->isVisible());

    auto* wide = cam->gameObject()->AddComponent<WideCulling>();
    frame();
    EXPECT_EQ(wide->calls, 1) << "once per camera per frame";
    EXPECT_EQ(rs->stats().drawCalls, 2);
    EXPECT_EQ(rs->stats().renderersCulled, 0);
    EXPECT_TRUE(behind->isVisible());

    // Switching the component off resets the matrix to the camera's own.
    wide->SetEnabled(false);
    frame();
    EXPECT_EQ(rs->stats().drawCalls, 1);
    // Still 1 from before: a disabled component gets no OnPreCull, so it cannot set its matrix
    // again.
    EXPECT_EQ(wide->calls, 1);

    // A matrix that looks the other way culls what the camera sees.
    Matrix4x4 turned = cam->projectionMatrix() * glm::rotate(Matrix4x4(1.0f), glm::radians(180.0f), Vector3(0, 1, 0)) *
                       cam->worldToCameraMatrix();
    // The half turn sits between view and projection, so it acts in camera space: the camera's
    // place is kept and just the direction of culling is reversed. The cube at z -30 then lies 20
    // units in front, and the one at z 10 behind.
    cam->SetCullingMatrix(turned);
    frame();
    EXPECT_FALSE(ahead->isVisible());
    EXPECT_TRUE(behind->isVisible());
}

TEST_F(RenderFrames, LayersMasksAndSwitchedOffRenderersAreNotDrawn) {
    MeshRenderer* a = cube({0, 0, 10});
    MeshRenderer* b = cube({1, 0, 10});
    b->gameObject()->layer = 9;
    // The mask has one bit per layer. Clearing bit 9 hides b from this camera and leaves a.
    cam->cullingMask = ~(1 << 9);
    EXPECT_EQ(frame().drawCalls, 1);
    a->SetEnabled(false);
    EXPECT_EQ(frame().drawCalls, 0);
    a->SetEnabled(true);
    a->visibleInCulling = false;
    EXPECT_EQ(frame().drawCalls, 0);
    a->visibleInCulling = true;
    // Each camera draws what its own mask lets through; a disabled camera draws nothing.
    GameObject* c2 = engine.CreateObject("second");
    c2->transform()->SetPosition(Vector3(0, 2, -10));
    auto* second = c2->AddComponent<Camera>();
    EXPECT_EQ(frame().cameras, 2);
    // The main camera's mask lets a through but not b, and the second camera has no such mask and
    // draws both: 1 + 2 = 3.
    EXPECT_EQ(rs->stats().drawCalls, 3);
    second->SetEnabled(false);
    EXPECT_EQ(frame().drawCalls, 1);
    Destroy(a->gameObject());
    // A whole frame passes between Destroy and the counted frame, so the check does not depend on
    // when within a frame the object really goes.
    frame();
    EXPECT_EQ(frame().drawCalls, 0);
}

TEST_F(RenderFrames, StaticBatchingIsSkippedWhenNothingIsEverDrawn) {
    GameObject* root = engine.CreateObject("track");
    MeshRenderer* a = cube({0, 0, 5}, root->transform());
    MeshRenderer* b = cube({1, 0, 5}, root->transform());
    a->gameObject()->isStatic = b->gameObject()->isStatic = true;
    rs->SetBackend(std::make_unique<NullRenderBackend>(false, 270, 480));
    EXPECT_EQ(StaticBatching::Combine(root), 0);
    EXPECT_FALSE(a->isPartOfStaticBatch());
    rs->SetBackend(std::make_unique<NullRenderBackend>(true, 270, 480));
    // The result is the number of batches made, not of objects joined: two cubes with one material
    // give 1.
    EXPECT_EQ(StaticBatching::Combine(root), 1);
    EXPECT_TRUE(a->isPartOfStaticBatch());
}

// Follows one batch through its life: combining, a hole left by an inactive member, the hole
// filled, a member moved, a member with its own material, and removal. The draw counts build on
// each other, so the order of the steps matters.
TEST_F(RenderFrames, StaticBatchingCombinesNeighboursIntoOneDraw) {
    GameObject* root = engine.CreateObject("track");
    std::vector<MeshRenderer*> rs40;
    for (int i = 0; i < 40; ++i) {
        MeshRenderer* r =
            cube({static_cast<float>(i % 5) - 2.0f, 0.0f, 5.0f + static_cast<float>(i)}, root->transform());
        r->gameObject()->isStatic = true;
        rs40.push_back(r);
    }
    MeshRenderer* moving = cube({0, 3, 8}, root->transform());  // not static: stays on its own
    MaterialPtr other = Material::Create("Unlit", "other");
    MeshRenderer* odd = cube({0, -2, 8}, root->transform(), other);
    odd->gameObject()->isStatic = true;
    rs40[7]->gameObject()->SetActive(false);  // inactive ones are combined too

    // Before combining, each visible object costs one draw: 39 active cubes of the grid, the
    // moving one and the one with the other material make 41.
    EXPECT_EQ(frame().drawCalls, 41);
    // One batch per material: the 40 grid cubes share paint, and the single static cube with the
    // other material still counts as a batch of its own.
    EXPECT_EQ(StaticBatching::Combine(root), 2);
    EXPECT_TRUE(rs40[0]->isPartOfStaticBatch());
    EXPECT_FALSE(moving->isPartOfStaticBatch());
    EXPECT_EQ(StaticBatching::Combine(root), 0) << "nothing is combined twice";

    // 6 in front of the hole, 33 after it, the other material, the moving cube.
    const RenderStats& s = frame();
    // The inactive cube splits its batch into two runs, each a draw of its own. With the other
    // batch and the moving cube that makes 2 + 1 + 1 = 4, of which the moving cube is the one not
    // batched.
    EXPECT_EQ(s.drawCalls, 4);
    EXPECT_EQ(s.batchedDrawCalls, 3);
    // The 42 cubes less the inactive one: its triangles are in the combined mesh but must not be
    // drawn.
    EXPECT_EQ(s.triangles, 41 * 12);

    rs40[7]->gameObject()->SetActive(true);
    // With the hole filled, the 40 cubes are one unbroken run: 1 + 1 + 1 = 3.
    EXPECT_EQ(frame().drawCalls, 3);

    // Combined geometry stays where it was; moving the object does not move its bounds.
    Bounds before = rs40[3]->bounds();
    rs40[3]->transform()->SetPosition(Vector3(100, 100, 100));
    EXPECT_EQ(rs40[3]->bounds(), before);

    // A member whose material changed is drawn alone, with its material.
    rs40[20]->material()->SetColor(color::red);
    // The recoloured cube leaves a run on either side of it: two runs, the cube itself, the other
    // batch and the moving cube make 5.
    EXPECT_EQ(frame().drawCalls, 5);

    // No frame runs between these two calls, so the root goes while its batch has just lost a
    // member. The other cubes are children of the root and go with it.
    Destroy(rs40[0]->gameObject());
    Destroy(root);
    frame();
    EXPECT_EQ(frame().drawCalls, 0);
}

TEST_F(RenderFrames, ParticlesDrawAsOneQuadEachWhenAlive) {
    GameObject* t = engine.CreateTemplate("fx");
    auto* tps = t->AddComponent<ParticleSystem>();
    // With no emission over time, the particles made by Emit are the only ones, which makes the
    // counts below exact.
    tps->emission.rateOverTime = 0.0f;
    tps->shape.enabled = false;
    tps->main.startSpeed = 0.0f;
    GameObject* go = engine.Instantiate(t, Vector3(0, 0, 10), IdentityQuat());
    auto* ps = go->GetComponent<ParticleSystem>();
    EXPECT_EQ(frame().drawCalls, 0) << "no particles, no draw";
    ps->Emit(5);
    const RenderStats& s = frame();
    EXPECT_EQ(s.drawCalls, 1);
    // 5 particles of one quad, 2 triangles each, all in a single draw.
    EXPECT_EQ(s.triangles, 10);
}

// Size of the box around the drawn particle quads, along x, y and z.
Vector3 Extent(const MeshData& m) {
    // The corners start inverted and far outside any position used here, so the first vertex sets
    // both. An empty mesh would give -2e9 on each axis, so check that there are vertices before
    // trusting the size.
    Vector3 lo(1e9f), hi(-1e9f);
    for (const Vector3& p : m.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi - lo;
}

struct LayCase {
    const char* name;
    ParticleRenderMode mode;
    Vector3 extent;  // of one particle of size 1 moving 4 m/s along +x, seen from behind along +z
};

TEST_F(RenderFrames, ParticleQuadsFaceTheCameraOrLieAlongTheirMotion) {
    // The horizontal quad is as long as the stretched one, but it lies flat on the ground plane:
    // its height is 0 and its width of 1 shows along z.
    const LayCase cases[] = {
        {"billboard", ParticleRenderMode::Billboard, {1.0f, 1.0f, 0.0f}},
        {"stretched", ParticleRenderMode::Stretched, {3.0f, 1.0f, 0.0f}},  // 1 + 0.5 x 4 sizes long
        {"horizontal", ParticleRenderMode::Horizontal, {3.0f, 0.0f, 1.0f}},
    };
    for (const LayCase& c : cases) {
        GameObject* t = engine.CreateTemplate("fx");
        auto* tps = t->AddComponent<ParticleSystem>();
        tps->emission.rateOverTime = 0.0f;
        tps->shape.enabled = false;  // straight along the emitter's forward
        tps->main.startSpeed = 4.0f;
        tps->main.simulationSpace = ParticleSystemSimulationSpace::World;
        tps->renderMode = c.mode;
        tps->speedStretch = 0.5f;
        // Straight behind along +z.
        cam->transform()->SetPosition(Vector3(0.0f, 0.0f, -100.0f));
        // The quarter turn about y points the emitter's forward along +x, so the particle flies
        // across the view and its stretch shows in full.
        auto* ps = engine.Instantiate(t, Vector3(0, 0, 10), Euler(0, 90, 0))->GetComponent<ParticleSystem>();
        ps->Emit(1);
        // No engine frame runs between Emit and this call, so the particle is measured as it was
        // born.
        const FrameData& f = rs->BuildFrame(270, 480);
        // Four vertices are one quad. A particle left over from an earlier case would widen the
        // box and make the sizes below meaningless.
        ASSERT_EQ(f.particles->positions.size(), 4u) << c.name;
        Vector3 e = Extent(*f.particles);
        EXPECT_NEAR(e.x, c.extent.x, 1e-3f) << c.name;
        EXPECT_NEAR(e.y, c.extent.y, 1e-3f) << c.name;
        EXPECT_NEAR(e.z, c.extent.z, 1e-3f) << c.name;
        Destroy(ps->gameObject());
        Destroy(t);
        frame();
    }
}

TEST_F(RenderFrames, ARibbonTrailIsOneFlatDrawWithAStripPerUnbrokenRun) {
    // The steps below are 1 unit long against a minimum of 0.5, so each one lays a point, and the
    // lifetime of 100 seconds is far longer than the few steps of 0.01, so none expires.
    auto* trail = engine.CreateObject("trail")->AddComponent<RibbonTrail>();
    trail->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
    trail->minDistance = 0.5f;
    trail->lifetime = 100.0f;
    trail->startWidth = trail->endWidth = 2.0f;
    trail->lift = 0.1f;
    // Lays one unbroken run. The point is laid before the move, so n rounds give n points and the
    // place reached last gets none. The closing Advance with emitting off lets the trail see the
    // pause; without it the next run would join this one.
    auto lay = [&](int points) {
        trail->emitting = true;
        for (int i = 0; i < points; ++i) {
            trail->Advance(0.01f);
            trail->transform()->SetPosition(trail->transform()->position() + Vector3(0.0f, 0.0f, 1.0f));
        }
        trail->emitting = false;
        trail->Advance(0.01f);
    };
    EXPECT_EQ(frame().drawCalls, 0) << "nothing laid, nothing drawn";
    lay(4);
    lay(3);
    trail->emitting = true;
    trail->Advance(0.01f);  // a lone point: no strip of its own
    ASSERT_EQ(trail->points().size(), 8u);
    const FrameData& f = rs->BuildFrame(270, 480);
    EXPECT_EQ(rs->stats().drawCalls, 1);
    // A run of n points has n - 1 pieces of 2 triangles: 3 pieces and 2 pieces give 6 + 4 = 10,
    // and the lone point gives none.
    EXPECT_EQ(rs->stats().triangles, 2 * 3 + 2 * 2) << "no triangles across the break";
    Vector3 e = Extent(*f.particles);
    EXPECT_NEAR(e.x, 2.0f, 1e-4f) << "its width, across the path";
    EXPECT_NEAR(e.y, 0.0f, 1e-5f) << "flat";
    // The path runs at height 0, so the lift of 0.1 is the whole height of the ribbon.
    for (const Vector3& p : f.particles->positions) EXPECT_NEAR(p.y, 0.1f, 1e-5f);
}

}  // namespace

namespace {

TEST(CameraSpace, PlusXIsRightPlusYIsUpAndDepthIsDistanceAhead) {
    Engine engine;
    Screen::SetSize(540, 960);
    GameObject* go = engine.CreateObject("cam");
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    go->transform()->SetPosition(Vector3(1, 2, 3));
    // Turned about all three axes, so a swapped axis or a wrong sign would move the points checked
    // below.
    go->transform()->SetRotation(Euler(22, -6, -2));
    Vector3 fwd = go->transform()->forward(), right = go->transform()->right(), up = go->transform()->up();
    Vector3 centre = cam->WorldToViewportPoint(Vector3(1, 2, 3) + fwd * 10.0f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    // The third value is the distance ahead in world units, not a depth between 0 and 1.
    EXPECT_NEAR(centre.z, 10.0f, 1e-3f);
    EXPECT_GT(cam->WorldToViewportPoint(Vector3(1, 2, 3) + fwd * 10.0f + right).x, 0.5f);
    EXPECT_GT(cam->WorldToViewportPoint(Vector3(1, 2, 3) + fwd * 10.0f + up).y, 0.5f);
    EXPECT_LT(cam->WorldToViewportPoint(Vector3(1, 2, 3) - fwd * 10.0f).z, 0.0f) << "behind";

    // The right edge of the view at the vertical field of view's aspect.
    float halfWidth = 10.0f * std::tan(glm::radians(30.0f)) * cam->aspect();
    // At distance 10 a field of view of 60 degrees reaches 10 x tan(30) = 5.77 up, and with an
    // aspect of 540 / 960 that is 3.25 to the right, which must land on the edge at 1.
    EXPECT_NEAR(cam->WorldToViewportPoint(Vector3(1, 2, 3) + fwd * 10.0f + right * halfWidth).x, 1.0f, 1e-3f);
    Vector3 screen = cam->WorldToScreenPoint(Vector3(1, 2, 3) + fwd * 10.0f);
    EXPECT_NEAR(screen.x, 270.0f, 0.01f);
    EXPECT_NEAR(screen.y, 480.0f, 0.01f);
    // The third value, 25, says how far ahead of the camera the point lies; the way there and back
    // must return the same three numbers.
    Vector3 back = cam->ScreenToWorldPoint(Vector3(100, 700, 25));
    Vector3 again = cam->WorldToScreenPoint(back);
    EXPECT_NEAR(again.x, 100.0f, 0.01f);
    EXPECT_NEAR(again.y, 700.0f, 0.01f);
    EXPECT_NEAR(again.z, 25.0f, 0.01f);

    EXPECT_EQ(Camera::main(), cam);
    go->tag = "Untagged";
    EXPECT_EQ(Camera::main(), nullptr);
    // A field of view that is not a number must not spread into the matrix.
    cam->fieldOfView = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4 p = cam->projectionMatrix();
    EXPECT_TRUE(std::isfinite(p[0][0]));
}

TEST(CameraClone, KeepsItsSettingsButNotTheCullingMatrixOfTheOriginal) {
    Engine engine;
    GameObject* go = engine.CreateObject("cam");
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = 35.0f;
    cam->depth = 2.0f;
    // No camera works out such a matrix by itself, so a copy that took it over would be noticed.
    cam->SetCullingMatrix(Matrix4x4(2.0f));
    GameObject* copy = engine.Instantiate(go);
    auto* c = copy->GetComponent<Camera>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fieldOfView, 35.0f);
    EXPECT_EQ(c->depth, 2.0f);
    EXPECT_FALSE(c->hasCustomCullingMatrix()) << "the original's matrix is set for the original's view";
    EXPECT_EQ(c->cullingMatrix(), c->projectionMatrix() * c->worldToCameraMatrix());
    EXPECT_TRUE(cam->hasCustomCullingMatrix());
}

// A projector answers as its camera does, to the bit, for the pose, settings and picture it was
// made with, whatever the camera's viewport rect and the target's size.
TEST(CameraProjector, AnswersAsItsCameraDoesToTheBit) {
    Engine engine;
    Screen::SetSize(540, 960);
    Camera::SetTargetSize(333, 777);
    GameObject* go = engine.CreateObject("cam");
    auto* cam = go->AddComponent<Camera>();
    go->transform()->SetPosition(Vector3(1, 2, 3));
    go->transform()->SetRotation(Euler(22, -6, -2));
    cam->rect = Vector4(0.1f, 0.2f, 0.5f, 0.7f);
    // Comparing bytes is stricter than ==, since 0 and -0 differ, and it can also match results
    // that are not numbers. That matters for the point at the camera's own position, where the
    // depth is 0.
    auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const Vector3 points[] = {{1, 2, 13}, {4, -3, 40}, {1, 2, -5}, {1, 2, 3}, {-30, 8, 9}};
    for (int pose = 0; pose < 2; ++pose) {
        // Made anew in each round, because a projector keeps the state it was made with. The
        // camera is changed after the last comparison of a round, never between them.
        const Camera::Projector view(*cam);
        for (const Vector3& p : points) {
            EXPECT_TRUE(same(view.WorldToViewportPoint(p), cam->WorldToViewportPoint(p))) << pose;
            EXPECT_TRUE(same(view.WorldToScreenPoint(p), cam->WorldToScreenPoint(p))) << pose;
        }
        const Vector3 v(0.25f, 0.75f, 3.0f);
        EXPECT_TRUE(same(view.ViewportToScreenPoint(v), cam->ViewportToScreenPoint(v))) << pose;
        EXPECT_EQ(view.pixelHeight(), cam->pixelHeight()) << pose;
        // A projector made after the camera moved and zoomed follows it.
        go->transform()->SetPosition(Vector3(-4, 1, 0));
        cam->fieldOfView = 40.0f;
        Camera::SetTargetSize(0, 0);
    }
}

}  // namespace

namespace {

// The view matrix is kept while the camera's pose stays the same; moving or turning anything
// above the camera must still move the picture.
TEST(CameraSpace, ProjectionFollowsTheCameraWhenItsParentMoves) {
    Engine engine;
    Screen::SetSize(540, 960);
    GameObject* rig = engine.CreateObject("rig");
    GameObject* go = engine.CreateObject("cam", rig->transform());
    auto* cam = go->AddComponent<Camera>();
    const Vector3 point(0, 0, 10);
    EXPECT_NEAR(cam->WorldToViewportPoint(point).x, 0.5f, 1e-4f);
    EXPECT_NEAR(cam->WorldToViewportPoint(point).z, 10.0f, 1e-4f);

    // Just the parent moves, and the camera's local position stays the same, so a kept view matrix
    // must notice changes above the camera: 10 - 4 = 6.
    rig->transform()->SetPosition(Vector3(0, 0, 4));
    EXPECT_NEAR(cam->WorldToViewportPoint(point).z, 6.0f, 1e-4f) << "rig moved forward";
    rig->transform()->SetRotation(Euler(0, 90, 0));
    EXPECT_LT(cam->WorldToViewportPoint(point).z, 0.0f) << "rig turned away: the point is behind";
    // The local turn of -90 undoes the parent's 90, so the camera faces +z again with the point
    // straight ahead.
    go->transform()->SetLocalRotation(Euler(0, -90, 0));
    EXPECT_NEAR(cam->WorldToViewportPoint(point).x, 0.5f, 1e-4f) << "camera turned back";
}

}  // namespace

namespace {

// The projection is kept while the camera's settings stay the same; a change of any of them,
// or of the screen the aspect follows, must show in the next projection.
TEST(CameraSpace, ProjectionFollowsEverySetting) {
    Engine engine;
    Screen::SetSize(540, 960);
    auto* cam = engine.CreateObject("cam")->AddComponent<Camera>();
    struct Case {
        const char* what;
        void (*change)(Camera& c);
    };
    // The cases run in order on one camera and pile up, and each must change the projection. So
    // the orthographic size is changed while the camera is orthographic, where it has an effect.
    const Case cases[] = {
        {"field of view", [](Camera& c) { c.fieldOfView = 35.0f; }},
        {"near plane", [](Camera& c) { c.nearClipPlane = 1.5f; }},
        {"far plane", [](Camera& c) { c.farClipPlane = 80.0f; }},
        {"screen size", [](Camera&) { Screen::SetSize(960, 540); }},
        {"rect width", [](Camera& c) { c.rect.z = 0.5f; }},
        {"rect height", [](Camera& c) { c.rect.w = 0.25f; }},
        {"target size", [](Camera&) { Camera::SetTargetSize(300, 200); }},
        {"screen target again", [](Camera&) { Camera::SetTargetSize(0, 0); }},
        {"fixed aspect", [](Camera& c) { c.SetAspect(2.0f); }},
        {"orthographic", [](Camera& c) { c.orthographic = true; }},
        {"orthographic size", [](Camera& c) { c.orthographicSize = 12.0f; }},
        {"perspective again", [](Camera& c) { c.orthographic = false; }},
    };
    for (const Case& c : cases) {
        // Asking for the projection here also gives the camera a chance to keep it, so an outdated
        // one would show up after the change.
        const Matrix4x4 before = cam->projectionMatrix();
        c.change(*cam);
        const Matrix4x4 after = cam->projectionMatrix();
        EXPECT_NE(after, before) << c.what;
        // A new camera has no earlier projection to fall back on. It takes the aspect as a fixed
        // number, because its own rect and aspect settings differ from those of the changed
        // camera.
        auto* fresh = engine.CreateObject("fresh")->AddComponent<Camera>();
        fresh->fieldOfView = cam->fieldOfView;
        fresh->nearClipPlane = cam->nearClipPlane;
        fresh->farClipPlane = cam->farClipPlane;
        fresh->orthographic = cam->orthographic;
        fresh->orthographicSize = cam->orthographicSize;
        fresh->SetAspect(cam->aspect());
        EXPECT_EQ(after, fresh->projectionMatrix()) << c.what;
    }
    Screen::SetSize(540, 960);
}

// The picture's pixel size follows the target and the rect it is a part of, rounded to whole
// pixels and never under one; the aspect and the screen points go with it.
TEST(CameraSpace, PixelSizeFollowsTheTargetAndTheRect) {
    Engine engine;
    Screen::SetSize(540, 960);
    auto* cam = engine.CreateObject("cam")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    struct Case {
        int targetW, targetH;  // 0: the screen
        float rectW, rectH;
        int width, height;
    };
    // 0.331 x 540 is 178.74 and rounds to 179. A width of 0 still gives 1 pixel, and a height of
    // 2.0 stops at the target's 200 instead of reaching 400.
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f, 540, 960},   {0, 0, 0.5f, 1.0f, 270, 960},   {0, 0, 0.5f, 0.25f, 270, 240},
        {300, 200, 0.5f, 0.25f, 150, 50}, {300, 200, 0.0f, 2.0f, 1, 200}, {0, 0, 0.331f, 1.0f, 179, 960},
        {0, 0, 1.0f, 1.0f, 540, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetW << "x" << c.targetH << " " << c.rectW << "x" << c.rectH);
        Camera::SetTargetSize(c.targetW, c.targetH);
        cam->rect.z = c.rectW;
        cam->rect.w = c.rectH;
        EXPECT_EQ(cam->pixelWidth(), c.width);
        EXPECT_EQ(cam->pixelHeight(), c.height);
        // The aspect comes from the rounded pixel sizes, so the 0.331 case has 179 / 960 and not
        // 178.74 / 960.
        EXPECT_EQ(cam->aspect(), static_cast<float>(c.width) / static_cast<float>(c.height));
        Vector3 corner = cam->ViewportToScreenPoint({1.0f, 1.0f, 5.0f});
        EXPECT_EQ(corner.x, static_cast<float>(c.width));
        EXPECT_EQ(corner.y, static_cast<float>(c.height));
        Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
        EXPECT_FLOAT_EQ(centre.x, 0.5f * static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(centre.y, 0.5f * static_cast<float>(c.height));
    }
    Camera::SetTargetSize(0, 0);
}

}  // namespace
