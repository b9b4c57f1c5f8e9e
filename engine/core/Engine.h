#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace eng {

// The object system and frame loop. One engine is current at a time (the app's, or a test's);
// the static facades (Time, SceneManager, Instantiate, Destroy) talk to it.
//
// One frame: run pending Starts; FixedUpdate + physics step + collision events as many
// times as the accumulated scaled time asks (bounded); pending Starts again; Update; timed
// sequences and tweens; LateUpdate; render; end-of-frame waits; then deferred destroys and a
// pending scene load.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Asked by every facade, many times a frame: read inline.
    static Engine* Current() { return current_; }

    // --- objects
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // A template lives outside the scene: it never runs and is never drawn, but its fields can be
    // read and it can be cloned. Templates survive scene loads unless `sceneOwned`.
    GameObject* CreateTemplate(const std::string& name, Transform* parent = nullptr, bool sceneOwned = true);

    // Deep copy of the hierarchy with its components; references into the copied hierarchy
    // are pointed at the copies. The copy is a scene object and wakes at once when active.
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    template <class T>
    requires std::is_base_of_v<Component, T> T* Instantiate(const T* component, const Vector3& position,
                                                            const Quaternion& rotation, Transform* parent = nullptr) {
        if (!component) return nullptr;
        GameObject* g = Instantiate(component->gameObject(), position, rotation, parent);
        return static_cast<T*>(CorrespondingComponent(component, g));
    }
    template <class T>
    requires std::is_base_of_v<Component, T> T* Instantiate(const T* component, Transform* parent = nullptr,
                                                            bool worldPositionStays = false) {
        if (!component) return nullptr;
        GameObject* g = Instantiate(component->gameObject(), parent, worldPositionStays);
        return static_cast<T*>(CorrespondingComponent(component, g));
    }

    // Deferred to the end of the frame, or `delay` seconds of game time later.
    void Destroy(Object* object, float delay = 0.0f);

    GameObject* Find(const std::string& name) const;  // active scene objects only
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& g : objects_) {
            if (!g || g->destroyQueued_) continue;
            if (!includeInactive && !g->activeInHierarchy_) continue;
            for (auto* c : g->GetComponents<T>()) out.push_back(c);
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    size_t objectCount() const;

    // --- scenes
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // Loads at the end of the current frame.
    void LoadScene(const std::string& name);
    // Tears down the current scene and builds `name` now (start-up and tests).
    bool LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return sceneName_; }
    bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }

    // --- time and the loop
    void Frame(float realDeltaSeconds);
    // Calls `fn` once, as soon as every Start callback waiting to run (and any they cause) has run.
    void AfterPendingStarts(std::function<void()> fn) { afterStarts_.push_back(std::move(fn)); }
    void SetTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the game clock accepts
    int maxFixedStepsPerFrame = 8;

    struct Clock {
        double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0;
        long frameCount = 0;
        bool inFixed = false;
    };
    const Clock& clock() const { return clock_; }
    float timeScale() const { return timeScale_; }
    int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }

    // --- systems
    template <class T, class... Args>
    T* AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = s.get();
        systemIndex_[std::type_index(typeid(T))] = raw;
        const bool inherits[kSystemHooks] = {Inherited(&T::BeginFrame),          Inherited(&T::FixedStep),
                                             Inherited(&T::AfterUpdate),         Inherited(&T::Render),
                                             Inherited(&T::EndOfFrame),          Inherited(&T::OnComponentEnabled),
                                             Inherited(&T::OnComponentDisabled), Inherited(&T::OnComponentDestroyed),
                                             Inherited(&T::OnSceneUnloaded)};
        for (size_t h = 0; h < kSystemHooks; ++h)
            if (!inherits[h]) hooked_[h].push_back(raw);
        systems_.push_back(std::move(s));
        ++systemsVersion_;
        return raw;
    }
    // Asked many times a frame: the last answer per type is kept, valid while it comes from
    // the same engine and no system was added since.
    template <class T>
    T* GetSystem() const {
        static SystemSlot slot;
        if (slot.engine == id_ && slot.version == systemsVersion_) [[likely]]
            return static_cast<T*>(slot.system);
        return static_cast<T*>(LookUpSystem(slot, typeid(T)));
    }

    // Callback into every running component (used by systems, e.g. OnPreCull).
    template <class Fn>
    void ForEachRunning(Fn&& fn) {
        size_t n = running_.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = running_[i]) fn(c);
    }

    // --- used by GameObject, Component and Transform
    void OnParentChanged(GameObject* go);
    void RefreshActive(GameObject* go);
    void OnComponentAttached(GameObject* go, Component* c);
    void OnComponentEnabledChanged(Component* c);

