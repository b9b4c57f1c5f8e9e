/*
 * Runs delayed calls and value tweens from one list that a Tweener steps in AfterUpdate, with a
 * static facade that finds the current engine's Tweener and falls back to empty results when there
 * is none. The facade creates a record through Add and then attaches callbacks by looking the id
 * up again, as the returned descriptor does. Ending a tween only marks its record dead; Leave
 * frees the records once no list operation is in progress. Callbacks may therefore start or cancel
 * tweens while the list is being stepped.
 */
#include "engine/sequence/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace eng {

namespace detail {
struct TweenData {
    int id = 0;
    int kind = 0;  // 0 delayed call, 1 float, 3 Vector3, 4 Vector4
    // Kept apart from the reference, since a null reference alone can't tell "never had an owner"
    // from "owner destroyed". hasGuard serves the same purpose.
    bool hasOwner = false;
    Ref<GameObject> owner;
    bool hasGuard = false;
    Ref<Component> guard;
    float delay = 0.0f;
    float duration = 0.0f;
    double passed = 0.0;
    bool ignoreTimeScale = false;
    Ease ease = Ease::Linear;
    // Smaller kinds use the leading components: a float sits in x, a Vector3 in xyz with w at 0.
    Vector4 from{0.0f}, to{0.0f};
    long createdFrame = 0;
    bool started = false;
    // A dead record stays in the list and the id map until Leave removes it, so lookups and loops
    // have to test this flag.
    bool dead = false;
    std::function<void(TweenData&)> begin;      // transform tweens read their start pose here
    std::function<void(const Vector4&)> apply;  // transform tweens write the pose here
    std::function<void(float)> onFloat;
    std::function<void(const Vector3&)> onVector3;
    std::function<void(const Vector4&)> onVector4;
    std::function<void()> onComplete;
};
}  // namespace detail

namespace {
// Absorbs rounding in the summed frame times: with a duration of 0.5, a total of 0.499995 already
// counts as finished instead of costing another frame.
constexpr double kTimeEpsilon = 1e-5;  // see the same constant of the timed sequences
int g_nextTweenId = 1;

// Negative, NaN and infinite times all become 0; NaN fails the first comparison.
float sanitizeSeconds(float s) { return s > 0.0f && std::isfinite(s) ? s : 0.0f; }

Tweener* tweener() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<Tweener>() : nullptr;
}
}  // namespace

float EaseValue(Ease ease, float t) {
    // Written as a negated test so that NaN also becomes 0.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::EaseInQuad: return t * t;
        case Ease::EaseOutQuad: return t * (2.0f - t);
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125, and t = 0.75 gives u = 0.5 and so
        // 0.875.
        case Ease::EaseInOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * 0.5f;
        }
    }
    return t;
}

TweenOwner::TweenOwner(Component* c) : object(c ? c->gameObject() : nullptr), guard(c) {}

// ---------------------------------------------------------------- descriptor

detail::TweenData* TweenDescr::data() const {
    // Looked up on each call, never cached, because the record may have been freed since the last
    // one. Null for a refused, finished or cancelled tween.
    Tweener* t = tweener();
    return t ? t->Find(id_) : nullptr;
}

bool TweenDescr::IsTweening() const { return data() != nullptr; }

TweenDescr& TweenDescr::SetIgnoreTimeScale(bool ignore) {
    if (auto* d = data()) d->ignoreTimeScale = ignore;
    return *this;
}

TweenDescr& TweenDescr::SetEase(Ease ease) {
    if (auto* d = data()) d->ease = ease;
    return *this;
}

TweenDescr& TweenDescr::SetDelay(float seconds) {
    // Replaces whatever delay is left rather than adding to it, and has no effect once the tween
    // has started. On a delayed call it comes on top of the call's own time: DelayedCall with 1 s
    // and SetDelay(0.5) fires after 1.5 s.
    if (auto* d = data(); d && !d->started) d->delay = sanitizeSeconds(seconds);
    return *this;
}

namespace {
// Expects a non-null record. Delayed calls have kind 0 and so refuse all update callbacks;
// RotateLocal has kind 1 and takes the float one, which receives the eased fraction.
bool checkKind(detail::TweenData* d, int kind) {
    if (d->kind == kind) return true;
    Log::Error("Tween " + std::to_string(d->id) + ": update callback does not match the tween's value type; ignored");
    return false;
}
}  // namespace

TweenDescr& TweenDescr::SetOnUpdate(std::function<void(float)> fn) {
    if (auto* d = data(); d && checkKind(d, 1)) d->onFloat = std::move(fn);
    return *this;
}

