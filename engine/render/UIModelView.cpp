#include "engine/render/UIModelView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

UIModelView::Camera3D UIModelView::CameraFor(float aspect, double time) const {
    Camera3D c;
    aspect = std::max(aspect, 1e-3f);
    const float size = std::max(viewSize, 1e-3f);
    const float half = size * 0.5f;
    const float distance = half / std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 150.0f)) * 0.5f);
    // The shorter side spans viewSize: a tall rectangle widens the vertical angle.
    const float halfHeight = aspect >= 1.0f ? half : half / aspect;
    const float fovY = 2.0f * std::atan(halfHeight / distance);
    const Quaternion look = Euler(pitch, 0.0f, 0.0f);
    c.position = look * Vector3(0.0f, 0.0f, -distance);
    c.forward = look * vec3::forward;
    const Matrix4x4 pose = glm::translate(Matrix4x4(1.0f), c.position) * glm::mat4_cast(look);
    c.view = glm::scale(Matrix4x4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
    c.projection = glm::perspective(fovY, aspect, std::max(0.01f, distance - size * 2.0f), distance + size * 2.0f);
    // Kept to one turn so the angle stays exact after hours in the shop.
    const float angle = static_cast<float>(std::fmod(static_cast<double>(yaw) + spinSpeed * time, 360.0));
    c.turn = glm::mat4_cast(AngleAxis(angle, vec3::up));
    c.lightDirection = Normalized(look * lightDirection);
    if (SqrMagnitude(c.lightDirection) < 0.5f) c.lightDirection = vec3::up;
    return c;
}

}  // namespace eng
