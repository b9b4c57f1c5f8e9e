#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Transform;
class Engine;
struct Collision;
class Collider;

// Every component class puts ENG_COMPONENT(ClassName) in its body: it gives the engine a way
// to copy the most derived type when a hierarchy is cloned.
// It also tells the engine which per-frame callbacks the class (or a base) overrides, so the
// frame loop visits only the components that have something to do.
#define ENG_COMPONENT(ClassName)                                                                                     \
public:                                                                                                              \
    std::unique_ptr<::eng::Component> CloneComponent() const override { return std::make_unique<ClassName>(*this); } \
    const char* TypeName() const override { return #ClassName; }                                                     \
    unsigned FrameCallbacks(const std::type_info*& owner) const override {                                           \
        owner = &typeid(ClassName);                                                                                  \
        return ::eng::FrameCallbackBits(&ClassName::FixedUpdate, &ClassName::Update, &ClassName::LateUpdate);        \
    }                                                                                                                \
    ::eng::ComponentCastTable& CastTable() const override {                                                          \
        static ::eng::ComponentCastTable table{&typeid(ClassName)};                                                  \
        return table;                                                                                                \
    }                                                                                                                \
                                                                                                                     \
private:

// What ComponentCast learnt about one concrete component class: for each class asked for (by
// its cast index), whether the component is one and where that part of it lies. Trivially
// destructible, so that casts made while statics are torn down still find it.
struct ComponentCastTable {
    static constexpr size_t kSlots = 32;  // classes asked for beyond these are cast the slow way
    struct Answer {
        int8_t state;  // 0 not asked yet, 1 is one, -1 is not
        int32_t offset;
    };
    const std::type_info* owner;
    Answer answers[kSlots]{};
};

// A piece of behaviour or data attached to a game object. The engine calls the virtual
// callbacks in the order the object system defines (see Engine).
class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    virtual const char* TypeName() const = 0;
    // Bits of FrameCallback for the per-frame callbacks this class overrides, and the class
    // that answered (a class without ENG_COMPONENT gets every callback).
    virtual unsigned FrameCallbacks(const std::type_info*& owner) const {
        owner = nullptr;
        return kAllFrameCallbacks;
    }
    // The cast table of the class that answered; a class without ENG_COMPONENT of its own
    // answers with its base's table, whose owner then differs from the component's type.
    virtual ComponentCastTable& CastTable() const {
        static ComponentCastTable none{nullptr};
        return none;
    }
    enum FrameCallback : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllFrameCallbacks = 7 };

    // Callbacks; all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnPreCull() {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return transform_; }  // asked all the time: kept, not looked up
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    template <class T>
    T* GetComponent() const;

    // Copying the component's data is done by the copy constructor; these are engine state.
private:
    friend class Engine;
    friend class GameObject;
    void SetOwner(GameObject* go);  // the object and its transform, which never changes
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyQueued_ = false;
    int activeIndex_ = -1;                 // slot in the engine's list of running components
    int callbackIndex_[3] = {-1, -1, -1};  // slots in its lists for FixedUpdate, Update, LateUpdate
};

// A member function pointer names the class that declares the function: a callback still of
// type `void (Component::*)()` was not overridden on the way down.
template <class F, class U, class L>
constexpr unsigned FrameCallbackBits(void (F::*)(), void (U::*)(), void (L::*)()) {
    return (std::is_same_v<F, Component> ? 0u : unsigned{Component::kFixedUpdate}) |
           (std::is_same_v<U, Component> ? 0u : unsigned{Component::kUpdate}) |
           (std::is_same_v<L, Component> ? 0u : unsigned{Component::kLateUpdate});
}

size_t NewComponentCastIndex();
template <class T>
size_t ComponentCastIndex() {
    static const size_t index = NewComponentCastIndex();
    return index;
}

// dynamic_cast<T*>(c) for components, answered from the concrete class's table after the first
// time: the engine's systems ask it of every component that is enabled, disabled or destroyed.
// A component has one Component base, so the part that is a T lies at the same offset in every
// object of one concrete class.
template <class T>
T* ComponentCast(Component* c) {
    static_assert(std::is_class_v<T> && !std::is_const_v<T>);
    if (!c) return nullptr;
    ComponentCastTable& table = c->CastTable();
    const size_t index = ComponentCastIndex<T>();
    if (table.owner != &typeid(*c) || index >= ComponentCastTable::kSlots) return dynamic_cast<T*>(c);
    ComponentCastTable::Answer& answer = table.answers[index];
    char* base = reinterpret_cast<char*>(c);
    if (answer.state == 0) {
        T* t = dynamic_cast<T*>(c);
        answer.offset = t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - base) : 0;
        answer.state = t ? 1 : -1;
        return t;
    }
    return answer.state > 0 ? reinterpret_cast<T*>(base + answer.offset) : nullptr;
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace eng