TweenDescr& TweenDescr::SetOnUpdate(std::function<void(const Vector3&)> fn) {
    if (auto* d = data(); d && checkKind(d, 3)) d->onVector3 = std::move(fn);
    return *this;
}

TweenDescr& TweenDescr::SetOnUpdate(std::function<void(const Vector4&)> fn) {
    if (auto* d = data(); d && checkKind(d, 4)) d->onVector4 = std::move(fn);
    return *this;
}

TweenDescr& TweenDescr::SetOnComplete(std::function<void()> fn) {
    if (auto* d = data()) d->onComplete = std::move(fn);
    return *this;
}

// ---------------------------------------------------------------- Tweener

Tweener::Tweener(Engine& engine) : engine_(engine) {}

Tweener::~Tweener() {
    auto tweens = std::move(tweens_);  // callbacks' captures are freed here, after the list is gone
    tweens_.clear();
    byId_.clear();
}

void Tweener::Init(int capacity) {
    // Only a successful call sets the flag, so a rejected capacity still leaves room for a valid
    // call later.
    if (initialized_) return;
    if (capacity <= 0) {
        Log::Error("Tween::Init: the capacity must be positive, got " + std::to_string(capacity) + "; keeping " +
                   std::to_string(capacity_));
        return;
    }
    initialized_ = true;
    capacity_ = capacity;
}

TweenDescr Tweener::Add(TweenOwner owner, int kind, const Vector4& from, const Vector4& to, float time) {
    if (live_ >= capacity_) {
        if (!refusing_)
            Log::Error("Tween refused: " + std::to_string(capacity_) + " tweens are already running (the capacity)");
        refusing_ = true;
        return {};
    }
    refusing_ = false;
    auto d = std::make_unique<detail::TweenData>();
    // The counter is global, not a member, so a new Tweener does not hand out ids that an earlier
    // one used.
    d->id = g_nextTweenId++;
    d->kind = kind;
    d->hasOwner = owner.object != nullptr;
    d->owner = owner.object;
    d->hasGuard = owner.guard != nullptr;
    d->guard = owner.guard;
    d->duration = sanitizeSeconds(time);
    d->from = from;
    d->to = to;
    d->createdFrame = engine_.clock().frameCount;
    int id = d->id;
    // The raw pointer stays valid when the vector grows, because the vector holds unique_ptrs and
    // the record itself does not move.
    byId_[id] = d.get();
    tweens_.push_back(std::move(d));
    ++live_;
    return TweenDescr(id);
}

detail::TweenData* Tweener::Find(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() || it->second->dead ? nullptr : it->second;
}

// Marks the record without freeing it, and gives its place in the capacity back at once. The early
// return keeps live_ from being decremented twice for one tween.
void Tweener::Kill(detail::TweenData* d) {
    if (d->dead) return;
    d->dead = true;
    --live_;
}

bool Tweener::OwnerAlive(const detail::TweenData* d) const {
    if (d->hasOwner && !d->owner) return false;
    if (d->hasGuard && !d->guard) return false;
    return true;
}

// Closes a section opened with ++busy_. A nested call, such as Cancel from a callback inside
// AfterUpdate, returns early, so the outer loop's indexes and record pointers stay valid. The
// outermost call compacts the list in its original order: 1 live, 2 dead, 3 live becomes 1, 3, 2,
// and 2 is dropped. Ids are erased first, while the pointers still lead to the records.
void Tweener::Leave() {
    if (--busy_ > 0) return;
    auto firstDead = std::stable_partition(tweens_.begin(), tweens_.end(), [](auto& d) { return !d->dead; });
    if (firstDead == tweens_.end()) return;
    for (auto it = firstDead; it != tweens_.end(); ++it) byId_.erase((*it)->id);
    // Moving the dead ones out first: freeing a callback may run code that adds a tween.
    std::vector<std::unique_ptr<detail::TweenData>> dead(std::make_move_iterator(firstDead),
                                                         std::make_move_iterator(tweens_.end()));
    tweens_.erase(firstDead, tweens_.end());
}

void Tweener::Cancel(int id) {
    ++busy_;
    if (auto* d = Find(id)) Kill(d);
    Leave();
}

// Also matches tweens started on a component of this object, since TweenOwner stores the
// component's object as owner.
void Tweener::Cancel(GameObject* owner) {
    if (!owner) return;
    ++busy_;
    for (auto& d : tweens_)
        if (!d->dead && d->hasOwner && d->owner.get() == owner) Kill(d.get());
    Leave();
}

