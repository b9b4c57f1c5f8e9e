#pragma once
#include <memory>
#include <string>

namespace eng {

class Object;

// Shared liveness flag of one engine object. Weak references hold it so they can tell,
// without touching freed memory, that their target was destroyed.
struct ObjectLife {
    bool alive = true;
};

// Base of game objects and components.
class Object {
public:
    Object() : life_(std::make_shared<ObjectLife>()) {}
    // A copy is a new object with a life of its own.
    Object(const Object&) : life_(std::make_shared<ObjectLife>()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { life_->alive = false; }

    bool alive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }

private:
    friend class Engine;
    void MarkDead() { life_->alive = false; }
    std::shared_ptr<ObjectLife> life_;
};

struct CloneContext;
// The clone in progress, if any (main thread only); see CloneContext. References are copied and
// dropped all the time, so their constructors test it inline.
inline CloneContext* currentCloneContext = nullptr;

// Untyped part of a weak reference. While a hierarchy is being cloned, every reference
// that is copied registers itself so that the clone can point it at the copied target.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Object* o) { assign(o); }
    RefBase(const RefBase& o) : obj_(o.obj_), life_(o.life_) {
        if (currentCloneContext) Copied();
    }
    RefBase(RefBase&& o) noexcept : obj_(o.obj_), life_(std::move(o.life_)) {
        o.obj_ = nullptr;
        if (currentCloneContext) Copied();
    }
    RefBase& operator=(const RefBase& o) {
        obj_ = o.obj_;
        life_ = o.life_;
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        obj_ = o.obj_;
        life_ = std::move(o.life_);
        o.obj_ = nullptr;
        return *this;
    }
    ~RefBase() {
        if (currentCloneContext) Dropped();
    }

    // A null obj_ reads as null without a test of its own.
    Object* object() const { return (life_ && life_->alive) ? obj_ : nullptr; }
    // Points the reference at another object (used when remapping clones).
    void assign(Object* o) {
        obj_ = o;
        life_ = o ? o->life() : nullptr;
    }
    // The target pointer even when it was destroyed: only for identity during cloning.
    Object* rawTarget() const { return obj_; }

protected:
    void Copied();   // registers with the clone in progress
    void Dropped();  // and leaves it
    Object* obj_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

// Weak reference to a scene object or component: reads as null once the target is destroyed.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(static_cast<Object*>(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : RefBase(static_cast<Object*>(static_cast<T*>(o.get()))) {}
    Ref& operator=(T* p) {
        assign(static_cast<Object*>(p));
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        assign(nullptr);
        return *this;
    }

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

}  // namespace eng
