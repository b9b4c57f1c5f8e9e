/*
 * Drives the game camera. Each fixed step picks a look point, turn, offset and distance for the
 * game state, eases the current values towards them, moves the eye in front of scenery, adds any
 * shake and writes the transform. Separately, routines run the boost particles and zoom, OnPreCull
 * widens the culling volume, and effects are spawned under the camera. Awake has to run before a
 * zoom, because it stores the field of view that zooms return to.
 */
#include "game/presentation/GameCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameEffect.h"
#include "game/progression/Var.h"

using eng::Vector3;

namespace {
// A smooth rise from 0 to 1 over 0..1.
float Smooth01(float t) {
    t = eng::Mathf::Clamp01(t);
    // Slope is zero at both ends, so motion starts and stops gently: 0.25 gives about 0.16 and 0.5
    // gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

// The framing's turn in every state, worked out once.
const eng::Quaternion& FramingRotation() {
    static const eng::Quaternion rotation = eng::Euler(22.0f, -6.0f, -2.0f);
    return rotation;
}

}  // namespace

void GameCamera::Awake() {
    The::gameCamera = this;
    lockPoints.clear();
    float a = static_cast<float>(eng::Screen::width) / static_cast<float>(std::max(1, eng::Screen::height));
    // A screen without a size counts as 9:16, which makes the shift below zero.
    if (eng::Screen::width <= 0 || eng::Screen::height <= 0) a = 9.0f / 16.0f;
    constexpr float portrait = 9.0f / 16.0f;
    // Shifts by the difference from 9:16: a square screen gives about -0.77 in y and 1.53 in z.
    transform()->Translate(Vector3(0.0f, (portrait - a) * 1.75f, (a - portrait) * 3.5f), false);
    EnableBoostEffect(0);
    cam = GetComponent<eng::Camera>();
    if (eng::Camera* c = cam.get()) fov_ = c->fieldOfView;
    // Taken after the camera has been read, so it holds the camera's own value when there is one.
    defaultFov = fov_;
}

void GameCamera::Start() {
    position = transform()->position();
    rotation = transform()->rotation();
}

void GameCamera::FixedUpdate() {
    float dt = eng::Time::fixedDeltaTime();
    PlayerControl* player = The::player.get();
    // While the boat sinks, the target keeps its last place and the camera does not follow it
    // down.
    if (player && player->crashType != Pawn::CrashType::Sinking) target = player->transform()->position();
    target.y = std::max(target.y, 0.0f);
    targetSpeed = 18.0f;

    GameLogic* logic = The::gameLogic.get();
    GameState state = logic ? logic->gameState : GameState::MainMenu;
    switch (state) {
        case GameState::MainMenu:
            targetRotation = FramingRotation();
            offsetTarget = Vector3(0.1f, 0.6f, 0.0f);
            targetDistance = 10.0f;
            break;
        case GameState::Gameplay:
            targetRotation = FramingRotation();
            offsetTarget = Vector3(0.8f, 2.0f, 0.0f);
            targetDistance = 10.0f;
            if (Var::tutorialCompleted) {
                // The limit only moves forward: a camera that has reached z 100 sets it to 88, and
                // a boat drifting back to 80 leaves the target at 88.
                maxBackPoint = std::max(maxBackPoint, transform()->position().z - 12.0f);
                target.z = std::max(target.z, maxBackPoint);
            }
            // The list is sorted, so the front is the lowest lock. It is applied after the back
            // limit and wins if the two conflict.
            if (!lockPoints.empty()) target.z = std::min(target.z, lockPoints.front());
            break;
        case GameState::GameOver:
        case GameState::GameOverCoinsCollected: GameOverState(); break;
    }

    rotation = eng::Mathf::Lerp(rotation, targetRotation, dt * 5.0f);
    offset = eng::Mathf::Lerp(offset, offsetTarget, dt * 5.0f);
    // With a step of 0.02 seconds, speed 18 closes 0.36 of the gap, while the 4 set after a crash
    // closes only 0.08, so the camera trails gently.
    targetPosition = eng::Mathf::Lerp(targetPosition, target + offset, targetSpeed * dt);
    distance = eng::Mathf::Lerp(distance, targetDistance, dt * 3.0f);
    // Rebuilt from the eased look point each step, so neither the move in front of scenery nor the
    // shake below adds up over time.
    position = targetPosition + rotation * Vector3(0.0f, 0.0f, -distance);
    position = ClearView(targetPosition, position, dt);

    // A short, fading shake across the picture when the boat is wrecked on something solid.
    const bool wrecked = player && player->crashed && player->crashType == Pawn::CrashType::Generic;
    // Starts only on the step where the wreck begins; otherwise the shake would be renewed each
    // step and never fade.
    if (wrecked && !wasWrecked_) shake_ = kShakeTime;
    wasWrecked_ = wrecked;
    if (shake_ > 0.0f) {
        shakeClock_ += dt;
        const float fade = shake_ / kShakeTime;
        // The different frequencies keep the two axes out of step. The jolt is turned with the
        // camera below, so it stays in the picture plane.
        const Vector3 jolt(std::sin(shakeClock_ * 61.0f), std::sin(shakeClock_ * 47.0f + 1.3f), 0.0f);
        // The squared fade dies down quickly: with half the time left, a quarter of the size
        // remains.
        position += rotation * jolt * (kShakeSize * fade * fade);
        shake_ = std::max(shake_ - dt, 0.0f);
    }
    transform()->SetPositionAndRotation(position, rotation);
}

// When solid scenery (a gate tower, a wall, a bank) comes between the look point and the
// camera, the camera moves in along its view line to just in front of it at once, and
// eases back out once the view is free again. The framing itself is never changed.
Vector3 GameCamera::ClearView(const Vector3& lookPoint, const Vector3& eye, float dt) {
    if (sceneryMask == 0) return eye;
    Vector3 back = eye - lookPoint;
    const float full = eng::Magnitude(back);
    // Avoids dividing by almost zero when the eye sits on the look point.
    if (full < 1e-4f) return eye;
    back /= full;
    eng::RaycastHit hit;
    float room = full;
    // A sphere instead of a thin ray also catches scenery that would only brush the lens.
    if (eng::Physics::SphereCast(lookPoint, kLensClearance, back, hit, full, sceneryMask))
        room = std::max(hit.distance, 0.0f);
    // A negative value means the camera is not held in. With a full distance of 10 and a hit at 4,
    // it becomes 4 at once; when the view clears, a step of 0.02 seconds eases it to 4.36.
    if (clearDistance_ < 0.0f || room < clearDistance_) clearDistance_ = room;
    else clearDistance_ = eng::Mathf::Lerp(clearDistance_, room, dt * 3.0f);
    // Easing alone would only creep towards the full distance, so the last 0.001 is dropped and
    // the held-in state ends.
    if (clearDistance_ >= full - 1e-3f) {
        clearDistance_ = -1.0f;
        return eye;
    }
    return lookPoint + back * clearDistance_;
}

// Sets goals only; FixedUpdate does the easing right after. With type None, `offsetTarget` stays
// as the previous state left it.
void GameCamera::GameOverState() {
    targetDistance = 10.0f;
    targetRotation = FramingRotation();
    GameLogic* logic = The::gameLogic.get();
    switch (logic ? logic->gameOverType : GameOverType::None) {
        case GameOverType::WinRace:
            offsetTarget = Vector3(0.0f);
            targetDistance = 6.0f;
            break;
        case GameOverType::LoseRace:
            offsetTarget = Vector3(0.7f, 2.0f, 0.0f);
            targetDistance = 10.0f;
            break;
        case GameOverType::Crash:
            offsetTarget = Vector3(0.7f, 2.0f, 0.0f);
            targetDistance = 10.0f;
            targetSpeed = 4.0f;
            break;
        case GameOverType::None: break;
    }
}

void GameCamera::OnPreCull() {
    // Cull with a box so large that nothing near the course is ever left out: the bent
    // horizon shows things the real frustum would drop.
    eng::Matrix4x4 ortho = glm::ortho(-99999.0f, 99999.0f, -99999.0f, 99999.0f, 0.001f, 99999.0f);
    // Moves the box back by half its depth, so that it reaches behind the camera as well as in
    // front of it.
    eng::Matrix4x4 shift = glm::translate(eng::Matrix4x4(1.0f), Vector3(0.0f, 0.0f, -99999.0f / 2.0f));
    eng::Matrix4x4 view;
    if (eng::Camera* c = cam.get()) view = c->worldToCameraMatrix();
    else view = glm::scale(eng::Matrix4x4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * transform()->worldToLocalMatrix();
    cullingMatrix = ortho * shift * view;
    customCulling = true;
    if (eng::Camera* c = cam.get()) c->SetCullingMatrix(cullingMatrix);
}

void GameCamera::OnDisable() {
    customCulling = false;
    // Without this the camera would go on culling with the last matrix set above.
    if (eng::Camera* c = cam.get()) c->ResetCullingMatrix();
}

void GameCamera::ResetCamPosition() {
    if (PlayerControl* player = The::player.get()) target = player->transform()->position();
    // Skips the easing of the look point only; turn, distance, back limit and lock points are left
    // as they are.
    targetPosition = target + offset;
}

void GameCamera::EnableBoostEffect(int level) {
    eng::Transform* effects[] = {boostEffect1.get(), boostEffect2.get(), boostEffect3.get()};
    // All are switched off first, so at most one shows. A level outside 1 to 3, such as 0, leaves
    // them all off.
    for (eng::Transform* e : effects)
        if (e) e->gameObject()->SetActive(false);
    if (level >= 1 && level <= 3)
        if (eng::Transform* e = effects[level - 1]) e->gameObject()->SetActive(true);
}

void GameCamera::BoostParticles(int level) {
    EnableBoostEffect(level);
    if (level == 3) SpeedUpEffect(20.0f);
    else if (level == 2) SpeedUpEffect(10.0f);
    else if (level == 1) SpeedUpEffect(5.0f);
    eng::StartRoutine(this, BoostTimer());
}

// Ends the particles only; the zoom runs in its own sequence, about a second out and a second
// back.
eng::Routine GameCamera::BoostTimer() {
    co_await eng::wait_seconds(1.0f);
    EnableBoostEffect(0);
}

void GameCamera::SpeedUpEffect(float amount) {
    // Two zooms at once would overwrite each other's field of view. The new one starts from the
    // current value, so at 70 an amount of 5 aims for 75, and it still returns to `defaultFov`.
    if (zoomFovSequence) eng::StopRoutine(zoomFovSequence);
    zoomFovSequence = eng::StartRoutine(this, SpeedUpSequence(amount));
}

eng::Routine GameCamera::SpeedUpSequence(float amount) {
    float start = fieldOfView();
    float t = 0.0f;
    while (t < 1.0f) {
        t += eng::Time::deltaTime();
        SetFieldOfView(eng::Mathf::Lerp(start, start + amount, speedUpCurve.Evaluate(t)));
        co_await eng::next_frame();
    }
    start = fieldOfView();
    t = 0.0f;
    // The last pass runs with `t` at 1 or more, where Smooth01 gives exactly 1, so the zoom ends
    // on `defaultFov`.
    do {
        t += eng::Time::deltaTime();
        SetFieldOfView(eng::Mathf::Lerp(start, defaultFov, Smooth01(t)));
        co_await eng::next_frame();
    } while (t < 1.0f);
}

float GameCamera::fieldOfView() const {
    if (eng::Camera* c = cam.get()) return c->fieldOfView;
    return fov_;
}

void GameCamera::SetFieldOfView(float fov) {
    // Kept in step with the camera, so zooms can still read back their value when there is none.
    fov_ = fov;
    if (eng::Camera* c = cam.get()) c->fieldOfView = fov;
}

void GameCamera::CreateEffect(GameEffect* effect) {
    if (effect) {
        eng::GameObject* copy = eng::Instantiate(effect->gameObject(), transform(), false);
        // The template may be inactive, and its copy would then start inactive too.
        if (copy) copy->SetActive(true);
    }
    // Outside the check above, so the sound plays even when no effect is set.
    if (ResourceManager* res = The::resources.get()) Audio::PlayClip(res->sounds.confettiBurst, 1.0f, false);
}

void GameCamera::FinishlineEffects() { CreateEffect(finishlineEffect.get()); }
void GameCamera::LevelUpEffects() { CreateEffect(levelUpEffect.get()); }
void GameCamera::ChallengeCompleteEffects() { CreateEffect(challengeCompleteEffect.get()); }

void GameCamera::AddLockPoint(float point) {
    lockPoints.push_back(point);
    // FixedUpdate reads only the front, so the lowest point has to come first.
    std::sort(lockPoints.begin(), lockPoints.end());
}

void GameCamera::RemoveLockPoint(float point) {
    // Floats are compared exactly, so pass the same value that was added. An unknown value changes
    // nothing, and of equal points only one is removed.
    auto it = std::find(lockPoints.begin(), lockPoints.end(), point);
    if (it != lockPoints.end()) lockPoints.erase(it);
    std::sort(lockPoints.begin(), lockPoints.end());
}