void Tweener::CancelAll() {
    ++busy_;
    for (auto& d : tweens_) Kill(d.get());
    Leave();
}

bool Tweener::IsTweening(int id) const {
    const detail::TweenData* d = Find(id);
    // A destroyed owner already counts as ended here, even before the next AfterUpdate drops the
    // tween.
    return d && OwnerAlive(d);
}

bool Tweener::IsTweening(GameObject* owner) const {
    if (!owner) return false;
    for (auto& d : tweens_)
        if (!d->dead && d->hasOwner && d->owner.get() == owner && OwnerAlive(d.get())) return true;
    return false;
}

// Steps each tween through delay, start, value and completion. The loop goes by index because a
// callback may add a tween and reallocate the vector.
void Tweener::AfterUpdate() {
    if (tweens_.empty()) return;
    ++busy_;
    const Engine::Clock& clock = engine_.clock();
    size_t n = tweens_.size();  // tweens made by callbacks start next frame
    for (size_t i = 0; i < n; ++i) {
        detail::TweenData* d = tweens_[i].get();
        if (d->dead || d->createdFrame >= clock.frameCount) continue;
        if (!OwnerAlive(d)) {
            Kill(d);
            continue;
        }
        double step = d->ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
        if (d->delay > 0.0f) {
            // With a delay of 0.05 and steps of 0.02, 0.03 and then 0.01 remain; the third step
            // overshoots by 0.01, which goes to the tween itself. The max below covers a remainder
            // between 0 and the epsilon, which would otherwise give a negative step.
            double left = static_cast<double>(d->delay) - step;
            if (left > kTimeEpsilon) {
                d->delay = static_cast<float>(left);
                continue;
            }
            d->delay = 0.0f;
            step = std::max(0.0, -left);  // the rest of the frame counts toward the tween
        }
        if (!d->started) {
            d->started = true;
            // Runs after the delay, so a transform tween starts from wherever the object has moved
            // to by then.
            if (d->begin) d->begin(*d);
            if (d->dead || !OwnerAlive(d)) continue;
        }
        d->passed += step;
        bool finished = d->passed + kTimeEpsilon >= d->duration;
        if (d->kind != 0) {
            // A duration of 0 is always finished at this point, so the division never sees a zero
            // divisor.
            float ratio = finished ? 1.0f : static_cast<float>(d->passed / d->duration);
            float e = EaseValue(d->ease, ratio);
            Vector4 v = d->from + (d->to - d->from) * e;
            if (finished) v = d->to;  // land exactly on the end value
            // The pose is written before the update callback, which therefore sees the object
            // already moved.
            if (d->apply) d->apply(v);
            switch (d->kind) {
                case 1:
                    if (d->onFloat) d->onFloat(v.x);
                    break;
                case 3:
                    if (d->onVector3) d->onVector3(Vector3(v));
                    break;
                case 4:
                    if (d->onVector4) d->onVector4(v);
                    break;
                default: break;
            }
            if (d->dead) continue;  // cancelled by its own update
        }
        if (finished) {
            // Killed before the callback runs, so the callback can start a new tween even at full
            // capacity and finds its own id no longer tweening. The owner is tested again because
            // an update callback may have destroyed it.
            Kill(d);
            std::function<void()> done = std::move(d->onComplete);
            if (done && OwnerAlive(d)) done();
        }
    }
    Leave();
}

// Tweens whose owner outlived the unload keep running; the ones ended here call nothing.
void Tweener::OnSceneUnloaded() {
    ++busy_;
    for (auto& d : tweens_)
        if (!d->dead && (!d->hasOwner || !OwnerAlive(d.get()))) Kill(d.get());
    Leave();
}

// ---------------------------------------------------------------- facade

void Tween::Init(int capacity) {
    if (Tweener* t = tweener()) t->Init(capacity);
}

TweenDescr Tween::DelayedCall(float delay, std::function<void()> action) {
    return DelayedCall(TweenOwner(), delay, std::move(action));
}

// The delay is stored as the duration of a kind 0 tween and the action as its completion callback,
// so SetOnComplete on the result replaces the action. If the tween is refused, Find returns null
// and the action is dropped.
TweenDescr Tween::DelayedCall(TweenOwner owner, float delay, std::function<void()> action) {
    Tweener* t = tweener();
    if (!t) return {};
    TweenDescr descr = t->Add(owner, 0, Vector4(0.0f), Vector4(0.0f), delay);
    if (auto* d = t->Find(descr.id())) d->onComplete = std::move(action);
    return descr;
}

