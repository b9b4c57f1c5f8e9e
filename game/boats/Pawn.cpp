/*
 * Moves a racing boat one physics step at a time: finds the surface below, tests for take-off,
 * turns the hull, probes bow and stern, poses the model and pushes the body toward its target
 * speed. The steps share state, so their order matters: the surface ray sets the ground height
 * that the take-off test reads, and the probes set the grounded flags that roll and drive read.
 * Collisions arrive separately and can end a flight, launch the boat from a ramp or wreck it,
 * after which it is no longer driven. Cheap mode skips the surface, model and crash work.
 */
#include "game/boats/Pawn.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RibbonTrail.h"
#include "engine/sequence/Tween.h"
#include "game/boats/BoatFeedback.h"
#include "game/boats/PlayerControl.h"
#include "game/boats/RewardObject.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/presentation/GameSound.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/world/JumpRamp.h"
#include "game/world/Obstacle.h"
#include "game/world/TrackPiece.h"
#include "game/world/TrackPieceCollider.h"
#include "game/world/World.h"

using eng::Quaternion;
using eng::Vector3;
using eng::Mathf::Clamp;
using eng::Mathf::Clamp01;
using eng::Mathf::InverseLerp;
using eng::Mathf::Lerp;

namespace {

// A hit without a collider counts as being on no layer, so callers can pass a ray result that
// found nothing.
bool OnLayerOf(const eng::RaycastHit& hit, int mask) {
    eng::Collider* c = hit.collider.get();
    return c && eng::LayerMask(mask).Contains(c->gameObject()->layer);
}

JumpRamp* RampOf(const eng::RaycastHit& hit) {
    eng::Collider* c = hit.collider.get();
    return c ? c->gameObject()->GetComponent<JumpRamp>() : nullptr;
}

// The callers ask for the wanted state on every physics step, so the system is touched just when
// that state changes.
void PlayIfStopped(eng::ParticleSystem* ps) {
    if (ps && !ps->isPlaying()) ps->Play();
}
void StopIfPlaying(eng::ParticleSystem* ps) {
    if (ps && ps->isPlaying()) ps->Stop();
}

}  // namespace

// The returned reference points into the memo and changes with the next call that has other
// angles, so use or copy it before asking again.
const Quaternion& Pawn::EulerMemo::operator()(float x, float y, float z) {
    // Compared by their bits, so that a -0 or a NaN is answered as Euler itself would answer it.
    const uint32_t angles[3] = {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z)};
    // The stored angles start as zero bits, so without valid_ a first call with (0, 0, 0) would
    // count as a match before anything was computed.
    if (!valid_ || angles[0] != angles_[0] || angles[1] != angles_[1] || angles[2] != angles_[2]) {
        rotation_ = eng::Euler(x, y, z);
        angles_[0] = angles[0];
        angles_[1] = angles[1];
        angles_[2] = angles[2];
        valid_ = true;
    }
    return rotation_;
}

GameState Pawn::State() {
    GameLogic* logic = The::gameLogic.get();
    return logic ? logic->gameState : GameState::MainMenu;
}

float Pawn::CameraZ() {
    GameCamera* cam = The::gameCamera.get();
    return cam ? cam->transform()->position().z : -eng::Mathf::Infinity;
}

// ---------------------------------------------------------------- lifecycle

void Pawn::Awake() {
    // Both lookups may find nothing: the size getters then fall back to a radius of 0.5 and a
    // height of 2, and FixedUpdate returns early without a body.
    capsuleCollider = GetComponent<eng::CapsuleCollider>();
    body = GetComponent<eng::Rigidbody>();
    distance = 0;
}

void Pawn::Start() {
    if (GameLogic* logic = The::gameLogic.get()) logic->pawns.push_back(this);
    // The player's distance bonus counts from the starting line. Other boats keep the default of 0
    // and so measure it from the world origin.
    if (IsPlayer()) boostCancelDistance = transform()->position().z;
    World* world = The::world.get();
    // The crown is made here in hidden form, and just for normal levels. Elsewhere rewardObject
    // stays empty and ToggleRewardObject has nothing to show.
    if (world && world->currentlevel && world->currentlevel->type == LevelData::Type::Normal)
        if (ResourceManager* res = The::resources.get()) GenerateRewardObject(res->templates.crownPawnReward.get());
}

void Pawn::OnDestroy() {
    if (!eng::Application::isPlaying()) return;
    eng::Tween::Cancel(gameObject());
    if (GameLogic* logic = The::gameLogic.get()) {
        auto& p = logic->pawns;
        // Undoes the registration made in Start, and clears out entries whose boat is already gone
        // in the same pass.
        p.erase(std::remove_if(p.begin(), p.end(), [&](const eng::Ref<Pawn>& r) { return r.get() == this || !r; }),
                p.end());
    }
}

float Pawn::capsuleRadius() const {
    eng::CapsuleCollider* c = capsuleCollider.get();
    return c ? c->radius : 0.5f;
}

float Pawn::capsuleHeight() const {
    eng::CapsuleCollider* c = capsuleCollider.get();
    return c ? c->height : 2.0f;
}

// ---------------------------------------------------------------- physics step

