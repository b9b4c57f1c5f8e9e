#include "game/boats/BotBoat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <map>
#include <vector>

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/GuiControl.h"
#include "game/world/LevelData.h"
#include "game/world/World.h"

using eng::Vector3;
using eng::Mathf::Clamp;
using eng::Mathf::Clamp01;
using eng::Mathf::Lerp;

namespace {

// The camera the labels turn to: the rendering camera, or the race camera's rig without one.
eng::Transform* CameraTransform() {
    if (eng::Camera* cam = eng::Camera::main()) return cam->transform();
    if (GameCamera* gc = The::gameCamera.get()) return gc->transform();
    return nullptr;
}

// Where the label stands now, without bringing its whole pose up to date: the boat has moved
// since the label was placed, and its place is the one thing read before it is placed again.
// The sums are those of the world matrix's last column (its translation column is the local
// position plus zero), so the point has the same bits. A pose that is not finite takes the
// transform's own way.
Vector3 LabelPosition(const eng::Transform& t) {
    const Vector3& p = t.localPosition();
    const eng::Quaternion& q = t.localRotation();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(q.x) ||
        !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return t.position();
    const Vector3 l = p + Vector3(0.0f);
    const eng::Transform* parent = t.parent();
    if (!parent) return l;
    const eng::Matrix4x4& m = parent->localToWorldMatrix();
    return Vector3(m[0] * l.x + m[1] * l.y + m[2] * l.z + m[3] * 1.0f);
}

}  // namespace

const std::string& BotBoat::PlaceText(int place) {
    // Every label is set every frame: the plural rule is worked out once per place.
    static std::map<int, std::string> texts;
    auto it = texts.find(place);
    if (it == texts.end())
        it = texts
                 .emplace(place, Nubo::Math::Math::ExpandPluralization("{0}[0;11-13=th,*1=st,*2=nd,*3=rd;th]",
                                                                       std::to_string(place)))
                 .first;
    return it->second;
}

// ---------------------------------------------------------------- set-up

void BotBoat::Start() {
    Pawn::Start();
    GenerateSkin();
    // Shared by every boat that starts moving from now on, the player included.
    Pawn::baseNormalSpeed = eng::Random::Range(4.0f, 8.0f);
    if (Var::startingLevel <= 39) difficultyLevel = Var::startingLevel;
    else if (difficultyLevel == 0) difficultyLevel = eng::Random::Range(30, 50);
    SetupSpeed();
    if (State() == GameState::Gameplay) StartMoving();
    SetFlipChance();
}

void BotBoat::SetupSpeed() {
    float bonus = std::min(0.3f * static_cast<float>(difficultyLevel), 20.0f);
    if (isLeader) {
        The::leaderBot = this;
        baseFastSpeed = leaderSpeed + bonus;
    } else {
        baseFastSpeed = eng::Random::Range(regularSpeedMin, regularSpeedMax) + bonus;
    }
}

void BotBoat::GenerateSkin() {
    World* world = The::world.get();
    LevelData* level = world ? world->currentlevel.get() : nullptr;
    if (!level) return;
    if (isLeader) {
        if (ShipSkin* boss = level->bossRacer.get()) {
            SetSkin(boss);
            return;
        }
        eng::Log::Error("Level '" + level->name + "' has no boss racer skin; the leader takes a regular one");
    }
    const int n = static_cast<int>(level->regularRacers.size());
    // rules: 2 = all of them, 1 = a recent pick may repeat, 0 = a sailing boat is allowed early
    // too. The player's own skin is never given out.
    auto isFree = [&](int a, int rules) {
        ShipSkin* s = level->regularRacers[static_cast<size_t>(a)].get();
        if (!s || s->name() == Var::selectedShipName) return false;
        if (rules >= 2 && std::find(usedSkins.begin(), usedSkins.end(), a) != usedSkins.end()) return false;
        bool early = std::find(usedSkins.begin(), usedSkins.end(), -1) != usedSkins.end();
        return !(rules >= 1 && early && s->name().find("SailingBoat") != std::string::npos);
    };
    // The draw only ends when some skin qualifies: with too few skins in the level the rules are
    // eased one by one rather than drawing forever.
    int rules = 2;
    auto anyFree = [&](int r) {
        for (int a = 0; a < n; ++a)
            if (isFree(a, r)) return true;
        return false;
    };
    while (rules >= 0 && !anyFree(rules)) --rules;
    if (rules < 0) {
        eng::Log::Error("Level '" + level->name + "' has no regular racer skin for bots besides the player's");
        if (ShipSkin* boss = level->bossRacer.get(); boss && boss->name() != Var::selectedShipName) SetSkin(boss);
        return;
    }
    if (rules < 2)
        eng::Log::Info("Level '" + level->name + "' has too few regular racer skins; a bot skin rule is eased");
    int a = 0;
    do a = eng::Random::Range(0, n);
    while (!isFree(a, rules));
    SetSkin(level->regularRacers[static_cast<size_t>(a)].get());
    usedSkins.push_back(a);
    while (usedSkins.size() > 4) usedSkins.pop_front();
}

