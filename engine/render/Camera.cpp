/*
 * Keeps the list of enabled cameras and turns a camera's pose, lens settings and viewport rect
 * into matrices and projected points. OnEnable and OnDisable maintain the list that main and
 * EnabledCameras search. View, Projection and Pixels rebuild their result only when the inputs
 * they last used have changed, and the point conversions read those kept results. The list and the
 * target size are shared by the cameras of all engines, so SetTargetSize changes pixel sizes and
 * target-derived aspects for all of them until it is called again with 0.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/render/Shader.h"

namespace eng {

namespace {
// Built on the first call, so it exists whenever a camera first asks for it. It holds plain
// pointers and owns nothing: OnDisable must take a camera out before it dies.
std::vector<Camera*>& registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
int g_targetWidth = 0, g_targetHeight = 0;
// Width and height fall back to the screen separately, and the screen size is read afresh on each
// call.
int targetWidth() { return g_targetWidth > 0 ? g_targetWidth : Screen::width; }
int targetHeight() { return g_targetHeight > 0 ? g_targetHeight : Screen::height; }
}  // namespace

void Camera::SetTargetSize(int width, int height) {
    g_targetWidth = std::max(width, 0);
    g_targetHeight = std::max(height, 0);
}

Camera* Camera::main() {
    Engine* e = Engine::Current();
    for (Camera* c : registry())
        if (c->gameObject()->engine() == e && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() { return EnabledCameras(Engine::Current()); }

std::vector<Camera*> Camera::EnabledCameras(const Engine* e) {
    std::vector<Camera*> out;
    for (Camera* c : registry())
        if (c->gameObject()->engine() == e) out.push_back(c);
    return out;
}

void Camera::OnEnable() {
    auto& r = registry();
    // Without the search a second OnEnable would list the camera twice, and EnabledCameras would
    // return it twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::OnDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Fills mutable caches although const; the returned reference shows new numbers once the target or
// rect changes. A 1280x720 target with rect width 0.5 and height 1 gives 640x720 and an aspect of
// about 0.889.
const Camera::PixelSize& Camera::Pixels() const {
    const PixelKey key{targetWidth(), targetHeight(), rect.z, rect.w};
    // Compared bit for bit, as the view is.
    if (pixelsFresh_ && std::memcmp(&key, &pixelKey_, sizeof key) == 0) return pixels_;
    pixelKey_ = key;
    // At least one pixel each way, so the aspect below cannot divide by zero.
    pixels_.width =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(key.width) * std::clamp(key.rectWidth, 0.0f, 1.0f))));
    pixels_.height = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(key.height) * std::clamp(key.rectHeight, 0.0f, 1.0f))));
    pixels_.aspect = static_cast<float>(pixels_.width) / static_cast<float>(pixels_.height);
    pixelsFresh_ = true;
    return pixels_;
}

int Camera::pixelWidth() const { return Pixels().width; }

int Camera::pixelHeight() const { return Pixels().height; }

float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    return Pixels().aspect;
}

// Zero, negative, infinite and NaN values all store 0, which aspect() reads as no override.
void Camera::SetAspect(float a) { aspectOverride_ = (std::isfinite(a) && a > 0.0f) ? a : 0.0f; }

const Matrix4x4& Camera::View() const {
    Transform* t = transform();
    const Vector3 position = t->position();
    const Quaternion rotation = t->rotation();
    // Compared bit for bit, so a signed zero or a NaN never reuses a matrix made from another pose.
    if (viewFresh_ && std::memcmp(&position, &viewPosition_, sizeof position) == 0 &&
        std::memcmp(&rotation, &viewRotation_, sizeof rotation) == 0)
        return view_;
    // The pose leaves out the transform's scale. Its inverse brings a point 5 units ahead to z =
    // +5, and the flip applied after it makes that -5, as the projection expects.
    Matrix4x4 pose = glm::translate(Matrix4x4(1.0f), position) * glm::mat4_cast(rotation);
    view_ = glm::scale(Matrix4x4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
    viewPosition_ = position;
    viewRotation_ = rotation;
    viewFresh_ = true;
    return view_;
}

const Matrix4x4& Camera::Projection(float a) const {
    const float key[6] = {a, nearClipPlane, farClipPlane, fieldOfView, orthographic ? 1.0f : 0.0f, orthographicSize};
    // Compared bit for bit, as the view is.
    if (projectionFresh_ && std::memcmp(key, projectionKey_, sizeof key) == 0) return projection_;
    std::memcpy(projectionKey_, key, sizeof key);
    projection_ = MakeProjection(a);
    projectionFresh_ = true;
    return projection_;
}

Matrix4x4 Camera::MakeProjection(float a) const {
    // Written as a negation so that NaN is caught too. The lines below likewise replace unusable
    // settings and keep far beyond near: near 5 with far 2 becomes far 5.001.
    if (!(a > 0.0f) || !std::isfinite(a)) a = 1.0f;
    float n = std::isfinite(nearClipPlane) ? std::max(nearClipPlane, 1e-4f) : 0.3f;
    float f = std::isfinite(farClipPlane) ? std::max(farClipPlane, n + 1e-3f) : 1000.0f;
    if (orthographic) {
        float h = std::isfinite(orthographicSize) && orthographicSize != 0.0f ? orthographicSize : 5.0f;
        return glm::ortho(-h * a, h * a, -h, h, n, f);
    }
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
    return glm::perspective(glm::radians(fov), a, n, f);
}

Matrix4x4 Camera::cullingMatrix() const {
    return culling_.custom ? culling_.matrix : projectionMatrix() * worldToCameraMatrix();
}

void Camera::SetCullingMatrix(const Matrix4x4& m) {
    culling_.matrix = m;
    culling_.custom = true;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    return Projector::ToViewport(View(), Projection(aspect()), world);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    // Only the rect's size is clamped, not its corner. With an 800 pixel wide target and a rect of
    // x 0.5 and width 0.5, viewport x 0.5 lands on 400 + 0.5 * 400 = 600.
    float x0 = rect.x * static_cast<float>(targetWidth()), y0 = rect.y * static_cast<float>(targetHeight());
    const PixelSize& px = Pixels();
    return Vector3(x0 + v.x * static_cast<float>(px.width), y0 + v.y * static_cast<float>(px.height), v.z);
}

Camera::Projector::Projector(const Camera& camera)
    : view_(camera.View()), projection_(camera.Projection(camera.aspect())) {
    const PixelSize& px = camera.Pixels();
    x0_ = camera.rect.x * static_cast<float>(targetWidth());
    y0_ = camera.rect.y * static_cast<float>(targetHeight());
    width_ = static_cast<float>(px.width);
    height_ = static_cast<float>(px.height);
    pixelHeight_ = px.height;
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    // Clip depth of a point v.z in front of the camera.
    Matrix4x4 proj = projectionMatrix();
    Vector4 viewPoint(0.0f, 0.0f, -v.z, 1.0f);
    Vector4 clipDepth = proj * viewPoint;
    float ndcZ = std::fabs(clipDepth.w) > 1e-12f ? clipDepth.z / clipDepth.w : 0.0f;
    Vector4 ndc(v.x * 2.0f - 1.0f, v.y * 2.0f - 1.0f, ndcZ, 1.0f);
    // Undoes projection and view in one step; the division by w on the next line turns the
    // homogeneous result back into a world position.
    Vector4 world = glm::inverse(proj * worldToCameraMatrix()) * ndc;
    return std::fabs(world.w) > 1e-12f ? Vector3(world) / world.w : Vector3(world);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    float x0 = rect.x * static_cast<float>(targetWidth()), y0 = rect.y * static_cast<float>(targetHeight());
    return ViewportToWorldPoint(
        Vector3((s.x - x0) / static_cast<float>(pixelWidth()), (s.y - y0) / static_cast<float>(pixelHeight()), s.z));
}

Vector3 Camera::BentWorldPoint(const Vector3& world) const {
    const Vector3 forward = transform()->forward();
    Vector2 ahead(forward.x, forward.z);
    const float len = glm::length(ahead);
    // Looking straight up or down leaves no direction along the ground, so +z stands in for it.
    ahead = len > 1e-4f ? ahead / len : Vector2(0.0f, 1.0f);
    const Vector3 eye = transform()->position();
    const float d = (world.x - eye.x) * ahead.x + (world.z - eye.z) * ahead.y;
    // Property ids never change once handed out: the name is looked up once.
    static const PropertyId curvatureId = Shader::PropertyToID("_Curvature");
    const Vector4* curvature = Shader::FindGlobal(curvatureId);
    // Distance is squared, so points behind the camera sink as well. A curvature of 10 at distance
    // 20 lowers the point by 10 * 0.0001 * 400 = 0.4.
    return world - Vector3(0.0f, (curvature ? curvature->x : 0.0f) * 0.0001f * d * d, 0.0f);
}

}  // namespace eng