void Pawn::FixedUpdate() {
    eng::Rigidbody* rb = body.get();
    if (!rb) return;  // a boat without a body (a bare racer entry) has nothing to simulate
    const float dt = eng::Time::fixedDeltaTime();

    if (!cheapMode) {
        SurfaceRay(dt);

        // take-off
        float y = transform()->position().y;
        // The hull rests one radius above the surface, so the boat must rise well clear of it to
        // count as flying: with radius 0.5, height 2 and ground at 0, it rests at 0.5 and takes
        // off above 2. Jump needs upward speed too, so dropping off an edge sets inAir without
        // starting a jump.
        if (y > groundHeight + capsuleHeight() && !inAir) {
            inAir = true;
            if (!crashed && rb->velocity().y > 0.2f) Jump();
        }

        // Runs before Probes, so the grounded flags and the ramp it reads come from the previous
        // step or from a collision since then.
        RotationBehaviour();

        if (GameSound* water = waterSource.get())
            if (eng::AudioSource* src = water->source()) {
                GameState s = State();
                // The water sound plays while the boat is down and the race is not over. The
                // source is switched just on a change, not on each step.
                bool on = !inAir && s != GameState::GameOver && s != GameState::GameOverCoinsCollected;
                if (src->enabled() != on) src->SetEnabled(on);
            }

        Probes();
        HeadingAndRoll(dt);
        Bobbing(dt);

        // Yaw and roll are laid on top of the hull's rotation, so the model can lean and turn
        // while the physics body keeps its own attitude.
        Quaternion modelRotation = transform()->rotation() * modelTurn_(0.0f, yaw, roll);
        // The skin turns against its holder's rotation, which the holder's new place leaves as it
        // is: placing the holder after the skin spares working out the holder's pose twice.
        if (ShipSkin* skin = currentSkin.get()) skin->transform()->SetRotation(modelRotation);
        if (graphicsHolder) {
            graphicsHolder->SetPosition(BobbedHolderPosition());
            graphicsHolder->SetRotation(modelRotation);
        }
        if (pivot) pivot->SetRotation(modelRotation);

        // Must come before Drive, which steers by this value: with maxAngle at 60, a direction of
        // 75 pushes the boat along 60.
        direction = Clamp(direction, static_cast<float>(-maxAngle), static_cast<float>(maxAngle));

        // The rotation is reset to identity so that whatever hangs on the info point stays upright
        // while the hull pitches and rolls.
        if (infoPoint)
            infoPoint->SetPositionAndRotation(transform()->position() + Vector3(0.0f, infoPointHeight, 0.0f),
                                              eng::IdentityQuat());
    }

    if (!crashed) {
        if (ShipSkin* skin = currentSkin.get(); skin && !cheapMode) {
            Vector3 v = rb->velocity();
            skin->SetDriveState(!inAir, accelerating, v.z * 0.1f, std::fabs(rb->angularVelocity().x * 0.15f));
        }
        if (inAir) {
            // Cleared throughout the flight, so that the next touch counts as the first one and
            // TouchDown kicks the bobbing.
            grounded = false;
            Vector3 v = rb->velocity();
            // Caps the climb and leaves falling speed alone: at the default limit of 16, an upward
            // speed of 20 becomes 16.
            if (v.y > maxJumpSpeed) rb->SetVelocity({v.x, maxJumpSpeed, v.z});
        }
        SpeedTarget(dt);
    }

    Drive(dt);

    // Without the surface ray nothing else holds the boat at its height, so it is pinned one
    // radius above y = 0 and loses its sideways and vertical speed.
    if (cheapMode) {
        Vector3 p = rb->position();
        rb->SetPosition({p.x, capsuleRadius(), p.z});
        rb->SetVelocity({0.0f, 0.0f, rb->velocity().z});
    }
}

void Pawn::SurfaceRay(float /*dt*/) {
    eng::Rigidbody* rb = body.get();
    GameLogic* logic = The::gameLogic.get();
    const float r = capsuleRadius();
    Vector3 pos = rb->position();
    eng::RaycastHit hit;
    int mask = logic ? logic->solidLayers : 0;
    // The ray starts 1000 units above the boat and reaches 1000 below it, so a hull that has
    // dipped under the surface still finds that surface. With no game logic the mask is 0 and the
    // fallback branch is left to act.
    if (eng::Physics::Raycast(pos + Vector3(0.0f, 1000.0f, 0.0f), eng::vec3::down, hit, 2000.0f, mask)) {
        eng::Collider* c = hit.collider.get();
        // A wave's collider sits on an object of its own, marked as part of its piece.
        TrackPiece* piece = c ? GetTrackPiece(c->gameObject()) : nullptr;
        bool water = piece && piece->isWater;
        groundHeight = hit.point.y;
        groundNormal = hit.normal;
        // Under means that the bottom of the hull is below the surface. A sinking wreck is exempt,
        // since lifting it back would keep it afloat.
        bool under = crashType != CrashType::Sinking && pos.y < groundHeight + r;
        // Water lifts the hull directly: with the surface at 0.2 and radius 0.5, a boat at 0.6 is
        // set to 0.7. Ramps and other solid pieces are left to the physics collision.
        if (water && under) {
            // A wreck that reaches water changes from a generic crash to a sinking one, which
            // needs the flag that lets an existing crash change its type.
            if (crashed && crashType != CrashType::Sinking) Crash(CrashType::Sinking, true);
            rb->SetPosition({pos.x, hit.point.y + r, pos.z});
            Vector3 v = rb->velocity();
            // Cancels a hard fall, while a slower one keeps its speed and is held up by the next
            // lift.
            if (v.y < -10.0f) rb->SetVelocity({v.x, 0.0f, v.z});
        }
    } else if (pos.y < r) {
        // With no surface found, y = 0 serves as the floor. A boat above that floor keeps the last
        // groundHeight, so a gap in the track does not move its reference.
        groundHeight = 0.0f;
        if (crashType != CrashType::Sinking) {
            rb->SetPosition({pos.x, r, pos.z});
            Vector3 v = rb->velocity();
            rb->SetVelocity({v.x, 0.0f, v.z});
        }
    }
}