void BotBoat::SetFlipChance() { flipChance = 0.2f; }

// ---------------------------------------------------------------- race operations

void BotBoat::StartMoving() {
    Pawn::StartMoving();
    if (eng::Random::value() > 0.5f) perfectBoost = 50.0f;
    direction = 0.0f;
    float first = eng::Random::Range(1.0f, 2.0f);
    float interval = eng::Random::Range(5.0f, 7.0f);
    if (wander_) eng::StopRoutine(wander_);
    wander_ = eng::StartRoutine(this, Wander(first, interval));
    accelerating = true;
    eng::Tween::DelayedCall(this, 3.0f, [] { started = true; });
}

eng::Routine BotBoat::Wander(float first, float interval) {
    co_await eng::wait_seconds(first);
    for (;;) {
        ChangeDir();
        co_await eng::wait_seconds(interval);
    }
}

void BotBoat::HeadingTween(float to) {
    eng::Tween::Value(this, direction, to, 0.5f).SetOnUpdate([this](float v) { direction = v; });
}

void BotBoat::ChangeDir() {
    if (State() == GameState::Gameplay && !inAir) {
        if (eng::Random::value() <= 0.5f) {
            if (std::fabs(direction) < 0.5f) HeadingTween(eng::Random::Range(-15.0f, 15.0f));
            // and back toward the middle of the track
            if (transform()->position().x <= 0.0f) HeadingTween(eng::Random::Range(0.0f, 20.0f));
            else HeadingTween(eng::Random::Range(-20.0f, 0.0f));
        } else {
            HeadingTween(0.0f);
        }
    }
    canChangeDir = false;
    eng::Tween::DelayedCall(this, 0.5f, [this] { CanChange(); });
}

void BotBoat::CanChange() { canChangeDir = true; }

void BotBoat::Jump() {
    Pawn::Jump();
    HeadingTween(0.0f);
    jumpPitch = eng::Random::Range(-15.0f, 15.0f);
    float roll = eng::Random::value();
    eng::Rigidbody* rb = body.get();
    float v = rb ? eng::Magnitude(rb->velocity()) : 0.0f;
    if (roll < flipChance && v > 20.0f && canFlip && !rampJump && !cheapMode) {
        flipping = true;
        flipStart = eng::Time::time();
    }
}

void BotBoat::Landing() {
    Pawn::Landing();
    ChangeDir();
    DetectCeiling();
}

void BotBoat::OnCollisionEnter(const eng::Collision& collision) {
    Pawn::OnCollisionEnter(collision);
    if (flipping) {
        completingFlip = false;
        if (eng::Rigidbody* rb = body.get()) rb->SetAngularVelocity(eng::vec3::zero);
        flipping = false;
    }
}

void BotBoat::Crash(CrashType targetType, bool modifyCrashType) {
    if (cheapMode || !canCrash) return;
    Pawn::Crash(targetType, modifyCrashType);
    ShowLabel(false);
}

void BotBoat::SetPosition(int newPos) {
    Pawn::SetPosition(newPos);
    if (eng::WorldText* label = positionText.get()) label->SetText(PlaceText(newPos));
}

void BotBoat::ToggleRewardObject(bool toggle) {
    Pawn::ToggleRewardObject(toggle);
    ShowLabel(!toggle);
}

void BotBoat::ShowLabel(bool show) {
    if (eng::WorldText* label = positionText.get())
        if (label->gameObject()->activeSelf() != show) label->gameObject()->SetActive(show);
}

void BotBoat::CrossFinishline() {
    Pawn::CrossFinishline();
    normalSpeed = 0.0f;
    HeadingTween(0.0f);
}

// ---------------------------------------------------------------- per step and frame

