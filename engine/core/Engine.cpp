/*
 * Owns the game objects and runs the frame that drives their components. Creation and cloning put
 * objects into slots, UpdateActive turns active flags into Awake, OnEnable and OnDisable calls,
 * and enabled components enter the lists that Frame walks for its fixed, update and late-update
 * callbacks. Destroy and LoadScene only queue a request, which Frame carries out once its walks
 * are over. Slot indices, null holes in the lists and the counts of them are shared by these
 * methods and must change together. The functions at the end forward to the current engine.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/Application.h"
#include "engine/core/CloneContext.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace eng {
namespace {
// Counts engines ever built, not those alive: the first gets id 1 and an id is not given again
// after its engine is gone.
uint64_t g_engines = 0;

// Calls `call` on each component of a callback list that was in it when the walk began and is
// still running and started. A listed component that has not started yet always waits in the
// pending-start list, so with that list empty the start check is left out.
template <class Call>
void WalkCallbacks(const std::vector<Component*>& list, bool allStarted, Call call) {
    const size_t n = list.size();  // components enabled on the way wait for the next walk
    if (allStarted) {
        for (size_t i = 0; i < n; ++i)
            if (Component* c = list[i]) call(c);
    } else {
        for (size_t i = 0; i < n; ++i)
            if (Component* c = list[i]; c && c->started()) call(c);
    }
}
}  // namespace

// Defined above every module, in engine/runtime/DefaultSystems.cpp: core includes none of them.
void InstallDefaultSystems(Engine& engine);

// Engines nest like a stack, each remembering the one it replaced. The engine becomes current
// before the systems are installed, so code run by their setup already finds it.
Engine::Engine() : id_(++g_engines), previous_(current_) {
    current_ = this;
    InstallDefaultSystems(*this);
}

Engine::~Engine() {
    // Quitting: OnDestroy still runs, but Application::isPlaying() reads false.
    bool wasPlaying = Application::isPlaying();
    Application::SetPlaying(false);
    UnloadScene();
    templates_.clear();
    // These lists hold plain pointers into systems_, so they are emptied before the systems are
    // freed. Both come after UnloadScene, which still calls the systems' hooks.
    for (auto& list : hooked_) list.clear();
    systems_.clear();
    Application::SetPlaying(wasPlaying);
    // Restoring the previous engine is right only when engines are destroyed in the reverse order
    // of their construction.
    current_ = previous_;
}

// ---------------------------------------------------------------- objects

GameObject* Engine::NewObject(const std::string& name, Transform* parent, bool isTemplate) {
    auto go = std::unique_ptr<GameObject>(new GameObject(this, name, isTemplate));
    GameObject* raw = go.get();
    auto& list = isTemplate ? templates_ : objects_;
    // The index is taken before the push, so it equals the slot the object is about to fill.
    // FreeObject uses it to find the object without a search.
    raw->listIndex_ = list.size();
    list.push_back(std::move(go));
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
    }
    return raw;
}

GameObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    // A child of a template must be a template too. UpdateActive stops at templates, so an
    // ordinary object below one would not be reached through its parent.
    if (parent && parent->gameObject()->isTemplate()) return CreateTemplate(name, parent);
    GameObject* go = NewObject(name, parent, false);
    UpdateActive(go, !parent || parent->gameObject()->activeInHierarchy_);
    return go;
}

GameObject* Engine::CreateTemplate(const std::string& name, Transform* parent, bool sceneOwned) {
    GameObject* go = NewObject(name, parent, true);
    go->dontDestroyOnLoad = !sceneOwned;
    return go;
}

// Copies one object and then its children by recursion, adding an original-to-copy pair to the map
// for each object, transform and component. The copy is always an ordinary object, even when the
// original is a template. References inside the copies still point at the originals until
// InstantiateImpl redirects them.
GameObject* Engine::CloneHierarchy(const GameObject* original, CloneMap& map) {
    GameObject* copy = NewObject(original->name, nullptr, false);
    // While this is set, the lifecycle methods ignore the object, so no callback runs on a
    // half-built copy.
    copy->constructing_ = true;
    copy->tag = original->tag;
    copy->layer = original->layer;
    copy->isStatic = original->isStatic;
    copy->activeSelf_ = original->activeSelf_;
    map.emplace_back(original, copy);
    const Transform* ot = original->transform_;
    Transform* ct = copy->transform_;
    ct->localPosition_ = ot->localPosition_;
    ct->localRotation_ = ot->localRotation_;
    ct->localScale_ = ot->localScale_;
    map.emplace_back(ot, ct);
    copy->components_.reserve(original->components_.size());
    for (auto& c : original->components_) {
        // NewObject has already given the copy its own transform, whose pose was copied above.
        // Cloning this one as well would leave the object with two.
        if (c.get() == ot) continue;
        std::unique_ptr<Component> cc = c->CloneComponent();
        // A class without ENG_COMPONENT inherits its base's CloneComponent, which builds only the
        // base part. The types then differ, and the error names the class that needs the macro.
        if (typeid(*cc) != typeid(*c))
            Log::Error(std::string("Component class lacks ENG_COMPONENT, clone sliced: ") + typeid(*c).name());
        cc->SetOwner(copy);
        map.emplace_back(c.get(), cc.get());
        copy->components_.push_back(std::move(cc));
    }
    copy->ComponentsChanged();
    ct->children_.reserve(ot->children_.size());
    for (Transform* child : ot->children_) {
        GameObject* cchild = CloneHierarchy(child->gameObject(), map);
        cchild->transform_->parent_ = ct;
        ct->children_.push_back(cchild->transform_);
    }
    return copy;
}

GameObject* Engine::InstantiateImpl(const GameObject* original, Transform* parent, bool worldPositionStays,
                                    const Vector3* position, const Quaternion* rotation) {
    if (!original || !original->alive()) {
        Log::Error("Instantiate: the original is null");
        return nullptr;
    }
    // A running copy cannot hang below a template, so it is placed at the root instead.
    if (parent && parent->gameObject()->isTemplate()) parent = nullptr;
    CloneMap map;
    map.reserve(64);
    CloneContext ctx;
    // The outer context is put back afterwards, so one clone begun while another is collecting
    // references does not mix the two sets.
    CloneContext* outer = currentCloneContext;
    currentCloneContext = &ctx;
    GameObject* root = CloneHierarchy(original, map);
    currentCloneContext = outer;
    // Every original appears once, so sorting by it alone gives each its one copy.
    std::sort(map.begin(), map.end(),
              [](const auto& a, const auto& b) { return std::less<const Object*>()(a.first, b.first); });
    // A reference to something inside the cloned hierarchy is moved to its copy; one that points
    // outside finds no entry and keeps its target. If a turret refers to its own barrel and to the
    // player, the clone refers to its new barrel and the same player.
    for (RefBase* r : ctx.pending) {
        const Object* target = r->rawTarget();
        auto it = std::lower_bound(map.begin(), map.end(), target, [](const auto& entry, const Object* key) {
            return std::less<const Object*>()(entry.first, key);
        });
        if (it != map.end() && it->first == target) r->assign(it->second);
    }
    Transform* t = root->transform_;
    if (parent) {
        // The original's world pose is read first, then the copy is attached with its local pose
        // unchanged. Only worldPositionStays puts the world pose back over that. An explicit
        // position and rotation come last and win over both.
        Vector3 wp = original->transform_->position();
        Quaternion wr = original->transform_->rotation();
        t->SetParent(parent, false);
        if (worldPositionStays) t->SetPositionAndRotation(wp, wr);
    }
    if (position && rotation) t->SetPositionAndRotation(*position, *rotation);
    t->Touch();
    // Everything is in place: now the copy may wake (Awake sees its final pose).
    root->VisitHierarchy(true, [](GameObject* g) {
        g->constructing_ = false;
        return true;
    });
    // The constructing flags had to be cleared through the whole hierarchy first, because
    // UpdateActive returns at once on an object that still has one.
    UpdateActive(root, !parent || parent->gameObject()->activeInHierarchy_);
    return root;
}

GameObject* Engine::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return InstantiateImpl(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* Engine::Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    return InstantiateImpl(original, parent, false, &position, &rotation);
}

// Matches by position in the component list, so it holds while neither list has lost or reordered
// an entry since the clone. If the clone now has fewer components than the position asks for, the
// result is null.
Component* Engine::CorrespondingComponent(const Component* original, GameObject* clone) const {
    // The original's object became the clone's root; its components keep their order.
    if (!clone) return nullptr;
    const auto& src = original->gameObject()->components_;
    for (size_t i = 0; i < src.size() && i < clone->components_.size(); ++i)
        if (src[i].get() == original) return clone->components_[i].get();
    return nullptr;
}

void Engine::Destroy(Object* object, float delay) {
    if (!object || !object->alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyQueued_) return;
        // Only an immediate request sets the flag, which makes later requests no-ops and hides the
        // object from Find. A delayed request leaves it clear, so an immediate one can still
        // overtake it; DestroyNow ignores a target that is already dead.
        if (delay <= 0.0f) go->destroyQueued_ = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroying a transform is not allowed; destroy its object instead");
            return;
        }
        if (c->destroyQueued_) return;
        if (delay <= 0.0f) c->destroyQueued_ = true;
    }
    // The delay runs on scaled game time: asked at 10.0 with a delay of 2.5, the object goes at
    // the end of the first frame whose time reaches 12.5. While the time scale is zero, that
    // moment does not come closer. A negative delay counts as none.
    const double at = clock_.time + std::max(0.0f, delay);
    destroys_.push_back({RefBase(object), at});
    firstDestroyAt_ = std::min(firstDestroyAt_, at);
}

// Sees only ordinary objects that are active and not queued for destruction. With duplicate names
// the first in the list wins, which is the oldest, since packing keeps the order.
GameObject* Engine::Find(const std::string& name) const {
    for (auto& g : objects_)
        if (g && !g->destroyQueued_ && g->activeInHierarchy_ && g->name == name) return g.get();
    return nullptr;
}

size_t Engine::objectCount() const {
    size_t n = 0;
    for (auto& g : objects_)
        if (g) ++n;
    return n;
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnComponentAttached(GameObject* go, Component* c) {
    if (go->template_ || go->constructing_) return;
    if (go->activeInHierarchy_) {
        Wake(c);
        // Awake runs even for a disabled component, but OnEnable does not. The conditions are read
        // after Wake because Awake may have disabled the component or switched its object off.
        if (c->enabled_ && c->alive() && go->activeInHierarchy_) EnableComponent(c);
    }
}

void Engine::OnComponentEnabledChanged(Component* c) {
    GameObject* go = c->gameObject_;
    if (!go || go->template_ || go->constructing_ || !go->activeInHierarchy_) return;
    // enabled_ is the wish and enabledCalled_ is what has been carried out. Comparing them makes a
    // repeated SetEnabled with the same value harmless.
    if (c->enabled_ && !c->enabledCalled_) EnableComponent(c);
    else if (!c->enabled_ && c->enabledCalled_) DisableComponent(c, false);
}

void Engine::Wake(Component* c) {
    if (c->awoken_) return;
    // Set before the call, so that anything Awake triggers on this component cannot run Awake a
    // second time.
    c->awoken_ = true;
    c->Awake();
}

void Engine::EnableComponent(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    if (c->activeIndex_ < 0) {
        c->activeIndex_ = static_cast<int>(running_.size());
        running_.push_back(c);
        const std::type_info* owner = nullptr;
        unsigned callbacks = c->FrameCallbacks(owner);
        // A class that inherits its base's answer may override callbacks the base does not know
        // of. Visiting it for all three costs a few empty calls, while trusting the answer could
        // skip a real one.
        if (!owner || *owner != typeid(*c)) callbacks = Component::kAllFrameCallbacks;  // no ENG_COMPONENT of its own
        for (int k = 0; k < 3; ++k)
            if ((callbacks & (1u << k)) && c->callbackIndex_[k] < 0) {
                c->callbackIndex_[k] = static_cast<int>(callbackLists_[k].size());
                callbackLists_[k].push_back(c);
            }
    }
    // Start waits for RunPendingStarts. A component switched off and on again before then is
    // listed twice, and the started_ check there drops the second entry.
    if (!c->started_) pendingStart_.push_back(c);
    for (EngineSystem* s : hooked_[kComponentEnabled]) s->OnComponentEnabled(c);
    c->OnEnable();
}

void Engine::DisableComponent(Component* c, bool objectDeactivated) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    if (c->activeIndex_ >= 0) {
        // The slot is nulled instead of erased, because a walk may be going through the list and
        // other components remember their own slots. CompactRunning closes the hole later.
        running_[static_cast<size_t>(c->activeIndex_)] = nullptr;
        c->activeIndex_ = -1;
        for (int k = 0; k < 3; ++k)
            if (int& index = c->callbackIndex_[k]; index >= 0) {
                callbackLists_[k][static_cast<size_t>(index)] = nullptr;
                index = -1;
                ++callbackHoles_[k];
            }
        ++runningHoles_;
    }
    for (EngineSystem* s : hooked_[kComponentDisabled]) s->OnComponentDisabled(c, objectDeactivated);
    c->OnDisable();
}

void Engine::UpdateActive(GameObject* go, bool parentActive) {
    if (go->template_ || go->constructing_) return;
    // An object is active when its own switch is on, its parent is active and it is not about to
    // be destroyed. With the switch on below an inactive parent the result is false, and it turns
    // true when the parent does.
    bool now = go->activeSelf_ && parentActive && !go->destroyQueued_;
    if (now != go->activeInHierarchy_) {
        go->activeInHierarchy_ = now;
        // Snapshot: callbacks may add components or children.
        std::vector<Component*> comps;
        comps.reserve(go->components_.size());
        for (auto& c : go->components_) comps.push_back(c.get());
        if (now) {
            for (Component* c : comps) {
                if (!go->activeInHierarchy_) break;  // a callback switched it off again
                if (!c->alive()) continue;
                Wake(c);
                if (c->enabled_ && go->activeInHierarchy_) EnableComponent(c);
            }
        } else {
            for (Component* c : comps)
                if (c->alive()) DisableComponent(c, true);
        }
    } else if (!now) {
        return;  // was inactive and stays inactive: so do the children
    }
    // The children are copied because a callback may add or move some. The parent check below
    // passes over any that were moved elsewhere, as their new parent decides their state.
    std::vector<Transform*> kids = go->transform_->children_;
    for (Transform* t : kids)
        if (t->parent_ == go->transform_) UpdateActive(t->gameObject(), go->activeInHierarchy_);
}

void Engine::RefreshActive(GameObject* go) {
    Transform* p = go->transform_->parent_;
    UpdateActive(go, !p || p->gameObject()->activeInHierarchy_);
}

void Engine::OnParentChanged(GameObject* go) { RefreshActive(go); }

void Engine::RunPendingStarts() {
    // Start may enable further components, so the loop goes on until none are waiting. Swapping
    // the list out lets those additions go into a fresh vector without disturbing the batch being
    // walked.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            // A component disabled before its turn drops out here without starting. Enabling it
            // again puts it back on the list, since started_ is still false.
            if (!c || c->started_ || !c->enabledCalled_) continue;
            c->started_ = true;
            c->Start();
        }
    }
    if (afterStarts_.empty()) return;
    // Swapped out for the same reason, but not in a loop: a call added by one of these waits for
    // the next RunPendingStarts.
    std::vector<std::function<void()>> calls;
    calls.swap(afterStarts_);
    for (auto& call : calls) call();
}

void Engine::CompactRunning(bool always) {
    // Packing moves components to lower slots, and a walk in progress would then skip some. It
    // waits until Frame has finished.
    if (iterating_ > 0) return;
    // Every walk skips the holes, and a pooled object leaves some every few frames: packing a
    // list as soon as it had one cost more than stepping over them until they are a quarter.
    auto due = [always](size_t holes, size_t size) { return holes > 0 && (always || holes * 4 >= size); };
    // With 12 slots, 2 holes are left alone (8 is below 12) and 3 are packed (12 reaches 12).
    if (due(runningHoles_, running_.size())) {
        size_t w = 0;
        for (size_t r = 0; r < running_.size(); ++r) {
            if (Component* c = running_[r]) {
                c->activeIndex_ = static_cast<int>(w);
                // The write position never passes the read position, so packing in place
                // overwrites only entries already handled. The order of the components is kept.
                running_[w++] = c;
            }
        }
        running_.resize(w);
        runningHoles_ = 0;
    }
    for (int k = 0; k < 3; ++k) {
        std::vector<Component*>& list = callbackLists_[k];
        if (!due(callbackHoles_[k], list.size())) continue;
        size_t kept = 0;
        for (Component* c : list)
            if (c) {
                c->callbackIndex_[k] = static_cast<int>(kept);
                list[kept++] = c;
            }
        list.resize(kept);
        callbackHoles_[k] = 0;
    }
}

// ---------------------------------------------------------------- destroy

void Engine::DestroyNow(Object* o) {
    if (!o || !o->alive()) return;
    if (auto* c = dynamic_cast<Component*>(o)) {
        GameObject* go = c->gameObject_;
        // The order matters: the component is switched off while still whole, then OnDestroy and
        // the systems see it alive, and only then is it marked dead. Erasing it from its object's
        // list frees it, so nothing may use it after that.
        DisableComponent(c, false);
        if (c->awoken_) c->OnDestroy();
        for (EngineSystem* s : hooked_[kComponentDestroyed]) s->OnComponentDestroyed(c);
        std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
        c->MarkDead();
        auto& v = go->components_;
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
        if (it != v.end()) v.erase(it);
        go->ComponentsChanged();
        return;
    }
    auto* go = static_cast<GameObject*>(o);
    // A hierarchy is taken down in phases, each finished for all its objects before the next
    // begins. In OnDestroy a component can therefore still reach its siblings, parent and
    // children, although they are already disabled.
    std::vector<GameObject*> all;
    go->VisitHierarchy(true, [&](GameObject* g) {
        all.push_back(g);
        return true;
    });
    for (GameObject* g : all) {
        g->destroyQueued_ = true;
        if (g->activeInHierarchy_) {
            g->activeInHierarchy_ = false;
            for (auto& c : g->components_) DisableComponent(c.get(), true);
        }
    }
    // A component that never woke gets no OnDestroy, which covers those of templates and of
    // objects that were never active.
    for (GameObject* g : all)
        for (auto& c : g->components_)
            if (c->awoken_) c->OnDestroy();
    for (GameObject* g : all)
        for (auto& c : g->components_) {
            for (EngineSystem* s : hooked_[kComponentDestroyed]) s->OnComponentDestroyed(c.get());
            // Nulled, not erased, to keep the list's other entries in place; RunPendingStarts
            // skips nulls.
            std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(), static_cast<Component*>(nullptr));
        }
    if (Transform* p = go->transform_->parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), go->transform_), sib.end());
        go->transform_->parent_ = nullptr;
    }
    // All are marked dead before the first is freed, so freeing one object does not happen while
    // another still claims to be alive.
    for (GameObject* g : all) {
        for (auto& c : g->components_) c->MarkDead();
        g->MarkDead();
    }
    for (GameObject* g : all) FreeObject(g);
}

void Engine::FreeObject(GameObject* go) {
    auto& list = go->template_ ? templates_ : objects_;
    // The slot is checked to hold this very object before it is cleared. Clearing leaves the other
    // objects' indices valid and lets loops over the list carry on.
    if (go->listIndex_ < list.size() && list[go->listIndex_].get() == go) {
        list[go->listIndex_].reset();
        ++freedSlots_;
    }
}

// Packs once at least half of the slots in both lists together are free: of 100 slots, 49 freed
// ones wait and 50 do not. Each survivor then gets its new index, without which FreeObject would
// look in the wrong place.
void Engine::CompactObjects(bool always) {
    // Every walk of the lists skips freed slots, so they may wait until they are many.
    if (!always && freedSlots_ * 2 < objects_.size() + templates_.size()) return;
    for (auto* list : {&objects_, &templates_}) {
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
        for (size_t i = 0; i < list->size(); ++i) (*list)[i]->listIndex_ = i;
    }
    freedSlots_ = 0;
}

void Engine::ApplyDestroys(bool all) {
    if (destroys_.empty()) return;
    // Most frames only wait on delayed destroys: leave the list alone until the first is due.
    if (!all && !(firstDestroyAt_ <= clock_.time + 1e-9)) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    // Rebuilt from the entries that stay. With none left it is infinity, and the early return
    // above then costs one comparison a frame.
    firstDestroyAt_ = std::numeric_limits<double>::infinity();
    for (auto& d : destroys_) {
        if (all || d.at <= clock_.time + 1e-9) {
            due.push_back(d);
        } else {
            later.push_back(d);
            firstDestroyAt_ = std::min(firstDestroyAt_, d.at);
        }
    }
    // The waiting entries go back before anything is destroyed, so a Destroy called from OnDestroy
    // appends to a list nobody is walking. Such a request is handled in a later frame, even
    // without a delay.
    destroys_.swap(later);
    for (auto& d : due) DestroyNow(d.target.object());
    CompactObjects(all);
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

// The scene changes at the end of the frame, so the caller's objects stay alive until then. If
// several scenes are asked for in one frame, the last one wins.
void Engine::LoadScene(const std::string& name) {
    if (!scenes_.count(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    pendingScene_ = name;
}

void Engine::UnloadScene() {
    destroys_.clear();
    firstDestroyAt_ = std::numeric_limits<double>::infinity();
    // The roots are gathered first because DestroyNow clears slots and runs callbacks. Roots are
    // enough, as each takes its children along; a child's own dontDestroyOnLoad therefore does not
    // save it.
    std::vector<GameObject*> roots;
    for (auto& g : objects_)
        if (g && !g->transform_->parent_ && !g->dontDestroyOnLoad) roots.push_back(g.get());
    for (auto& g : templates_)
        if (g && !g->transform_->parent_ && !g->dontDestroyOnLoad) roots.push_back(g.get());
    for (GameObject* r : roots) DestroyNow(r);
    CompactObjects(true);
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
    CompactRunning(true);
    // The systems hear of this last, when the scene's objects are gone and the lists are packed.
    for (EngineSystem* s : hooked_[kSceneUnloaded]) s->OnSceneUnloaded();
}

bool Engine::LoadSceneNow(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return false;
    }
    pendingScene_.clear();
    UnloadScene();
    // Set between the two steps: OnDestroy callbacks of the old scene still read its name, and the
    // builder already reads the new one.
    sceneName_ = name;
    it->second(*this);
    return true;
}

// ---------------------------------------------------------------- the frame

void Engine::Frame(float realDeltaSeconds) {
    // Written as a negated comparison so that NaN fails it too. NaN, negative and infinite times
    // count as zero, since one of them added to the clock would spoil every later frame.
    if (!(realDeltaSeconds >= 0.0f) || std::isinf(realDeltaSeconds)) realDeltaSeconds = 0.0f;
    float unscaled = std::min(realDeltaSeconds, maximumDeltaTime);
    // Real time takes the whole step and the other clocks the capped one. If a frame took 1 s with
    // a cap of 0.1 and a time scale of 0.5, realtime grows by 1, unscaledTime by 0.1 and time by
    // 0.05.
    clock_.realtime += realDeltaSeconds;
    clock_.unscaledDeltaTime = unscaled;
    clock_.unscaledTime += unscaled;
    clock_.deltaTime = unscaled * timeScale_;
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;

    // Keeps CompactRunning from packing the lists until the matching decrement below.
    ++iterating_;
    // Most calls find nothing waiting: checked here, without the call.
    auto runPendingStarts = [this] {
        if (!pendingStart_.empty() || !afterStarts_.empty()) RunPendingStarts();
    };
    for (EngineSystem* s : hooked_[kBeginFrame]) s->BeginFrame();
    runPendingStarts();

    accumulator_ += clock_.deltaTime;
    int steps = 0;
    // Spends the saved-up time in equal steps and carries the rest over: with a step of 0.02 and
    // 0.05 saved, two steps run and 0.01 remains. The small tolerance lets a step run when
    // rounding leaves the sum just short of it.
    while (accumulator_ + 1e-7 >= fixedDeltaTime && steps < maxFixedStepsPerFrame) {
        // While this is set, Time::deltaTime() answers with the fixed step, for the callbacks and
        // for the systems' FixedStep alike.
        clock_.inFixed = true;
        WalkCallbacks(callbackLists_[0], pendingStart_.empty(), [](Component* c) { c->FixedUpdate(); });
        for (EngineSystem* s : hooked_[kFixedStep]) s->FixedStep(fixedDeltaTime);
        clock_.inFixed = false;
        clock_.fixedTime += fixedDeltaTime;
        accumulator_ -= fixedDeltaTime;
        ++steps;
        runPendingStarts();
    }
    // At the step limit, whatever still amounts to a full step is thrown away. Kept, it would make
    // the next frames run the limit again and fall further behind.
    if (steps == maxFixedStepsPerFrame && accumulator_ >= fixedDeltaTime) accumulator_ = 0;  // give up catching up
    fixedStepsLastFrame_ = steps;

    runPendingStarts();
    WalkCallbacks(callbackLists_[1], pendingStart_.empty(), [](Component* c) { c->Update(); });
    for (EngineSystem* s : hooked_[kAfterUpdate]) s->AfterUpdate();
    // A component enabled during Update is already in this list but has not started. The pending
    // list is then not empty, so the walk checks each entry and leaves that one until its Start
    // has run.
    WalkCallbacks(callbackLists_[2], pendingStart_.empty(), [](Component* c) { c->LateUpdate(); });
    for (EngineSystem* s : hooked_[kRender]) s->Render();
    for (EngineSystem* s : hooked_[kEndOfFrame]) s->EndOfFrame();
    --iterating_;

    // Destroying comes before packing, so the holes it leaves count toward this frame's decision.
    // A scene change comes last and finds the walks finished.
    ApplyDestroys(false);
    CompactRunning(false);
    if (!pendingScene_.empty()) {
        // The name is moved to a local because LoadSceneNow takes it by reference and clears
        // pendingScene_. If the builder asks for another scene, that request survives until the
        // next frame ends.
        std::string name;
        name.swap(pendingScene_);
        LoadSceneNow(name);
    }
}

// ---------------------------------------------------------------- facades

void SceneManager::LoadScene(const std::string& name) {
    if (Engine* e = Engine::Current()) e->LoadScene(name);
}
std::string SceneManager::GetActiveSceneName() {
    Engine* e = Engine::Current();
    return e ? e->activeSceneName() : std::string();
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return Engine::Current()->Instantiate(original, parent, worldPositionStays);
}
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Engine::Current()->Instantiate(original, position, rotation, parent);
}
void Destroy(Object* object, float delay) {
    if (Engine* e = Engine::Current()) e->Destroy(object, delay);
}

// ---------------------------------------------------------------- Time

namespace {
// With no engine, the callers read a default clock instead of needing a check of their own.
const Engine::Clock& clk() {
    static Engine::Clock none;
    Engine* e = Engine::Current();
    return e ? e->clock() : none;
}
}  // namespace
// Movement code can multiply by this in either place: it is the fixed step inside FixedUpdate and
// the scaled frame time elsewhere.
float Time::deltaTime() {
    Engine* e = Engine::Current();
    if (!e) return 0.0f;
    return e->clock().inFixed ? e->fixedDeltaTime : e->clock().deltaTime;
}
float Time::unscaledDeltaTime() { return clk().unscaledDeltaTime; }
float Time::fixedDeltaTime() {
    Engine* e = Engine::Current();
    return e ? e->fixedDeltaTime : 0.02f;
}
float Time::time() { return static_cast<float>(clk().time); }
float Time::unscaledTime() { return static_cast<float>(clk().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clk().realtime); }
float Time::fixedTime() { return static_cast<float>(clk().fixedTime); }
float Time::timeScale() {
    Engine* e = Engine::Current();
    return e ? e->timeScale() : 1.0f;
}
void Time::SetTimeScale(float scale) {
    if (Engine* e = Engine::Current()) e->SetTimeScale(scale);
}
long Time::frameCount() { return clk().frameCount; }
bool Time::inFixedTimeStep() { return clk().inFixed; }

}  // namespace eng