void Pawn::Probes() {
    GameLogic* logic = The::gameLogic.get();
    int ground = logic ? logic->groundLayers : 0;
    int waterMask = logic ? logic->waterLayer : 0;
    const Vector3 up = transform()->up();
    Vector3 down = -up;
    // An up vector pointing below the horizon means the boat is capsized. Both grounded flags are
    // then false, which stops the drive of a boat that is not in the air.
    bool upright = up.y > 0.0f;
    // Stern and bow in one query: nothing between the two moves anything.
    eng::Physics::Ray rays[2] = {{back ? back->position() : Vector3(0.0f), back ? down : Vector3(0.0f), 1.0f},
                                 {front ? front->position() : Vector3(0.0f), front ? down : Vector3(0.0f), 1.0f}};
    eng::RaycastHit hits[2];
    bool found[2] = {false, false};
    // Upside down neither end is grounded, whatever lies below it.
    if (upright) eng::Physics::RaycastEach(rays, hits, found, ground);

    // stern
    const eng::RaycastHit& hit = hits[0];
    bool backHit = found[0];
    backGrounded = backHit && upright;
    // The stern is asked first and the bow just if no ramp is known yet. HeadingAndRoll drops the
    // ramp later in the same step if the boat is airborne or either end is off the ground.
    if (backGrounded && !currentJumpRamp) currentJumpRamp = RampOf(hit);

    if (eng::ParticleSystem* wake = backWaveParticles.get()) {
        // The wake needs water under the stern, not merely ground, and is held back once the boat
        // has fallen behind the camera.
        bool play = backGrounded && accelerating && transform()->position().z > CameraZ() && OnLayerOf(hit, waterMask);
        if (play) PlayIfStopped(wake);
        else StopIfPlaying(wake);
        LayFoam(play);
    }

    // bow
    const eng::RaycastHit& fhit = hits[1];
    bool frontHit = found[1];
    frontGrounded = frontHit && upright;
    bool bowOnWater = false;
    if (frontGrounded) {
        if (!currentJumpRamp) currentJumpRamp = RampOf(fhit);
        bowOnWater = OnLayerOf(fhit, waterMask);
    }
    MaintainFrontWave(bowOnWater);
}

void Pawn::LayFoam(bool onWater) {
    Vector3 v = body ? body->velocity() : Vector3(0.0f);
    // Pace runs from 0 at a horizontal speed of 3 to 1 at fastSpeed. The floor of 3.5 keeps the
    // range from being empty or reversed while fastSpeed is still low. With fastSpeed at 7, a
    // speed of 5 gives pace 0.5, a width scale of 0.825 and a churn rate of 17 times
    // particleAmount.
    float pace = InverseLerp(3.0f, std::max(fastSpeed, 3.5f), std::sqrt(v.x * v.x + v.z * v.z));
    if (eng::RibbonTrail* trail = foamTrail.get()) {
        trail->emitting = onWater;
        trail->widthScale = Lerp(0.45f, 1.2f, pace);
    }
    if (eng::ParticleSystem* churn = foamChurn.get()) {
        churn->emission.rateOverTime = onWater ? Lerp(4.0f, 30.0f, pace) * particleAmount : 0.0f;
        if (onWater) PlayIfStopped(churn);
        else StopIfPlaying(churn);
    }
}

void Pawn::MaintainFrontWave(bool bowOnWater) {
    if (!bowOnWater) {
        // The old wave is let go rather than removed at once: emission stops, and the object
        // leaves the boat with its world pose kept, so spray already in the air can fade where it
        // is for 2 seconds. Clearing the reference makes the next contact with water build a new
        // wave.
        if (FrontWaveEffect* fw = frontWaveParticles.get()) {
            for (auto& ps : fw->particleSystems) StopIfPlaying(ps.get());
            eng::Destroy(fw->gameObject(), 2.0f);
            fw->transform()->SetParent(nullptr, true);
            frontWaveParticles = nullptr;
        }
        return;
    }
    FrontWaveEffect* fw = frontWaveParticles.get();
    if (!fw) {
        ResourceManager* res = The::resources.get();
        FrontWaveEffect* tmpl = res ? res->effects.frontWave.get() : nullptr;
        if (!tmpl) return;
        fw = eng::Instantiate(tmpl, transform(), false);
        if (!fw) return;
        // Hanging it on the pivot makes the wave follow the model's yaw and roll. The local pose
        // is cleared after this, so the wave sits exactly on its final parent.
        if (pivot) fw->transform()->SetParent(pivot.get(), false);
        fw->transform()->SetLocalPosition(eng::vec3::zero);
        fw->transform()->SetLocalRotation(eng::IdentityQuat());
        if (World* w = The::world.get()) fw->SetParticleColor(w->particleGradient);
        ShipSkin* skin = currentSkin.get();
        if (fw->middleParticles && skin && skin->front)
            fw->middleParticles->transform()->SetLocalScale(skin->front->localScale());
        frontWaveParticles = fw;
        return;
    }
    Vector3 v = body ? body->velocity() : Vector3(0.0f);
    float h = std::sqrt(v.x * v.x + v.z * v.z);
    // No spray up to a speed of 3, then a linear rise: with fastSpeed 7 and particleAmount 1, a
    // speed of 5 gives a rate of 16.
    const float rate = h > 3.0f ? Lerp(0.0f, particleAmount * 32.0f, InverseLerp(3.0f, fastSpeed, h)) : 0.0f;
    for (auto& ref : fw->particleSystems) {
        eng::ParticleSystem* ps = ref.get();
        if (!ps) continue;
        if (ps->isPlaying()) ps->emission.rateOverTime = rate;
        else ps->Play();
    }
}