private:
    struct SystemSlot {
        uint64_t engine = 0, version = 0;
        EngineSystem* system = nullptr;
    };
    // Out of line, so that a kept answer costs its callers no more than the two comparisons.
    [[gnu::noinline]] EngineSystem* LookUpSystem(SystemSlot& slot, const std::type_info& type) const {
        auto it = systemIndex_.find(std::type_index(type));
        slot = SystemSlot{id_, systemsVersion_, it == systemIndex_.end() ? nullptr : it->second};
        return slot.system;
    }

    Component* CorrespondingComponent(const Component* original, GameObject* clone) const;
    GameObject* InstantiateImpl(const GameObject* original, Transform* parent, bool worldPositionStays,
                                const Vector3* position, const Quaternion* rotation);
    GameObject* NewObject(const std::string& name, Transform* parent, bool isTemplate);
    // Originals paired with their copies, in clone order (sorted by original once the copy is whole).
    using CloneMap = std::vector<std::pair<const Object*, Object*>>;
    GameObject* CloneHierarchy(const GameObject* original, CloneMap& map);
    void UpdateActive(GameObject* go, bool parentActive);
    void Wake(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c, bool objectDeactivated);
    void RunPendingStarts();
    void ApplyDestroys(bool all);
    void DestroyNow(Object* o);
    void CompactObjects(bool always);  // drops freed slots and renumbers the rest
    void FreeObject(GameObject* go);
    void CompactRunning(bool always);  // packs the lists below once holes are many
    void UnloadScene();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    size_t freedSlots_ = 0;  // null slots left in the two lists above
    std::vector<Component*> running_;
    // The running components that override FixedUpdate, Update, LateUpdate, in running order.
    std::vector<Component*> callbackLists_[3];
    size_t runningHoles_ = 0;  // null slots in running_ and in each callback list
    size_t callbackHoles_[3] = {0, 0, 0};
    int iterating_ = 0;
    std::vector<Component*> pendingStart_;
    std::vector<std::function<void()>> afterStarts_;

    struct PendingDestroy {
        RefBase target;
        double at;
    };
    std::vector<PendingDestroy> destroys_;
    double firstDestroyAt_ = std::numeric_limits<double>::infinity();  // the earliest `at` in destroys_

    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // For each hook, the systems whose class overrides it, in the order they were added: most
    // systems have one or two of them, and the frame asks each hook at least once.
    enum SystemHook : size_t {
        kBeginFrame,
        kFixedStep,
        kAfterUpdate,
        kRender,
        kEndOfFrame,
        kComponentEnabled,
        kComponentDisabled,
        kComponentDestroyed,
        kSceneUnloaded,
        kSystemHooks
    };
    // Which class declares a hook, read from the type of its member pointer: one of EngineSystem
    // itself was not overridden. Any other member of that name (an override, or a function that
    // hides the hook) counts as overriding, so such a system is still asked.
    template <class... A>
    static constexpr bool Inherited(void (EngineSystem::*)(A...)) {
        return true;
    }
    template <class P>
    static constexpr bool Inherited(P) {
        return false;
    }
    std::vector<EngineSystem*> hooked_[kSystemHooks];
    std::map<std::type_index, EngineSystem*> systemIndex_;
    uint64_t systemsVersion_ = 0;
    const uint64_t id_;  // unique among all engines of the process, even at a reused address

    Clock clock_;
    float timeScale_ = 1.0f;
    double accumulator_ = 0;
    int fixedStepsLastFrame_ = 0;
    Engine* previous_ = nullptr;
    static inline Engine* current_ = nullptr;
};

// Facades over the current engine.
class SceneManager {
public:
    static void LoadScene(const std::string& name);
    static std::string GetActiveSceneName();
};

GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* component, const Vector3& position,
                                                        const Quaternion& rotation, Transform* parent = nullptr) {
    return Engine::Current()->Instantiate(component, position, rotation, parent);
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* component, Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
    return Engine::Current()->Instantiate(component, parent, worldPositionStays);
}
void Destroy(Object* object, float delay = 0.0f);

}  // namespace eng
