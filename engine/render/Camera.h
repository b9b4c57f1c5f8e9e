#pragma once
#include <cmath>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/NotCopied.h"
#include "engine/math/Color.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Vector.h"

namespace eng {

class Engine;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A camera. It looks along its transform's +z with +x to the right of the picture. Cameras draw
// in order of `depth`: a background camera (low depth) clears to its colour and draws the sky
// layer; the main camera clears only depth and draws the world over it.
//
// Camera space follows the usual GL convention (x right, y up, looking down -z), so
// worldToCameraMatrix flips z; the projection maps depth to -1..1. A culling matrix set by a
// component in OnPreCull replaces projection x worldToCamera for culling only.
class Camera : public Component {
    ENG_COMPONENT(Camera)
public:
    Camera() = default;
    Camera(const Camera& o) = default;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;                               // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;  // Skybox clears like SolidColor
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    LayerMask cullingMask = -1;  // bit n set: layer n is drawn
    float depth = 0.0f;
    Vector4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport: x, y from the bottom-left, width, height in 0..1
    bool allowFog = true;
    // Drawn after the interface (3D models shown inside interface panels).
    bool drawOverUI = false;

    // The first enabled camera tagged "MainCamera" of the current engine, else null.
    static Camera* main();
    // Enabled cameras of the current engine, in the order they were switched on.
    static std::vector<Camera*> allCameras();
    static std::vector<Camera*> EnabledCameras(const Engine* engine);

    // Picture size in pixels: the camera's rect of the current render target (the screen).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    void SetAspect(float aspect);  // fixed aspect; ResetAspect goes back to the target's
    void ResetAspect() { aspectOverride_ = 0.0f; }

    Matrix4x4 worldToCameraMatrix() const { return View(); }
    Matrix4x4 projectionMatrix() const { return Projection(aspect()); }
    Matrix4x4 ProjectionFor(float aspect) const { return Projection(aspect); }
    // The matrix whose frustum culls this camera's renderers.
    Matrix4x4 cullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4& m);
    void ResetCullingMatrix() { culling_.custom = false; }
    bool hasCustomCullingMatrix() const { return culling_.custom; }

    // Viewport: x, y in 0..1 from the bottom-left of the camera's rect; z = distance in front
    // of the camera in world units (negative behind it).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // Screen pixels, origin bottom-left; z as above.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The screen point of a viewport point, as WorldToScreenPoint finds it.
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Where the curved-world shaders draw a world point seen from this camera: it sinks with
    // the square of its distance ahead, scaled by the global "_Curvature".
    Vector3 BentWorldPoint(const Vector3& world) const;

    // The camera's matrices and picture as they stand, for projecting many points while the
    // camera stays where it is (a frame's labels): the same answers as the camera's own
    // projections, without asking again whether it moved.
    class Projector {
    public:
        explicit Projector(const Camera& camera);
        Vector3 WorldToViewportPoint(const Vector3& world) const { return ToViewport(view_, projection_, world); }
        Vector3 WorldToScreenPoint(const Vector3& world) const {
            return ViewportToScreenPoint(WorldToViewportPoint(world));
        }
        Vector3 ViewportToScreenPoint(const Vector3& v) const {
            return Vector3(x0_ + v.x * width_, y0_ + v.y * height_, v.z);
        }
        int pixelHeight() const { return pixelHeight_; }

    private:
        friend class Camera;
        static Vector3 ToViewport(const Matrix4x4& view, const Matrix4x4& projection, const Vector3& world) {
            const Vector4 v = view * Vector4(world, 1.0f);
            const Vector4 clip = projection * v;
            const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
            return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -v.z);
        }
        Matrix4x4 view_, projection_;
        float x0_, y0_, width_, height_;
        int pixelHeight_;
    };

    // Size of what the cameras draw into; 0 means the screen (Screen::width/height). The
    // renderer sets it while drawing into a picture of another size.
    static void SetTargetSize(int width, int height);

    void OnEnable() override;
    void OnDisable() override;

private:
    // The kept matrices themselves: projecting a point reads them without copying.
    const Matrix4x4& View() const;
    const Matrix4x4& Projection(float aspect) const;
    Matrix4x4 MakeProjection(float aspect) const;
    float aspectOverride_ = 0.0f;
    // The picture's size in pixels and its aspect, for the target size and rect they were last
    // worked out from: labels project many points a frame and each asks for them.
    struct PixelKey {
        int width, height;  // of the target
        float rectWidth, rectHeight;
    };
    struct PixelSize {
        int width = 1, height = 1;
        float aspect = 1.0f;
    };
    const PixelSize& Pixels() const;
    mutable PixelKey pixelKey_{0, 0, 0.0f, 0.0f};
    mutable PixelSize pixels_;
    mutable bool pixelsFresh_ = false;
    // worldToCameraMatrix for the pose it was last made from: labels and followers project
    // many points a frame through a camera that has not moved.
    mutable Vector3 viewPosition_{0.0f};
    mutable Quaternion viewRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Matrix4x4 view_{1.0f};
    mutable bool viewFresh_ = false;
    // ProjectionFor for the settings it was last made from (aspect, planes, field of view,
    // orthographic flag and size), for the same reason.
    mutable float projectionKey_[6] = {};
    mutable Matrix4x4 projection_{1.0f};
    mutable bool projectionFresh_ = false;
    // Set by a component of this camera's object each frame; a copy culls by its own frustum.
    struct Culling {
        bool custom = false;
        Matrix4x4 matrix{1.0f};
    };
    NotCopied<Culling> culling_;
};

}  // namespace eng