void Pawn::HeadingAndRoll(float dt) {
    eng::Rigidbody* rb = body.get();
    if (crashed) {
        // Keeps the bubbles level and just under y = 0, following the wreck sideways but not its
        // tumbling.
        if (crashType == CrashType::Sinking) {
            Vector3 p = rb->position();
            float half = capsuleHeight() * 0.5f;
            if (p.y > groundHeight + half) rb->SetPosition({p.x, half, p.z});
            if (eng::ParticleSystem* ps = sinkingParticles.get()) {
                ps->transform()->SetPositionAndRotation({p.x, -0.25f, p.z}, eng::IdentityQuat());
                PlayIfStopped(ps);
            }
        } else if (crashType == CrashType::Generic) {
            Vector3 v = rb->velocity();
            // Slows a wreck's horizontal and upward motion by 2 * dt of itself, about 4% in a step
            // of 0.02 s. Downward speed is left out so that it still falls freely.
            rb->SetVelocity(v - 2.0f * Vector3(v.x, std::max(v.y, 0.0f), v.z) * dt);
        }
        yaw = Lerp(yaw, 0.0f, 4.0f * dt);
        roll = Lerp(roll, 0.0f, 4.0f * dt);
        return;
    }
    // Set before the yaw is eased, so a boat that may not move turns its model back to straight
    // ahead.
    if (!canMove) direction = 0.0f;
    // the model turns toward the heading the boat may really take
    yaw = Lerp(yaw, Clamp(direction, static_cast<float>(-maxAngle), static_cast<float>(maxAngle)), 20.0f * dt);
    if (!inAir && backGrounded && frontGrounded) {
        // The lean follows sideways slip as seen from the model, at 2 degrees per unit of speed: a
        // slip of 10 leans toward 20 degrees, and from 22.5 on the limit of 45 holds.
        float l = graphicsHolder ? graphicsHolder->InverseTransformDirection(rb->velocity()).x
                                 : transform()->InverseTransformDirection(rb->velocity()).x;
        roll = Lerp(roll, Clamp(2.0f * l, -45.0f, 45.0f), 10.0f * dt);
    } else {
        roll = Lerp(roll, 0.0f, 4.0f * dt);
        // A ramp is remembered just while both ends are on the ground. Leaving it set in the air
        // would keep RotationBehaviour turning the hull to the ramp's slope.
        currentJumpRamp = nullptr;
    }
}

void Pawn::Bobbing(float dt) {
    // The damping of a spring that pulls the bob back to zero. Afloat, a step of 0.02 s takes 14%
    // off the bob speed; a wreck on the surface loses 60%, so it hardly bobs. Being in the air
    // takes precedence over being crashed.
    float c = inAir ? 10.0f : (crashed ? 30.0f : 7.0f);
    if (canBob) {
        bobSpeed += (-bob * 100.0f) * dt;
        bobSpeed -= bobSpeed * c * dt;
        // Uses the speed just updated above. Moving the bob before its speed would make the spring
        // less stable.
        bob += bobSpeed * dt;
    }
    ShipSkin* skin = currentSkin.get();
    yOffset = Lerp(yOffset, inAir || !skin ? 0.0f : skin->yOffset, 10.0f * dt);
}

Vector3 Pawn::BobbedHolderPosition() const {
    ShipSkin* skin = currentSkin.get();
    float bobFactor = skin ? skin->bobFactor : 1.0f;
    // The bob is added in world axes, while the skin's offset runs along the hull's own up and so
    // tilts with the boat.
    return transform()->position() + bob * bobFactor + transform()->rotation() * Vector3(0.0f, yOffset, 0.0f);
}

void Pawn::SpeedTarget(float dt) {
    float target = accelerating ? fastSpeed : normalSpeed;
    GameLogic* logic = The::gameLogic.get();
    // When a race ends in some way other than a crash, the boat stops being pushed and drag brings
    // it to rest.
    if (logic && logic->gameState == GameState::GameOver && logic->gameOverType != GameOverType::Crash) target = 0.0f;
    // At the default acceleration a step of 0.02 s allows a change of about 23.5, so going from 6
    // to 7 takes one step. The gradual gain in real speed comes from force against drag in Drive.
    speed = eng::Mathf::MoveTowards(speed, target, dt * acceleration);
}

void Pawn::Drive(float dt) {
    // Another boat gets no push in the air, while the player keeps some control there. Cheap boats
    // pass because their inAir flag is no longer updated.
    if (!(!inAir || IsPlayer() || cheapMode)) return;
    if (!canMove || crashed) return;
    // A boat that is down is pushed from the stern, so it gets no thrust while the stern hangs
    // clear of the surface.
    if (!inAir && !backGrounded && !cheapMode) return;
    eng::Rigidbody* rb = body.get();
    // On a ramp the push follows the hull's pitch up the slope. Elsewhere it stays level, so a
    // pitching hull does not drive itself into the water or the air.
    float pitch = currentJumpRamp ? transform()->eulerAngles().x : 0.0f;
    Vector3 forward = driveHeading_(pitch, direction, 0.0f) * Vector3(0.0f, 0.0f, GetForceSpeed());
    Vector3 v = rb->velocity();
    // Drag takes about 3% of the speed in a step of 0.02 s. In the air it applies while
    // accelerating; otherwise the next line damps vertical motion alone and forward speed carries
    // through the jump.
    if (!inAir || accelerating) v -= v * drag * dt;
    if (The::player && inAir && !accelerating) v.y -= v.y * drag * dt;
    rb->SetVelocity(v);
    rb->AddForce(forward * dt, eng::ForceMode::Force);
}

float Pawn::GetForceSpeed() const {
    float z = transform()->position().z;
    float levelDistance = static_cast<float>(Var::levelCompleteDistance);
    // No level length yet (before the course is laid out) means no distance bonus.
    float t = levelDistance > 0.0f ? Clamp01((z - boostCancelDistance) / levelDistance) : 0.0f;
    // With speed 7 and the default tuning this gives 42 at the start and 59.5 with the full
    // distance bonus. perfectBoost is added outside the multiplier, so it does not scale with
    // speed.
    return perfectBoost + speed * (speedMultiplier + Lerp(0.0f, distanceBoostMax, t));
}