void BotBoat::FixedUpdate() {
    Pawn::FixedUpdate();
    eng::Rigidbody* rb = body.get();
    if (!rb) return;
    const float dt = eng::Time::fixedDeltaTime();

    Xdamp = inAir ? 5.0f : 0.0f;
    Vector3 v = rb->velocity();
    rb->SetVelocity(v - Vector3(v.x, 0.0f, 0.0f) * Xdamp * dt);

    Vector3 pos = transform()->position();
    if (!crashed) {
        if (!inAir) {
            if (canChangeDir && std::fabs(pos.x) > Var::trackWidth * 0.25f) ChangeDir();
            if (transform()->up().y < -0.2f) Crash(CrashType::Sinking);
        } else if (!cheapMode) {
            for (const eng::RaycastHit& hit : eng::Physics::RaycastAll(pos, eng::vec3::down, 1.5f)) {
                eng::Collider* c = hit.collider.get();
                eng::GameObject* o = c ? c->gameObject() : nullptr;
                if (!o || o == gameObject() || o->transform()->IsChildOf(transform())) continue;
                Landing();
                break;
            }
        }
    }
    if (!crashed) {  // a landing may have crashed it against a ceiling
        v = rb->velocity();
        if (State() != GameState::Gameplay || inAir) {
            if (v.y > maxJumpSpeed) rb->SetVelocity({v.x, maxJumpSpeed, v.z});
            if (flipping && !cheapMode) {
                rb->AddTorque(Vector3(-250.0f * dt, 0.0f, 0.0f), eng::ForceMode::Force);
                float fz = transform()->forward().z;
                if (!completingFlip) {
                    if (fz < -0.75f) completingFlip = true;
                } else if (fz > 0.8f) {
                    completingFlip = false;
                    rb->SetAngularVelocity(eng::vec3::zero);
                    flipping = false;
                }
            }
        } else if (started) {
            // a slow or stuck bot gets a strong push
            perfectBoost = eng::Magnitude(v) < 8.5f ? 600.0f : 0.0f;
        }
        yaw = Lerp(yaw, Clamp(v.x, -45.0f, 45.0f), 15.0f * dt);
        if (ShipSkin* skin = currentSkin.get()) skin->transform()->SetLocalRotation(eng::Euler(0.0f, yaw, 0.0f));
    }

    if (pos.z < CameraZ() - 10.0f) EnableCheapMode();
    else DisableCheapMode();
}

void BotBoat::RotationBehaviour() {
    if (flipping) return;
    eng::Rigidbody* rb = body.get();
    if (!rb) return;
    const float dt = eng::Time::fixedDeltaTime();
    Vector3 v = rb->velocity();
    if (eng::Magnitude(v) <= 3.0f || v.z <= 0.0f) {
        rb->SetRotation(eng::Mathf::Lerp(rb->rotation(), eng::IdentityQuat(), 15.0f * dt));
        return;
    }
    // pitch with the flight path
    Vector3 along = eng::Normalized(Vector3(0.0f, v.y, v.z));
    rb->SetRotation(eng::Mathf::Lerp(rb->rotation(), eng::LookRotation(along, eng::vec3::up), 15.0f * dt));
    if (inAir) rb->SetAngularVelocity(eng::vec3::zero);
}

void BotBoat::Update() {
    eng::WorldText* label = positionText.get();
    if (!cheapMode && label && !finishedTrack)
        if (eng::Transform* cam = CameraTransform()) {
            float d = eng::Distance(LabelPosition(*label->transform()), cam->position());
            float alpha = Clamp01(4.0f - d / 20.0f);  // clear up to 60 units, gone from 80
            label->SetAlpha(alpha);
            if (eng::WorldText* o = positionTextOutline.get()) {
                o->SetText(label->text());
                o->SetAlpha(alpha);
            }
            if (eng::WorldText* o = positionTextOutline2.get()) o->SetText(label->text());
        }
    if (finishedTrack) return;

    float z = transform()->position().z;
    if (World* world = The::world.get(); world && z > world->finishPosition) CrossFinishline();
    if (finishedTrack || State() != GameState::Gameplay) return;
    PlayerControl* player = The::player.get();
    if (player && z < player->transform()->position().z - 250.0f) {
        // Out of the race; the spawn count stays, so no new racer takes its place.
        if (GameLogic* logic = The::gameLogic.get()) {
            auto& p = logic->pawns;
            p.erase(std::remove_if(p.begin(), p.end(), [&](const eng::Ref<Pawn>& r) { return r.get() == this || !r; }),
                    p.end());
        }
        eng::Destroy(gameObject());
    }
}

void BotBoat::LateUpdate() {
    Pawn::LateUpdate();
    PlaceLabel();
}

// The label keeps one size on screen and sits just above the hull whatever the boat does in
// the air. It is only drawn while the race is on screen: not behind the camera, not off the
// picture, not under the top bar, not while a menu covers the race.
void BotBoat::PlaceLabel() {
    eng::WorldText* label = positionText.get();
    if (!label) return;
    eng::Transform* t = label->transform();
    eng::Camera* cam = eng::Camera::main();
    eng::Transform* camTransform = cam ? cam->transform() : CameraTransform();
    if (cam) label->FaceCamera(*cam);
    else if (camTransform) t->SetRotation(camTransform->rotation());
    if (!cam) {
        label->SetVisible(false);
        return;
    }
    float halfHeight = 0.0f;
    const float distance = eng::Distance(transform()->position(), cam->transform()->position());
    const Vector3 centre = LabelCentre(*cam, distance, halfHeight);
    t->SetLocalScale(Vector3(2.0f * halfHeight / std::max(label->lineHeight(), 0.01f)));
    t->SetPosition(centre);
    bool shown = false;
    if (State() == GameState::Gameplay && !cheapMode && !finishedTrack) {
        // Nothing moves the camera while the label is tested: its matrices are taken once.
        const eng::Camera::Projector view(*cam);
        Vector3 viewport(0.0f);  // the centre's, projected once for both tests
        shown = LabelOnScreen(*cam, view, centre, halfHeight, viewport) &&
                !LabelCovered(*cam, view, view.ViewportToScreenPoint(viewport), distance);
    }
    label->SetVisible(shown);
}