TweenDescr Tween::Value(TweenOwner owner, float from, float to, float time) {
    Tweener* t = tweener();
    return t ? t->Add(owner, 1, Vector4(from, 0.0f, 0.0f, 0.0f), Vector4(to, 0.0f, 0.0f, 0.0f), time) : TweenDescr();
}

TweenDescr Tween::Value(TweenOwner owner, const Vector3& from, const Vector3& to, float time) {
    Tweener* t = tweener();
    return t ? t->Add(owner, 3, Vector4(from, 0.0f), Vector4(to, 0.0f), time) : TweenDescr();
}

TweenDescr Tween::Value(TweenOwner owner, const Vector4& from, const Vector4& to, float time) {
    Tweener* t = tweener();
    return t ? t->Add(owner, 4, from, to, time) : TweenDescr();
}

namespace {
// A tween on `go` whose start value is read from the object when it starts.
template <class Read, class Write>
TweenDescr transformTween(GameObject* go, int kind, const Vector4& to, float time, Read read, Write write) {
    Tweener* t = tweener();
    if (!t || !go) return {};
    // The zero start value is a placeholder that begin overwrites before the first value is
    // computed.
    TweenDescr descr = t->Add(go, kind, Vector4(0.0f), to, time);
    if (auto* d = t->Find(descr.id())) {
        Ref<GameObject> target(go);
        d->begin = [target, read](detail::TweenData& data) {
            if (GameObject* g = target.get()) data.from = read(g->transform());
        };
        d->apply = [target, write](const Vector4& v) {
            if (GameObject* g = target.get()) write(g->transform(), v);
        };
    }
    return descr;
}
}  // namespace

TweenDescr Tween::MoveLocal(GameObject* go, const Vector3& to, float time) {
    return transformTween(
        go, 3, Vector4(to, 0.0f), time, [](Transform* tr) { return Vector4(tr->localPosition(), 0.0f); },
        [](Transform* tr, const Vector4& v) { tr->SetLocalPosition(Vector3(v)); });
}

TweenDescr Tween::Move(GameObject* go, const Vector3& to, float time) {
    return transformTween(
        go, 3, Vector4(to, 0.0f), time, [](Transform* tr) { return Vector4(tr->position(), 0.0f); },
        [](Transform* tr, const Vector4& v) { tr->SetPosition(Vector3(v)); });
}

TweenDescr Tween::ScaleLocal(GameObject* go, const Vector3& to, float time) {
    return transformTween(
        go, 3, Vector4(to, 0.0f), time, [](Transform* tr) { return Vector4(tr->localScale(), 0.0f); },
        [](Transform* tr, const Vector4& v) { tr->SetLocalScale(Vector3(v)); });
}

TweenDescr Tween::RotateLocal(GameObject* go, const Quaternion& to, float time) {
    // A float 0..1 drives a spherical interpolation from the start rotation, kept in the closure.
    auto start = std::make_shared<Quaternion>(IdentityQuat());
    // Copied because the closures outlive this call, and with it the reference `to`. The start
    // rotation is shared through a pointer since one closure writes it and the other reads it.
    Quaternion goal = to;
    return transformTween(
        go, 1, Vector4(1.0f, 0.0f, 0.0f, 0.0f), time,
        [start](Transform* tr) {
            *start = tr->localRotation();
            // Becomes the start value, so x runs from 0 to 1 and easing acts on the slerp
            // fraction.
            return Vector4(0.0f);
        },
        [start, goal](Transform* tr, const Vector4& v) { tr->SetLocalRotation(glm::slerp(*start, goal, v.x)); });
}

void Tween::Cancel(int id) {
    if (Tweener* t = tweener()) t->Cancel(id);
}
void Tween::Cancel(GameObject* owner) {
    if (Tweener* t = tweener()) t->Cancel(owner);
}
void Tween::CancelAll() {
    if (Tweener* t = tweener()) t->CancelAll();
}
bool Tween::IsTweening(int id) {
    Tweener* t = tweener();
    return t && t->IsTweening(id);
}
bool Tween::IsTweening(GameObject* owner) {
    Tweener* t = tweener();
    return t && t->IsTweening(owner);
}
// Counts tweens not yet marked dead, including those still waiting out a delay.
int Tween::count() {
    Tweener* t = tweener();
    return t ? t->count() : 0;
}

}  // namespace eng