// ---------------------------------------------------------------- frame after updates

void Pawn::LateUpdate() {
    eng::Renderer* s = shadow.get();
    if (!s) return;
    Vector3 p = transform()->position();
    bool show = inAir && p.z > CameraZ() && !cheapMode && crashType != CrashType::Sinking;
    eng::GameObject* so = s->gameObject();
    if (so->activeSelf() != show) so->SetActive(show);
    // The shadow can be switched on itself yet sit under a hidden parent, and then there is no
    // need to place it.
    if (!so->activeInHierarchy()) return;
    s->transform()->SetPosition({p.x, groundHeight + 0.3f, p.z});
    // The normal is zero until the surface ray first hits, and a zero vector gives no direction to
    // look along.
    if (groundNormal != eng::vec3::zero) s->transform()->SetRotation(eng::LookRotation(-groundNormal, eng::vec3::up));
}

// ---------------------------------------------------------------- race operations

void Pawn::StartMoving() {
    normalSpeed = baseNormalSpeed;
    // Start speed depends on the upgrade level. The sound is silenced below until a full physics
    // step finds the boat down and switches it on again.
    fastSpeed = baseFastSpeed * Var::GetSpeedMultiplier(Var::speedLevel);
    if (GameSound* water = waterSource.get())
        if (eng::AudioSource* src = water->source()) src->SetEnabled(false);
}

void Pawn::Jump() {
    ResetFlipCount();
    eng::Rigidbody* rb = body.get();
    // Flips need a real launch: rising at 5 allows them, while rising at 1 stops the spin and lets
    // RotationBehaviour level the hull.
    if (rb && rb->velocity().y > 3.0f) {
        canFlip = true;
    } else {
        canFlip = false;
        if (rb) rb->SetAngularVelocity(eng::vec3::zero);
    }
    // Drops whatever change fastSpeed picked up since the start of the race and returns it to the
    // upgraded base.
    fastSpeed = baseFastSpeed * Var::GetSpeedMultiplier(Var::speedLevel);
}

void Pawn::ResetFlipCount() {
    // Several resets can follow one flight. Zero is not stored, so the last real count survives
    // them.
    if (flipCount != 0) preCrashFlipCount = flipCount;
    flipCount = 0;
}

void Pawn::Landing() {
    inAir = false;
    rampJump = false;
}

void Pawn::RotationBehaviour() {
    eng::Rigidbody* rb = body.get();
    if (!rb) return;
    const float dt = eng::Time::fixedDeltaTime();
    // On a ramp the hull eases toward the ramp's pitch with no yaw or roll. Off it, a boat that
    // may not flip is levelled until both ends are grounded. In both cases the spin is cleared
    // first, as it would work against the eased rotation.
    if (JumpRamp* ramp = currentJumpRamp.get()) {
        float x = ramp->direction ? ramp->direction->eulerAngles().x : 0.0f;
        rb->SetAngularVelocity(eng::vec3::zero);
        rb->SetRotation(eng::Mathf::Lerp(rb->rotation(), eng::Euler(x, 0.0f, 0.0f), 10.0f * dt));
    } else if (!canFlip && !crashed && !(frontGrounded && backGrounded)) {
        rb->SetAngularVelocity(eng::vec3::zero);
        rb->SetRotation(eng::Mathf::Lerp(rb->rotation(), eng::IdentityQuat(), 10.0f * dt));
    }
}

void Pawn::SetPosition(int newPos) {
    int old = racePosition;
    racePosition = newPos;
    // A lower place is better, so going from 3 to 2 counts as an overtake, and so does going from
    // 3 to 1, but just once. The initial place of 0 makes the first assignment count as none.
    if (newPos < old && IsPlayer()) {
        Var::Raise(Var::overtakes);
        Var::Raise(Var::overtakesTotal);
    }
    if (State() == GameState::Gameplay) {
        // Hiding the crown does not depend on the tutorial, while showing it does.
        if (old == 1 && newPos != 1) ToggleRewardObject(false);
        if (newPos == 1 && old != 1 && Var::tutorialCompleted) ToggleRewardObject(true);
    }
}

void Pawn::CrossFinishline() { finishedTrack = true; }

void Pawn::GenerateRewardObject(RewardObject* rewardTemplate) {
    // The old crown goes before the template is checked, so passing null simply removes it.
    if (RewardObject* old = rewardObject.get()) eng::Destroy(old->gameObject());
    rewardObject = nullptr;
    if (!rewardTemplate) return;
    eng::Transform* parent = infoPoint ? infoPoint.get() : transform();
    RewardObject* crown = eng::Instantiate(rewardTemplate, parent, false);
    if (!crown) return;
    crown->transform()->SetLocalPosition(eng::vec3::zero);
    crown->transform()->SetLocalScale(eng::vec3::one);
    crown->transform()->SetLocalRotation(eng::IdentityQuat());
    crown->gameObject()->SetActive(false);
    rewardObject = crown;
}

void Pawn::ToggleRewardObject(bool toggle) {
    // A pending hide must be stopped first. Otherwise a boat that regains the lead within a
    // quarter of a second would have its crown hidden by the earlier request.
    if (rewardDisableSequence) {
        eng::StopRoutine(rewardDisableSequence);
        rewardDisableSequence = {};
    }
    RewardObject* crown = rewardObject.get();
    if (!crown) return;
    if (toggle) {
        crown->gameObject()->SetActive(true);
        crown->FireTrigger("Enable");
    } else {
        crown->FireTrigger("Disable");
        // The delay leaves time for the closing animation. An inactive boat skips it and hides the
        // crown at once.
        if (gameObject()->activeInHierarchy()) rewardDisableSequence = eng::StartRoutine(this, RewardDisableSequence());
        else crown->gameObject()->SetActive(false);
    }
}