// Where the label's middle goes: just over the hull, at one height on screen. The text is
// drawn flat, so it takes the bend of the world at its boat.
Vector3 BotBoat::LabelCentre(const eng::Camera& cam, float distance, float& halfHeight) const {
    const Vector3 boat = transform()->position();
    const float d = std::max(distance, 1.0f);
    // Every label asks with the same field of view: its tangent is kept for the last angle.
    static float lastHalfAngle = 0.0f, lastTan = 0.0f;
    const float halfAngle = cam.fieldOfView * 0.5f * eng::Mathf::Deg2Rad;
    if (std::memcmp(&halfAngle, &lastHalfAngle, sizeof halfAngle) != 0 || lastTan == 0.0f) {
        lastHalfAngle = halfAngle;
        lastTan = std::tan(halfAngle);
    }
    const float viewHeight = 2.0f * d * lastTan;
    halfHeight = 0.5f * kLabelScreenHeight * viewHeight;
    return cam.BentWorldPoint(boat) + Vector3(0.0f, 0.5f + halfHeight, 0.0f);
}

// Where two labels would run into each other ("2nd3rd"), the bot nearer the camera keeps its own.
bool BotBoat::LabelCovered(const eng::Camera& cam, const eng::Camera::Projector& view, const Vector3& centreOnScreen,
                           float myDistance) const {
    GameLogic* logic = The::gameLogic.get();
    if (!logic) return false;
    const Vector3& mine = centreOnScreen;
    const float lineHeight = kLabelScreenHeight * static_cast<float>(view.pixelHeight());
    for (const eng::Ref<Pawn>& ref : logic->pawns) {
        Pawn* pawn = ref.get();
        // Exactly a bot or exactly the player in nearly every case: the type tests are cheaper
        // than the cast.
        BotBoat* other = nullptr;
        if (pawn && typeid(*pawn) == typeid(BotBoat)) other = static_cast<BotBoat*>(pawn);
        else if (pawn && typeid(*pawn) != typeid(PlayerControl)) other = dynamic_cast<BotBoat*>(pawn);
        if (!other || other == this || other->cheapMode || other->finishedTrack) continue;
        eng::WorldText* label = other->positionText.get();
        if (!label || !label->gameObject()->activeInHierarchy()) continue;
        const float theirDistance = eng::Distance(other->transform()->position(), cam.transform()->position());
        if (theirDistance >= myDistance) continue;
        float otherHalf = 0.0f;
        const Vector3 theirs = view.WorldToScreenPoint(other->LabelCentre(cam, theirDistance, otherHalf));
        if (theirs.z <= cam.nearClipPlane) continue;
        if (std::fabs(theirs.x - mine.x) < 2.4f * lineHeight && std::fabs(theirs.y - mine.y) < 1.1f * lineHeight)
            return true;
    }
    return false;
}

bool BotBoat::LabelOnScreen(const eng::Camera& cam, const eng::Camera::Projector& view, const Vector3& centre,
                            float halfHeight, Vector3& viewport) const {
    const Vector3 vp = view.WorldToViewportPoint(centre);
    viewport = vp;
    // a label cut by the picture's edge reads as a stray letter
    constexpr float kEdge = 0.06f;
    if (vp.z <= cam.nearClipPlane || vp.x < kEdge || vp.x > 1.0f - kEdge || vp.y < 0.0f || vp.y > 1.0f) return false;
    if (GuiControl* gui = The::gameUI.get())
        if (eng::GameObject* bar = gui->topPanel.get(); bar && bar->activeInHierarchy())
            if (auto* rt = bar->GetComponent<eng::RectTransform>()) {
                // The bar's lower-left corner as GetWorldCorners gives it (screen pixels).
                const eng::Rect r = rt->rect();
                const Vector3 barBottom = rt->transform()->TransformPoint(Vector3(r.xMin(), r.yMin(), 0.0f));
                const Vector3 top = view.WorldToScreenPoint(centre + cam.transform()->up() * halfHeight);
                if (top.y >= barBottom.y) return false;
            }
    return true;
}

bool BotBoat::labelShown() const {
    eng::WorldText* label = positionText.get();
    return label && label->gameObject()->activeInHierarchy() && label->visible();
}
