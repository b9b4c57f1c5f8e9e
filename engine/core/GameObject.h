#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace eng {

class Engine;

// An object of the scene (or a template kept outside it): a name, a tag, a physics/render
// layer, an active flag, a static flag, a transform and components.
class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool isStatic = false;
    bool dontDestroyOnLoad = false;

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform* transform() const { return transform_; }
    Engine* engine() const { return engine_; }
    bool isTemplate() const { return template_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and all its parents. For templates this is the chain of active flags,
    // although a template never runs.
    bool activeInHierarchy() const { return template_ ? TemplateChainActive() : activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a component; on an active scene object it is woken and enabled at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }

    // Lookups by type are answered from a per-object cache, filled on first use and dropped
    // whenever a component is added or removed; the answers are those of a scan in order.
    template <class T>
    T* GetComponent() const {
        const std::vector<void*>& found = Found<T>();
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        const std::vector<void*>& found = Found<T>();
        std::vector<T*> out;
        out.reserve(found.size());
        for (void* p : found) out.push_back(static_cast<T*>(p));
        return out;
    }
    // Calls `fn` for each component of type T in order, without copying the list. Stops if a
    // callback adds or removes a component of this object.
    template <class T, class Fn>
    void ForEachComponent(Fn&& fn) const {
        const std::vector<void*>& found = Found<T>();
        if (found.empty()) return;  // the usual answer
        const unsigned version = componentsVersion_;
        // The version first: a change of components frees the list `found` refers to.
        for (size_t i = 0; version == componentsVersion_ && i < found.size(); ++i) fn(static_cast<T*>(found[i]));
    }
    // Self first, then children depth first. Inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](GameObject* g) {
            if (!found) found = g->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](GameObject* g) {
            for (auto* c : g->GetComponents<T>()) out.push_back(c);
            return true;
        });
        return out;
    }
    // Self first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parentObject())
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Grows with every addition and removal of a component: the same value means the same list.
    unsigned componentsVersion() const { return componentsVersion_; }
    GameObject* parentObject() const;
    // Child objects of the transform, in order.
    std::vector<GameObject*> children() const;

    // Visits self and descendants depth first; `fn` returns false to stop.
    template <class Fn>
    bool VisitHierarchy(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInHierarchy()) return true;
        if (!fn(const_cast<GameObject*>(this))) return false;
        for (Transform* t : transform_->children_)
            if (!t->gameObject()->VisitHierarchy(includeInactive, fn)) return false;
        return true;
    }

private:
    friend class Engine;
    friend class Transform;
    bool TemplateChainActive() const;
    GameObject(Engine* engine, std::string name, bool isTemplate);
    void AttachComponent(std::unique_ptr<Component> c);
    void ComponentsChanged();

    // The components of one type, in order (pointers already cast to that type), kept at the
    // type's index so that a lookup is one load. Each list is allocated on its own so that it
    // stays put while other types are looked up.
    using TypeSlot = std::vector<void*>;
    template <class T>
    const TypeSlot& Found() const {
        const size_t index = ComponentTypeIndex<T>();
        if (index < typeSlots_.size())
            if (const TypeSlot* slot = typeSlots_[index].get()) return *slot;
        return FillSlot<T>(index);
    }
    template <class T>
    const TypeSlot& FillSlot(size_t index) const {
        if (index >= typeSlots_.size()) typeSlots_.resize(index + 1);
        auto slot = std::make_unique<TypeSlot>();
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) slot->push_back(t);
        typeSlots_[index] = std::move(slot);
        return *typeSlots_[index];
    }
    static size_t NewComponentTypeIndex();
    template <class T>
    static size_t ComponentTypeIndex() {
        static const size_t index = NewComponentTypeIndex();
        return index;
    }

    Engine* engine_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // cached for scene objects
    bool template_ = false;
    bool destroyQueued_ = false;
    size_t listIndex_ = 0;            // where the engine's object (or template) list holds it
    bool constructing_ = false;       // being cloned: no callbacks yet
    unsigned componentsVersion_ = 0;  // counts additions and removals of components
    mutable std::vector<std::unique_ptr<TypeSlot>> typeSlots_;  // by ComponentTypeIndex, null until asked
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

}  // namespace eng