eng::Routine Pawn::RewardDisableSequence() {
    co_await eng::wait_seconds(0.25f);
    // The crown is looked up again after the wait, since it may have been replaced or destroyed
    // meanwhile. Clearing the handle marks the routine as finished.
    if (RewardObject* crown = rewardObject.get()) crown->gameObject()->SetActive(false);
    rewardDisableSequence = {};
}

void Pawn::ResetPlayer(float) {}

void Pawn::EnableCheapMode() {
    if (cheapMode) return;
    cheapMode = true;
    // Just the visible contents are hidden. The boat object stays active, so its physics step goes
    // on in the reduced form.
    if (contents) contents->gameObject()->SetActive(false);
}

void Pawn::DisableCheapMode() {
    if (!cheapMode) return;
    cheapMode = false;
    if (contents) contents->gameObject()->SetActive(true);
}

void Pawn::SetSkin(const std::string& newSkinName) {
    GameLogic* logic = The::gameLogic.get();
    if (!logic) return;
    // The first skin with a matching name wins, and an unknown name leaves the current skin in
    // place.
    for (auto& s : logic->shipSkins)
        if (s && s->name() == newSkinName) {
            SetSkin(s.get());
            return;
        }
}

void Pawn::SetSkin(ShipSkin* newSkin) {
    if (!newSkin) return;
    if (ShipSkin* old = currentSkin.get()) eng::Destroy(old->gameObject());
    eng::Transform* holder = graphicsHolder ? graphicsHolder.get() : transform();
    ShipSkin* skin = eng::Instantiate(newSkin, holder, false);
    if (!skin) return;
    eng::Transform* t = skin->transform();
    t->SetLocalPosition(eng::vec3::zero);
    t->SetLocalRotation(eng::IdentityQuat());
    t->SetLocalScale(eng::vec3::one);
    skin->gameObject()->name = newSkin->name();
    currentSkin = skin;
    // The skin's own colliders stay off while the capsule does the work. EnableCrashedPhysics
    // swaps the two when the boat is wrecked.
    if (skin->colliderHolder) skin->colliderHolder->SetActive(false);
    skin->SetAnimatorBool("Preview", false);
    // The probe points move to this skin's bow and stern, so the grounded tests start from the
    // ends of the hull that is shown.
    if (front && skin->front) front->SetLocalPosition(skin->front->localPosition());
    if (back && skin->back) back->SetLocalPosition(skin->back->localPosition());
    if (backWaveParticles && skin->back) backWaveParticles->transform()->SetLocalScale(skin->back->localScale());
    if (World* w = The::world.get())
        for (GameEffect* fx : gameObject()->GetComponentsInChildren<GameEffect>(true))
            fx->SetParticleColor(w->particleGradient);
}

// ---------------------------------------------------------------- collisions and crashes

TrackPiece* Pawn::GetTrackPiece(eng::GameObject* obj) {
    if (!obj) return nullptr;
    // The marker takes precedence over a piece on the same object. A null result means the object
    // is not part of the track, and callers treat that as not water.
    if (TrackPieceCollider* marker = obj->GetComponent<TrackPieceCollider>()) return marker->owner.get();
    return obj->GetComponent<TrackPiece>();
}

void Pawn::OnCollisionEnter(const eng::Collision& collision) {
    eng::Collider* otherCollider = collision.collider.get();
    if (!otherCollider) return;
    eng::GameObject* otherObject = otherCollider->gameObject();
    const float m = eng::Magnitude(collision.relativeVelocity);
    const std::string& tag = otherObject->tag;

    if (canMove && tag == "Obstacle" && m > 3.0f)
        ObstacleCollision(collision, otherObject->GetComponentInParent<Obstacle>());

    TrackPiece* piece = GetTrackPiece(otherObject);
    Pawn* other = otherObject->GetComponent<Pawn>();

    // The crash is taken here, before the crashed test below, so the same contact also goes
    // through WreckImpact.
    if (IsPlayer() && tag == "trackTop" && !crashed && (!piece || !piece->isWater)) Crash(CrashType::Generic);

    if (m > 5.0f && (other || tag == "trackSide")) HardBump(tag == "trackSide", m);

    if (crashed) {
        WreckImpact(collision, piece, m);
        return;
    }

    // Assigned even when the other object is no ramp, so touching anything else forgets the
    // previous one.
    currentJumpRamp = otherObject->GetComponent<JumpRamp>();
    if (inAir) {
        TouchInAir(piece, other);
        // Bumping a boat in mid-air does not end the flight: the flips are reset, but there is no
        // ramp push and no touchdown.
        if (inAir) {
            ResetFlipCount();
            return;
        }
    }
    // A launched boat is on its way up again, so it skips the splash and the bobbing kick.
    if (RampPush()) return;
    TouchDown(collision, m);
    ResetFlipCount();
}

// A boat or a side wall hit hard; a side wall also slows the boat and sends it back toward the middle.
void Pawn::HardBump(bool sideWall, float m) {
    float maxPower = 30.0f;
    if (sideWall) {
        if (IsPlayer()) boostCancelDistance = transform()->position().z;
        if (eng::Rigidbody* rb = body.get()) {
            rb->SetVelocity(rb->velocity() * 0.25f);
            // The push points toward x = 0: a boat at x = 4 is sent left, one at x = -4 right. It
            // follows the cut to a quarter of the speed, which would otherwise weaken the boat's
            // way out.
            rb->AddForce(transform()->position().x < 0.0f ? Vector3(30.0f, 0.0f, 0.0f) : Vector3(-30.0f, 0.0f, 0.0f));
        }
        maxPower = 60.0f;
    }
    PlayOtherImpactSound(0.0f, maxPower, m);
}

