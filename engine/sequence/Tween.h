#pragma once
// The tweening library: delayed calls and value tweens with easing, updated once per frame
// after the Update callbacks.
//
//   boostID = Tween::DelayedCall(gameObject(), Var::boostTime, [self] { ... }).id();
//   Tween::Value(gameObject(), 0.0f, 1.0f, 0.5f)
//       .SetEase(Ease::EaseOutQuad)
//       .SetIgnoreTimeScale()                    // real time: runs while the game is paused
//       .SetOnUpdate([group](float a) { if (group) group->alpha = a; });
//   Tween::Cancel(boostID);
//
// - Every tween may have an owner: a game object, or a component (then its object is the owner
//   and the tween also dies with the component). A tween whose owner was destroyed is dropped
//   without calling anything. Ownerless tweens end when a scene is unloaded.
// - Time counts from the moment of creation: a tween made during a frame first advances in the
//   next frame, by the scaled frame time, or the unscaled one with SetIgnoreTimeScale.
//   A delayed call runs its action once, in the first frame at which `delay` seconds have passed.
// - Ids are unique for the whole run and never reused; 0 names no tween (a refused one).
// - Cancelling never runs the completion callback.
// - Init(capacity) sets the limit of running tweens once; later calls are ignored. Until then
//   the limit is kDefaultCapacity. A tween beyond the limit is refused with one error line (one
//   line per run of refusals, not one per refused tween).
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace eng {

class Engine;
class GameObject;
class Component;

enum class Ease { Linear, EaseInQuad, EaseOutQuad, EaseInOutQuad };

// Eased fraction for a linear fraction t in [0, 1] (clamped).
float EaseValue(Ease ease, float t);

// Who a tween belongs to. Converts from a game object, a component or nullptr.
struct TweenOwner {
    TweenOwner(std::nullptr_t = nullptr) {}
    TweenOwner(GameObject* go) : object(go) {}
    TweenOwner(Component* c);
    GameObject* object = nullptr;
    Component* guard = nullptr;  // the tween also ends when this component is destroyed
};

namespace detail {
struct TweenData;
}

// A light handle to a tween for setting its options right after creation. It stores only the
// id, so it is safe to keep: on a finished, cancelled or refused tween every setter does nothing.
class TweenDescr {
public:
    TweenDescr() = default;
    explicit TweenDescr(int id) : id_(id) {}

    int id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    bool IsTweening() const;

    TweenDescr& SetIgnoreTimeScale(bool ignore = true);  // advance by real (unscaled) frame time
    TweenDescr& SetEase(Ease ease);
    TweenDescr& SetDelay(float seconds);  // extra wait before the tween starts
    // Per-frame value; the overload must match the kind of the tween (logged otherwise).
    TweenDescr& SetOnUpdate(std::function<void(float)> fn);
    TweenDescr& SetOnUpdate(std::function<void(const Vector3&)> fn);
    TweenDescr& SetOnUpdate(std::function<void(const Vector4&)> fn);
    TweenDescr& SetOnComplete(std::function<void()> fn);

private:
    detail::TweenData* data() const;
    int id_ = 0;
};

// The engine module behind Tween.
class Tweener : public EngineSystem {
public:
    static constexpr int kDefaultCapacity = 400;

    explicit Tweener(Engine& engine);
    ~Tweener() override;
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    void Init(int capacity);
    bool initialized() const { return initialized_; }
    int capacity() const { return capacity_; }
    int count() const { return live_; }

    // kind: 0 delayed call, 1 float, 3 Vector3, 4 Vector4.
    TweenDescr Add(TweenOwner owner, int kind, const Vector4& from, const Vector4& to, float time);
    detail::TweenData* Find(int id) const;

    void Cancel(int id);
    void Cancel(GameObject* owner);
    void CancelAll();
    bool IsTweening(int id) const;
    bool IsTweening(GameObject* owner) const;

    void AfterUpdate() override;
    void OnSceneUnloaded() override;

private:
    void Kill(detail::TweenData* d);
    bool OwnerAlive(const detail::TweenData* d) const;
    void Leave();

    Engine& engine_;
    std::vector<std::unique_ptr<detail::TweenData>> tweens_;
    std::unordered_map<int, detail::TweenData*> byId_;
    bool initialized_ = false;
    int capacity_ = kDefaultCapacity;
    int live_ = 0;
    int busy_ = 0;
    bool refusing_ = false;
};

// Static facade over the current engine's Tweener.
class Tween {
public:
    static void Init(int capacity);

    static TweenDescr DelayedCall(float delay, std::function<void()> action);
    static TweenDescr DelayedCall(TweenOwner owner, float delay, std::function<void()> action);

    static TweenDescr Value(TweenOwner owner, float from, float to, float time);
    static TweenDescr Value(TweenOwner owner, const Vector3& from, const Vector3& to, float time);
    static TweenDescr Value(TweenOwner owner, const Vector4& from, const Vector4& to, float time);

    // Transform tweens on `go` (which owns them); they start from the pose the object has when
    // the tween starts (after its delay).
    static TweenDescr MoveLocal(GameObject* go, const Vector3& to, float time);
    static TweenDescr Move(GameObject* go, const Vector3& to, float time);  // world position
    static TweenDescr ScaleLocal(GameObject* go, const Vector3& to, float time);
    static TweenDescr RotateLocal(GameObject* go, const Quaternion& to, float time);

    static void Cancel(int id);
    static void Cancel(GameObject* owner);
    static void CancelAll();
    static bool IsTweening(int id);
    static bool IsTweening(GameObject* owner);
    static int count();
};

}  // namespace eng