// A wreck sinks when it touches water; elsewhere it clatters (and the player's smokes).
void Pawn::WreckImpact(const eng::Collision& collision, TrackPiece* piece, float m) {
    if (piece && piece->isWater) {
        if (crashType != CrashType::Sinking) Crash(CrashType::Sinking, true);
        return;
    }
    if (m <= 2.0f) return;
    ResourceManager* res = The::resources.get();
    if (!res) return;
    int n = boatfx::ClipCount(res->sounds.impactPawn);
    // Harder hits pick earlier clips: with 5 clips, an impact of 30 plays the first, 16 the middle
    // one and 2 the last.
    int index = eng::Mathf::RoundToInt(Lerp(0.0f, static_cast<float>(n - 1), InverseLerp(30.0f, 2.0f, m)));
    boatfx::PlayGroupClipAt(res->sounds.impactPawn, index, transform()->position(), 5.0f);
    if (IsPlayer() && m > 4.0f) {
        const GameEffect* smoke = m > 10.0f ? res->effects.impactSmokeMid.get() : res->effects.impactSmokeSmall.get();
        for (const eng::ContactPoint& cp : collision.contacts)
            boatfx::CreateEffect(smoke, cp.point, eng::LookRotation(cp.normal));
    }
}

// Touching a piece or a ramp ends the flight; the player bumping a boat counts either way.
void Pawn::TouchInAir(TrackPiece* piece, Pawn* other) {
    if (piece || currentJumpRamp) {
        // Cleared here as well as in Landing, because the caller tests it next and Landing can be
        // overridden.
        inAir = false;
        Landing();
    }
    if (other && IsPlayer()) {
        Var::Raise(Var::timesBumpedOppenent);
        Var::Raise(Var::timesBumpedOppenentTotal);
    }
}

// On the near end of the ramp just touched: pushed along it and launched. True when it was.
bool Pawn::RampPush() {
    JumpRamp* ramp = currentJumpRamp.get();
    // Touching the ramp further along gives no launch: for a ramp at z = 100, a boat at 100.5 is
    // pushed and one at 101 is not.
    if (!ramp || !(transform()->position().z < ramp->transform()->position().z + 1.0f)) return false;
    canFlip = true;
    const float dt = eng::Time::fixedDeltaTime();
    Vector3 f = ramp->direction ? ramp->direction->forward() : ramp->transform()->forward();
    if (eng::Rigidbody* rb = body.get()) {
        // In a step of 0.02 s this adds 0.2 to the speed and moves the boat 0.1 along the slope.
        rb->SetVelocity(rb->velocity() + f * 10.0f * dt);
        rb->SetPosition(rb->position() + f * 5.0f * dt);
    }
    ramp->Use(this);
    return true;
}

// The first touch after take-off kicks the bobbing; the player's boat splashes.
void Pawn::TouchDown(const eng::Collision& collision, float m) {
    if (!grounded) {
        grounded = true;
        // The model recoils against the impact, and the spring in Bobbing brings it back. The
        // forward part is cut to a fifth, since racing speed would otherwise throw the model far
        // along the track.
        bobSpeed = bobSpeed - collision.relativeVelocity * 0.4f;
        bobSpeed.z *= 0.2f;
    }
    if (IsPlayer() && m > 0.5f)
        if (ResourceManager* res = The::resources.get())
            for (const eng::ContactPoint& cp : collision.contacts)
                boatfx::CreateEffect(res->effects.waterSplashSmall.get(), cp.point, eng::LookRotation(cp.normal),
                                     nullptr, true);
}

void Pawn::ObstacleCollision(const eng::Collision& collision, Obstacle* obstacle) {
    if (!obstacle) return;
    const float m = eng::Magnitude(collision.relativeVelocity);
    if (m > 2.0f) PlayOtherImpactSound(2.0f, 60.0f, m);
    if (obstacle->pushPawnsOnCollision) {
        Vector3 n(0.0f);
        if (!collision.contacts.empty()) {
            n = collision.contacts.front().normal;
            // Flattened before normalizing, so the push is purely horizontal. With no contact
            // points the normal stays zero and the boat just stops.
            n.y = 0.0f;
            n = eng::Normalized(n);
        }
        if (eng::Rigidbody* rb = body.get()) {
            rb->SetVelocity(eng::vec3::zero);
            // The clamp keeps the push between 27 and 56.25: an impact of 4 still gives 27, so
            // even a light touch clears the obstacle.
            rb->AddForce(n * 2.25f * Clamp(m, 12.0f, 25.0f));
        }
    }
}

void Pawn::PlayOtherImpactSound(float /*minPower*/, float maxPower, float magnitude) {
    ResourceManager* res = The::resources.get();
    if (!res) return;
    // The range is reversed, so harder hits pick earlier clips. With 5 clips an impact of 17.5
    // gives index 2 at a maxPower of 30, but index 3 at 60, where the same hit counts as milder.
    float t = InverseLerp(maxPower, 5.0f, magnitude);
    int n = boatfx::ClipCount(res->sounds.impactOtherPawn);
    int index = eng::Mathf::RoundToInt(Lerp(0.0f, static_cast<float>(n - 1), t));
    boatfx::PlayGroupClipAt(res->sounds.impactOtherPawn, index, transform()->position(), 5.0f);
}

void Pawn::Crash(CrashType targetType, bool modifyCrashType) {
    if (cheapMode || !canCrash) return;
    // Normally the first crash stands. With modifyCrashType a wreck may change type, as when a
    // generic one reaches water, but repeating the same type does nothing, which keeps the effects
    // from playing twice.
    if (modifyCrashType ? crashType == targetType : crashed) return;

    rampJump = false;
    crashed = true;
    crashType = targetType;
    if (ShipSkin* skin = currentSkin.get()) skin->SetAnimatorBool("Crashed", true);
    if (racePosition == 1 && Var::tutorialCompleted) ToggleRewardObject(false);

    eng::Rigidbody* rb = body.get();
    ResourceManager* res = The::resources.get();
    Vector3 p = transform()->position();
    if (targetType == CrashType::Sinking) {
        EnableCrashedPhysics();
        if (shadow) shadow->gameObject()->SetActive(false);
        if (res)
            boatfx::CreateEffect(res->effects.waterSplashBig.get(), {p.x, groundHeight, p.z},
                                 eng::Euler(0.0f, direction, 0.0f), transform(), true);
        if (rb) {
            rb->angularDrag = 4.0f;
            rb->drag = 10.0f;
            rb->SetVelocity(rb->velocity() * 0.3f);
        }
    } else if (targetType == CrashType::Generic) {
        if (rb) {
            // The limit is raised before the spin is set, because a lower one would cut the spin
            // short.
            rb->maxAngularVelocity = 15.0f;
            rb->angularDrag = 0.1f;
            Vector3 dir;
            do {  // a point inside the unit sphere
                // One draw per statement: compilers order draws inside one expression differently.
                dir.z = eng::Random::Range(-1.0f, 1.0f);
                dir.y = eng::Random::Range(-1.0f, 1.0f);
                dir.x = eng::Random::Range(-1.0f, 1.0f);
            } while (eng::SqrMagnitude(dir) > 1.0f || eng::SqrMagnitude(dir) < 1e-6f);
            // Points outside the unit sphere are thrown away so that no direction is favoured, and
            // points near its centre because they cannot be normalized reliably.
            rb->SetAngularVelocity(eng::Normalized(dir) * static_cast<float>(eng::Random::Range(10, 15)));
        }
        if (res) boatfx::PlayGroupAt(res->sounds.crashing, p, 7.0f);
        EnableCrashedPhysics();
        if (res) boatfx::CreateEffect(res->effects.explosion.get(), p, eng::IdentityQuat());
    }
    // Must follow EnableCrashedPhysics, which switches on the skin's colliders: they are inactive
    // before that and would be passed over.
    IgnoreWaterCollisions();
}

void Pawn::EnableCrashedPhysics() {
    eng::Rigidbody* rb = body.get();
    if (rb) rb->constraints = eng::RigidbodyConstraints::None;
    ShipSkin* skin = currentSkin.get();
    if (!skin || !skin->colliderHolder) return;
    // The capsule gives way to the skin's own shape. A skin without a collider holder returned
    // above and keeps its capsule.
    if (capsuleCollider) capsuleCollider->SetEnabled(false);
    if (rb) {
        if (Var::tutorialCompleted) rb->isKinematic = true;
        else rb->constraints = eng::RigidbodyConstraints::FreezeAll;
    }
    skin->colliderHolder->SetActive(true);
    if (rb) {
        // Mass centre and inertia depend on the attached colliders, so they are worked out again
        // after the swap.
        rb->ResetCenterOfMass();
        rb->ResetInertiaTensor();
    }
}

void Pawn::SetWaterCollisions(bool ignore) {
    World* world = The::world.get();
    if (!world) return;
    // Inactive objects are left out of the search, so the result depends on which collider set is
    // switched on at the time of the call.
    std::vector<eng::Collider*> own = gameObject()->GetComponentsInChildren<eng::Collider>(false);
    for (auto& ref : world->waterPieces) {
        TrackPiece* piece = ref.get();
        if (!piece || !piece->meshCollider) continue;
        // Pairs are set one by one, so a water piece added to the world later is not covered until
        // this runs again. Turning collisions back on includes disabled colliders too.
        for (eng::Collider* c : own)
            if (ignore ? c->isActiveAndEnabled() : true)
                eng::Physics::IgnoreCollision(c, piece->meshCollider.get(), ignore);
    }
}

void Pawn::IgnoreWaterCollisions() { SetWaterCollisions(true); }

void Pawn::DetectCeiling() {
    GameLogic* logic = The::gameLogic.get();
    if (!logic) return;
    const float h = capsuleHeight();
    const float r = capsuleRadius();
    Vector3 pos = transform()->position();
    Quaternion rot = transform()->rotation();
    // The capsule lies along the boat's length, and these are the centres of its rounded ends:
    // with height 2 and radius 0.5 they sit at -0.5 and 0.5.
    Vector3 p0 = pos + rot * Vector3(0.0f, 0.0f, -(h / 2.0f - r));
    Vector3 p1 = pos + rot * Vector3(0.0f, 0.0f, h / 2.0f - r);
    Vector3 up = transform()->up();
    eng::Physics::Ray rays[5];
    // Runs from the bow back in fifths, at 0.5, 0.3, 0.1, -0.1 and -0.3 for that capsule, leaving
    // out the sternmost point. Each ray starts inside the hull and reaches 0.1 beyond its radius.
    for (int k = 5; k >= 1; --k) rays[5 - k] = {eng::Mathf::Lerp(p0, p1, k / 5.0f), up, r + 0.1f};
    eng::RaycastHit hits[5];
    bool found[5];
    eng::Physics::RaycastEach(rays, hits, found, logic->solidLayers);
    for (int i = 0; i < 5; ++i) {
        if (!found[i]) continue;
        eng::Collider* c = hits[i].collider.get();
        eng::GameObject* obj = c ? c->gameObject() : nullptr;
        TrackPiece* piece = GetTrackPiece(obj);
        bool self = obj && (obj == gameObject() || obj->transform()->IsChildOf(transform()));
        Crash(piece && piece->isWater && !self ? CrashType::Sinking : CrashType::Generic, false);
        // The hit nearest the bow decides the crash, and those behind it are ignored.
        return;
    }
}
