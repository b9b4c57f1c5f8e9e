#include "engine/ui/CanvasSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

// Screen-space clip rectangle (pixels, y up).
struct ClipRect {
    bool on = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(const Vector2& p) const { return !on || (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1); }
    ClipRect Intersect(float ax0, float ay0, float ax1, float ay1) const {
        ClipRect c;
        c.on = true;
        c.x0 = on ? std::max(x0, ax0) : ax0;
        c.y0 = on ? std::max(y0, ay0) : ay0;
        c.x1 = on ? std::min(x1, ax1) : ax1;
        c.y1 = on ? std::min(y1, ay1) : ay1;
        if (c.x1 < c.x0) c.x1 = c.x0;
        if (c.y1 < c.y0) c.y1 = c.y0;
        return c;
    }
    bool operator==(const ClipRect&) const = default;
};

struct CanvasSystem::Element {
    Graphic* graphic;
    float alpha;
    bool blocks;
    ClipRect clip;
    uint32_t context;  // where alpha and blocks came from in the walk's plan
};

struct CanvasSystem::Root {
    Canvas* canvas;
    int order;
    size_t seq;
    std::vector<Element> elements;
};

namespace {

struct Box {
    float x0, y0, x1, y1;
    void Add(Vector2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    void Add(const Box& b) {
        Add(Vector2(b.x0, b.y0));
        Add(Vector2(b.x1, b.y1));
    }
    bool Overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

struct Context {
    float alpha = 1.0f;
    bool blocks = true;
    ClipRect clip;
};

// Local point of a screen point for an element; false when its transform cannot be inverted
// (scaled to zero while popping in, for instance).
bool ScreenToLocal(const Transform* t, const Vector2& screen, Vector2& local) {
    const Matrix4x4& m = t->localToWorldMatrix();
    // Only the x/y plane matters: invert the 2D affine part.
    float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    float det = a * d - b * c;
    if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return false;
    Vector2 p = screen - Vector2(m[3][0], m[3][1]);
    local = Vector2(d * p.x - b * p.y, -c * p.x + a * p.y) / det;
    return std::isfinite(local.x) && std::isfinite(local.y);
}

template <class I>
GameObject* FindHandler(GameObject* start) {
    for (GameObject* g = start; g; g = g->parentObject())
        for (auto& c : g->components())
            if (c->isActiveAndEnabled() && ComponentCast<I>(c.get())) return g;
    return nullptr;
}

template <class I, class Fn>
void Send(GameObject* g, Fn&& fn) {
    if (!g) return;
    std::vector<Component*> comps;
    for (auto& c : g->components()) comps.push_back(c.get());
    for (Component* c : comps)
        if (c->alive() && c->isActiveAndEnabled())
            if (auto* h = ComponentCast<I>(c)) fn(*h);
}

bool HitChainContains(const std::vector<UIRaycastHit>& hits, const GameObject* target) {
    if (hits.empty() || !target) return false;
    for (const GameObject* g = hits.front().gameObject; g; g = g->parentObject())
        if (g == target) return true;
    return false;
}

// A 3D element gets a batch of its own at its place in the order; its rectangle also keeps
// later elements that overlap it from joining batches drawn before it.
void AddViewBatch(const Graphic& g, const ClipRect& clip, float sx, float sy, float sh, UIDrawList& out,
                  std::vector<Box>& bounds) {
    RectTransform* rt = g.rectTransform();
    if (!rt) return;
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Vector3& p : corners) box.Add(Vector2(p.x * sx, (sh - p.y) * sy));
    if (!(box.x1 - box.x0 >= 1.0f) || !(box.y1 - box.y0 >= 1.0f)) return;
    UIDrawBatch b;
    if (clip.on) {
        const Box c{clip.x0 * sx, (sh - clip.y1) * sy, clip.x1 * sx, (sh - clip.y0) * sy};
        if (!c.Overlaps(box)) return;  // scrolled out of its mask
        b.clip = Vector4(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
    }
    b.view = &g;
    b.viewRect = Vector4(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    out.batches.push_back(std::move(b));
    bounds.push_back(box);
}

}  // namespace

// The structure of the last walk, flattened: the active objects below the root canvases in walk
// order (each after its parent, a subtree after the one before it), with the components the
// walk looks at. It holds while the same root canvases lead to the same objects: each one still
// alive, active, with the same component list and the same children, the inactive ones still
// inactive. Everything else (enabled flags, sorting, groups, rectangles) is read by every walk,
// so a walk from the plan does what the walk down the hierarchy did, in the same order: what a
// walk calls on the way (layouts, the looks of selectables, canvases fitting the screen) moves
// and resizes things and switches graphics, but never shows, hides, adds or removes an object
// or a component.
struct CanvasSystem::Plan {
    struct Span {
        uint32_t begin = 0, count = 0;
    };
    struct Node {
        GameObject* go = nullptr;
        Ref<GameObject> self;  // null once it is destroyed, before its memory is reused
        unsigned componentsVersion = 0;
        int parent = -1;  // earlier node; -1 for a root canvas
        RectTransform* rt = nullptr;
        bool plain = false;  // only its transform, its rectangle and graphics
        Span children, canvases, groups, layouts, masks, selectables, graphics;
    };
    struct Child {
        Transform* transform;
        bool active;  // then it is a node of its own
    };
    bool built = false;
    std::vector<Canvas*> roots;
    std::vector<Node> nodes;
    std::vector<Child> children;
    std::vector<Canvas*> canvases;
    std::vector<CanvasGroup*> groups;
    std::vector<LayoutGroup*> layouts;
    std::vector<RectMask*> masks;
    std::vector<Selectable*> selectables;
    std::vector<Graphic*> graphics;
    // What a walk works out per node for the nodes below it.
    std::vector<Context> contexts;
    std::vector<uint32_t> contextOf;
    std::vector<Rect> rects;
    std::vector<uint32_t> rootOf;
    // What the last walk gave each node's rectangle (see RectTransform::placementVersion).
    struct Memo {
        bool synced = false, rectKnown = false;
        bool rootObject = false;  // the last walk made it a root (then its placement is not synced)
        uint64_t syncVersion = 0, rectVersion = 0;
        Rect syncParent, rectParent, rect;

        static bool Same(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
        // A placement that stands still under a parent rectangle that did not change has
        // nothing to sync and the same rectangle.
        void Sync(RectTransform* rt, const Rect& parentRect) {
            if (synced && syncVersion == rt->placementVersion() && Same(syncParent, parentRect) && rt->transformHeld())
                return;
            rt->SyncTransform(parentRect);
            synced = true;
            syncVersion = rt->placementVersion();
            syncParent = parentRect;
        }
        Rect RectOf(const RectTransform* rt, const Rect& parentRect) {
            if (rectKnown && rectVersion == rt->placementVersion() && Same(rectParent, parentRect)) return rect;
            rect = rt->RectWithin(parentRect);
            rectKnown = true;
            rectVersion = rt->placementVersion();
            rectParent = parentRect;
            return rect;
        }
    };
    std::vector<Memo> memos;

    // The context of a node with groups (or a mask): its parent's, under its groups.
    uint32_t GroupContext(const Node& n, uint32_t parentContext) {
        Context own = contexts[parentContext];
        for (uint32_t k = 0; k < n.groups.count; ++k) {
            const CanvasGroup* g = groups[n.groups.begin + k];
            if (!g->enabled()) continue;
            if (g->ignoreParentGroups) {
                own.alpha = g->alpha;
                own.blocks = g->blocksRaycasts;
            } else {
                own.alpha *= g->alpha;
                own.blocks = own.blocks && g->blocksRaycasts;
            }
        }
        contexts.push_back(own);
        return static_cast<uint32_t>(contexts.size() - 1);
    }

    // A plan without layouts or masks, whose selectables are plain ones, buttons or sliders, is
    // quiet: its walk calls nothing but the canvases' screen fitting, the rectangles' syncing
    // and those selectables' looks, which move, resize, tint and swap sprites only (a toggle
    // switches a graphic; a class of the game's own may do anything). Then what decides the
    // lists (the structure, and the values ListInputs and GroupInputs read) cannot change
    // during a walk. While the structure and the ListInputs stand, the last walk's lists hold
    // the same graphics under the same roots: only the placements and looks are brought up to
    // date, and the groups' alpha and blocking worked out again where the GroupInputs changed.
    bool quiet = false;
    bool listsKept = false;  // the system's lists hold what the last walk of this plan made
    std::vector<uint32_t> listInputs, groupInputs;

    static uint32_t Bits(int v) { return static_cast<uint32_t>(v); }
    static uint32_t Bits(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    }
    template <class Fn>
    void ListInputs(Fn&& fn) const {
        for (const Canvas* c : canvases) {
            fn(uint32_t{c->enabled()});
            fn(uint32_t{c->overrideSorting});
            fn(Bits(c->sortingOrder));
        }
        for (const Graphic* g : graphics) fn(uint32_t{g->enabled()});
    }
    template <class Fn>
    void GroupInputs(Fn&& fn) const {
        for (const CanvasGroup* g : groups) {
            fn(uint32_t{g->enabled()});
            fn(uint32_t{g->ignoreParentGroups});
            fn(Bits(g->alpha));
            fn(uint32_t{g->blocksRaycasts});
        }
    }
    template <class Inputs>
    static void Keep(std::vector<uint32_t>& kept, Inputs&& inputs) {
        kept.clear();
        inputs([&](uint32_t v) { kept.push_back(v); });
    }
    template <class Inputs>
    static bool Hold(const std::vector<uint32_t>& kept, Inputs&& inputs) {
        size_t k = 0;
        bool same = true;
        inputs([&](uint32_t v) {
            same = same && k < kept.size() && kept[k] == v;
            ++k;
        });
        return same && k == kept.size();
    }
    void KeepInputs() {
        Keep(listInputs, [this](auto&& fn) { ListInputs(fn); });
        Keep(groupInputs, [this](auto&& fn) { GroupInputs(fn); });
    }
    bool ListInputsHold() const {
        return Hold(listInputs, [this](auto&& fn) { ListInputs(fn); });
    }
    bool GroupInputsHold() const {
        return Hold(groupInputs, [this](auto&& fn) { GroupInputs(fn); });
    }

    void Clear() {
        built = false;
        roots.clear();
        nodes.clear();
        children.clear();
        canvases.clear();
        groups.clear();
        layouts.clear();
        masks.clear();
        selectables.clear();
        graphics.clear();
        memos.clear();
        quiet = false;
        listsKept = false;
        listInputs.clear();
        groupInputs.clear();
    }
};

CanvasSystem::CanvasSystem(Engine& engine) : engine_(engine) {}
CanvasSystem::~CanvasSystem() = default;

class CanvasSystem::RootsLease {
public:
    explicit RootsLease(CanvasSystem& s) : system_(s), lent_(!s.rootsLent_) { s.rootsLent_ = true; }
    ~RootsLease() {
        if (lent_) system_.rootsLent_ = false;
    }
    RootsLease(const RootsLease&) = delete;
    RootsLease& operator=(const RootsLease&) = delete;
    std::vector<Root>& roots() { return lent_ ? system_.roots_ : own_; }

private:
    CanvasSystem& system_;
    bool lent_;
    std::vector<Root> own_;
};

CanvasSystem* CanvasSystem::Get() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<CanvasSystem>() : nullptr;
}

void CanvasSystem::Register(Canvas* canvas) {
    for (auto& c : canvases_)
        if (c.get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void CanvasSystem::Unregister(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

void CanvasSystem::OnSceneUnloaded() {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    press_ = nullptr;
    clickTarget_ = nullptr;
    dragTarget_ = nullptr;
    held_ = false;
    dragging_ = false;
    if (plan_ && !planBusy_) plan_->Clear();
}

// ---------------------------------------------------------------- traversal

namespace {

template <class T>
void Gather(const GameObject* go, std::vector<T*>& into, uint32_t& begin, uint32_t& count) {
    begin = static_cast<uint32_t>(into.size());
    go->ForEachComponent<T>([&](T* c) { into.push_back(c); });
    count = static_cast<uint32_t>(into.size()) - begin;
}

}  // namespace

bool CanvasSystem::PlanHolds(const Plan& plan, const std::vector<Canvas*>& list) {
    if (!plan.built || list != plan.roots) return false;
    size_t root = 0;
    for (const Plan::Node& n : plan.nodes) {
        // Pointers from the plan are only followed once they are known to be alive: the object
        // through its reference, its children by being in its live list of children.
        if (n.self.get() != n.go) return false;
        if (n.parent < 0 && list[root++]->gameObject() != n.go) return false;
        if (!n.go->activeInHierarchy() || n.go->componentsVersion() != n.componentsVersion) return false;
        const std::vector<Transform*>& kids = n.go->transform()->children();
        if (kids.size() != n.children.count) return false;
        const Plan::Child* rec = plan.children.data() + n.children.begin;
        for (size_t k = 0; k < kids.size(); ++k) {
            if (kids[k] != rec[k].transform) return false;
            if (!rec[k].active && kids[k]->gameObject()->activeInHierarchy()) return false;
        }
    }
    return true;
}

void CanvasSystem::BuildPlan(Plan& plan, const std::vector<Canvas*>& list) {
    plan.Clear();
    plan.roots = list;
    auto add = [&](auto& self, GameObject* go, int parent) -> void {
        const auto index = static_cast<int>(plan.nodes.size());
        plan.nodes.emplace_back();
        Plan::Node& n = plan.nodes.back();
        n.go = go;
        n.self = Ref<GameObject>(go);
        n.componentsVersion = go->componentsVersion();
        n.parent = parent;
        n.rt = go->GetComponent<RectTransform>();
        Gather(go, plan.graphics, n.graphics.begin, n.graphics.count);
        // Canvases, groups, layouts, masks and selectables are component classes of their own,
        // never also a graphic or a rectangle: an object with nothing else has none of them.
        n.plain = go->components().size() == 1 + (n.rt ? 1u : 0u) + n.graphics.count;
        if (!n.plain) {
            Gather(go, plan.canvases, n.canvases.begin, n.canvases.count);
            Gather(go, plan.groups, n.groups.begin, n.groups.count);
            Gather(go, plan.layouts, n.layouts.begin, n.layouts.count);
            Gather(go, plan.masks, n.masks.begin, n.masks.count);
            Gather(go, plan.selectables, n.selectables.begin, n.selectables.count);
        }
        const std::vector<Transform*>& kids = go->transform()->children();
        n.children.begin = static_cast<uint32_t>(plan.children.size());
        n.children.count = static_cast<uint32_t>(kids.size());
        for (Transform* k : kids) plan.children.push_back(Plan::Child{k, k->gameObject()->activeInHierarchy()});
        const uint32_t first = plan.nodes[static_cast<size_t>(index)].children.begin;
        for (uint32_t k = 0; k < kids.size(); ++k)
            if (const Plan::Child c = plan.children[first + k]; c.active) self(self, c.transform->gameObject(), index);
    };
    // Only active canvases are roots.
    for (Canvas* c : list) add(add, c->gameObject(), -1);
    plan.quiet = plan.layouts.empty() && plan.masks.empty() &&
                 std::all_of(plan.selectables.begin(), plan.selectables.end(), [](const Selectable* s) {
                     const std::type_info& type = typeid(*s);
                     return type == typeid(Selectable) || type == typeid(Button) || type == typeid(Slider);
                 });
    plan.built = true;
}

void CanvasSystem::Collect(std::vector<Root>& roots) {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> ownList;
    std::vector<Canvas*>& list = planBusy_ ? ownList : rootList_;
    list.clear();
    for (auto& c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) list.push_back(c.get());
    for (Canvas* c : list)
        if (!c->rectTransform()) c->gameObject()->AddComponent<RectTransform>();

    // A walk started from within a walk (by a component it refreshes) makes a plan of its own.
    std::unique_ptr<Plan> own;
    Plan* plan = nullptr;
    if (planBusy_) {
        own = std::make_unique<Plan>();
        plan = own.get();
    } else {
        if (!plan_) plan_ = std::make_unique<Plan>();
        plan = plan_.get();
    }
    if (!PlanHolds(*plan, list)) BuildPlan(*plan, list);
    const bool wasBusy = planBusy_;
    planBusy_ = true;
    // Only the system's own lists are kept from one walk to the next.
    const bool kept = plan == plan_.get() && &roots == &roots_;
    if (kept && plan->listsKept && plan->ListInputsHold()) {
        Resync(*plan, list);
        if (!plan->GroupInputsHold()) {
            Regroup(*plan, roots);
            Plan::Keep(plan->groupInputs, [plan](auto&& fn) { plan->GroupInputs(fn); });
        }
    } else {
        Replay(*plan, list, roots);
        plan->listsKept = kept && plan->quiet;
        if (plan->listsKept) plan->KeepInputs();
    }
    planBusy_ = wasBusy;
}

// The walk of a quiet plan whose lists stand: the same calls in the same order as Replay makes.
void CanvasSystem::Resync(Plan& plan, const std::vector<Canvas*>& list) {
    const int w = Screen::width, h = Screen::height;
    const size_t count = plan.nodes.size();
    size_t nextRoot = 0;
    for (size_t i = 0; i < count; ++i) {
        const Plan::Node& n = plan.nodes[i];
        Plan::Memo& memo = plan.memos[i];
        Rect parentRect;
        if (n.parent < 0) {
            Canvas* c = list[nextRoot++];
            c->ApplyScreen(w, h);
            parentRect = c->rectTransform()->parentRect();
        } else {
            parentRect = plan.rects[static_cast<size_t>(n.parent)];
        }
        RectTransform* rt = n.rt;
        if (rt && !memo.rootObject) memo.Sync(rt, parentRect);
        for (uint32_t k = 0; k < n.selectables.count; ++k)
            if (Selectable* sel = plan.selectables[n.selectables.begin + k]; sel->enabled()) sel->RefreshVisual();
        plan.rects[i] = rt ? memo.RectOf(rt, parentRect) : Rect{};
    }
}

// The groups' alpha and blocking of a quiet plan's lists, worked out again as Replay does.
void CanvasSystem::Regroup(Plan& plan, std::vector<Root>& roots) {
    const size_t count = plan.nodes.size();
    plan.contexts.clear();
    for (size_t i = 0; i < count; ++i) {
        const Plan::Node& n = plan.nodes[i];
        uint32_t context;
        if (n.parent < 0) {
            context = static_cast<uint32_t>(plan.contexts.size());
            plan.contexts.push_back(Context{});
        } else {
            context = plan.contextOf[static_cast<size_t>(n.parent)];
        }
        if (n.groups.count > 0) context = plan.GroupContext(n, context);
        plan.contextOf[i] = context;
    }
    for (Root& root : roots)
        for (Element& e : root.elements) {
            const Context& ctx = plan.contexts[e.context];
            e.alpha = ctx.alpha;
            e.blocks = ctx.blocks;
        }
}

// Nested canvases that sort on their own become roots of their own, inheriting the groups and
// clipping above them. The rectangle a node's RectTransform reads as its parent's is the one
// worked out at its parent: the parent's layout has run by then, and nothing below an object
// resizes it.
void CanvasSystem::Replay(Plan& plan, const std::vector<Canvas*>& list, std::vector<Root>& roots) {
    // Entries from the last walk are reused with their element lists emptied, not freed.
    size_t used = 0;
    auto addRoot = [&](Canvas* canvas, int order, size_t seq) {
        if (used == roots.size()) roots.push_back(Root{canvas, order, seq, {}});
        else {
            Root& r = roots[used];
            r.canvas = canvas;
            r.order = order;
            r.seq = seq;
            r.elements.clear();
        }
        return used++;
    };
    size_t seq = 0;
    const int w = Screen::width, h = Screen::height;
    const size_t count = plan.nodes.size();
    // Most objects leave the groups and clipping of their parent as they are: they share its
    // context instead of a copy.
    plan.contexts.clear();
    plan.contextOf.resize(count);
    plan.rects.resize(count);
    plan.rootOf.resize(count);
    plan.memos.resize(count);
    size_t nextRoot = 0;
    for (size_t i = 0; i < count; ++i) {
        const Plan::Node& n = plan.nodes[i];
        uint32_t context;
        size_t rootIndex;
        bool isRootObject;
        Rect parentRect;
        if (n.parent < 0) {
            Canvas* c = list[nextRoot++];
            c->ApplyScreen(w, h);
            rootIndex = addRoot(c, c->sortingOrder, seq++);
            isRootObject = true;
            parentRect = c->rectTransform()->parentRect();
            context = static_cast<uint32_t>(plan.contexts.size());
            plan.contexts.push_back(Context{});
        } else {
            const auto p = static_cast<size_t>(n.parent);
            context = plan.contextOf[p];
            rootIndex = plan.rootOf[p];
            isRootObject = false;
            parentRect = plan.rects[p];
        }
        RectTransform* rt = n.rt;
        LayoutGroup* layout = nullptr;
        bool mask = false;
        if (!n.plain) {
            if (!isRootObject)
                for (uint32_t k = 0; k < n.canvases.count; ++k)
                    if (Canvas* cv = plan.canvases[n.canvases.begin + k]; cv->enabled() && cv->overrideSorting) {
                        rootIndex = addRoot(cv, cv->sortingOrder, seq++);
                        isRootObject = true;
                        break;
                    }
            for (uint32_t k = 0; k < n.masks.count; ++k) mask = mask || plan.masks[n.masks.begin + k]->enabled();
            if (n.groups.count > 0 || mask) context = plan.GroupContext(n, context);
            for (uint32_t k = 0; k < n.layouts.count && !layout; ++k)
                if (LayoutGroup* l = plan.layouts[n.layouts.begin + k]; l->enabled()) layout = l;
        }
        Plan::Memo& memo = plan.memos[i];
        memo.rootObject = isRootObject;
        if (rt && !isRootObject) memo.Sync(rt, parentRect);
        if (layout) layout->Rebuild();
        const ClipRect ownClip = plan.contexts[context].clip;
        if (mask && rt) {
            Vector3 corners[4];
            rt->GetWorldCorners(corners);
            float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
            for (auto& p : corners) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            Context& own = plan.contexts[context];
            own.clip = own.clip.Intersect(x0, y0, x1, y1);
        }
        // Selectables and graphics are distinct components; a selectable's look never changes
        // whether a graphic is enabled, so refreshing them first gives the same elements.
        for (uint32_t k = 0; k < n.selectables.count; ++k)
            if (Selectable* sel = plan.selectables[n.selectables.begin + k]; sel->enabled()) sel->RefreshVisual();
        if (n.graphics.count > 0) {
            const Context& ctx = plan.contexts[context];
            std::vector<Element>& elements = roots[rootIndex].elements;
            for (uint32_t k = 0; k < n.graphics.count; ++k)
                if (Graphic* g = plan.graphics[n.graphics.begin + k]; g->enabled())
                    elements.push_back(Element{g, ctx.alpha, ctx.blocks, ownClip, context});
        }
        plan.contextOf[i] = context;
        plan.rootOf[i] = static_cast<uint32_t>(rootIndex);
        plan.rects[i] = rt ? memo.RectOf(rt, parentRect) : Rect{};
    }
    roots.resize(used, Root{nullptr, 0, 0, {}});
    // By order, then in walk order: an insertion sort keeps equal orders as they came, and the
    // roots are few.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && roots[j].order < roots[j - 1].order; --j) std::swap(roots[j], roots[j - 1]);
}

void CanvasSystem::UpdateLayout() {
    RootsLease lease(*this);
    std::vector<Root>& roots = lease.roots();
    Collect(roots);
}

// ---------------------------------------------------------------- drawing

void CanvasSystem::BuildDrawList(int windowWidth, int windowHeight, UIDrawList& out) {
    out.clear();
    RootsLease lease(*this);
    std::vector<Root>& roots = lease.roots();
    Collect(roots);
    float sw = static_cast<float>(std::max(1, Screen::width)), sh = static_cast<float>(std::max(1, Screen::height));
    float sx = windowWidth / sw, sy = windowHeight / sh;
    UIMesh mesh;
    std::vector<UIVertex> placed;
    std::vector<Box> bounds;  // window-pixel extent of each batch
    for (Root& root : roots) {
        for (Element& e : root.elements) {
            Graphic* g = e.graphic;
            float alpha = e.alpha * g->tint.a;
            if (!(alpha > 0.0f)) continue;
            if (g->drawsIn3D()) {
                AddViewBatch(*g, e.clip, sx, sy, sh, out, bounds);
                continue;
            }
            mesh.Clear();
            g->BuildMesh(mesh);
            for (auto& comp : g->gameObject()->components())
                if (auto* fx = ComponentCast<MeshEffect>(comp.get()); fx && fx->enabled()) fx->ModifyMesh(mesh);
            if (mesh.indices.empty()) continue;

            TexturePtr tex = g->mainTexture();
            bool alphaOnly = tex && g->alphaOnlyTexture();
            Vector4 clip(0.0f);
            if (e.clip.on)
                clip = Vector4(e.clip.x0 * sx, (sh - e.clip.y1) * sy, (e.clip.x1 - e.clip.x0) * sx,
                               std::max((e.clip.y1 - e.clip.y0) * sy, 1e-6f));
            if (e.clip.on && (e.clip.x1 <= e.clip.x0 || e.clip.y1 <= e.clip.y0)) continue;  // clipped away
            const Matrix4x4& m = g->transform()->localToWorldMatrix();
            Vector4 mul(g->tint.r, g->tint.g, g->tint.b, alpha);
            placed.clear();
            Box box{1e30f, 1e30f, -1e30f, -1e30f};
            for (const UIVertex& v : mesh.vertices) {
                Vector4 p = m * Vector4(v.position, 0.0f, 1.0f);
                UIVertex o;
                o.position = Vector2(p.x * sx, (sh - p.y) * sy);
                o.uv = v.uv;
                o.color = v.color * mul;
                placed.push_back(o);
                box.Add(o.position);
            }
            // Same texture as a batch a little further back: join it when nothing drawn since
            // then overlaps this element, so the picture is the same with fewer draws.
            size_t target = out.batches.size();
            for (size_t k = out.batches.size(), steps = 0; k-- > 0 && steps < 32; ++steps) {
                const UIDrawBatch& b = out.batches[k];
                if (!b.view && b.texture == tex && b.alphaOnlyTexture == alphaOnly && b.clip == clip) {
                    target = k;
                    break;
                }
                if (bounds[k].Overlaps(box)) break;
            }
            if (target == out.batches.size()) {
                UIDrawBatch b;
                b.texture = tex;
                b.alphaOnlyTexture = alphaOnly;
                b.clip = clip;
                out.batches.push_back(std::move(b));
                bounds.push_back(Box{1e30f, 1e30f, -1e30f, -1e30f});
            }
            UIDrawBatch& batch = out.batches[target];
            bounds[target].Add(box);
            auto base = static_cast<uint32_t>(batch.vertices.size());
            batch.vertices.insert(batch.vertices.end(), placed.begin(), placed.end());
            for (uint32_t i : mesh.indices) batch.indices.push_back(base + i);
        }
    }
}

// ---------------------------------------------------------------- ray casts

std::vector<UIRaycastHit> CanvasSystem::HitsIn(const std::vector<Root>& roots, const Vector2& screenPoint) {
    std::vector<UIRaycastHit> hits;
    for (auto r = roots.rbegin(); r != roots.rend(); ++r) {
        for (auto e = r->elements.rbegin(); e != r->elements.rend(); ++e) {
            Graphic* g = e->graphic;
            if (!g->raycastTarget || !e->blocks || !e->clip.Contains(screenPoint)) continue;
            Vector2 local;
            if (!ScreenToLocal(g->transform(), screenPoint, local)) continue;
            if (g->HitLocal(local)) hits.push_back(UIRaycastHit{g, g->gameObject()});
        }
    }
    return hits;
}

std::vector<UIRaycastHit> CanvasSystem::RaycastAll(const Vector2& screenPoint) {
    RootsLease lease(*this);
    std::vector<Root>& roots = lease.roots();
    Collect(roots);
    return HitsIn(roots, screenPoint);
}

std::vector<UIRaycastHit> CanvasSystem::RaycastAllAfterLayout(const std::function<Vector2()>& where) {
    RootsLease lease(*this);
    std::vector<Root>& roots = lease.roots();
    Collect(roots);
    const Vector2 point = where();
    return HitsIn(roots, point);
}

bool CanvasSystem::IsPointerOverUI(const Vector2& screenPoint) { return !RaycastAll(screenPoint).empty(); }

bool CanvasSystem::IsPointerOverUI() { return IsPointerOverUI(Input::mousePosition()); }

bool EventSystem::IsPointerOverUI() {
    CanvasSystem* s = CanvasSystem::Get();
    return s && s->IsPointerOverUI();
}

bool EventSystem::IsPointerOverUI(const Vector2& screenPoint) {
    CanvasSystem* s = CanvasSystem::Get();
    return s && s->IsPointerOverUI(screenPoint);
}

std::vector<UIRaycastHit> EventSystem::RaycastAll(const Vector2& screenPoint) {
    CanvasSystem* s = CanvasSystem::Get();
    return s ? s->RaycastAll(screenPoint) : std::vector<UIRaycastHit>{};
}

// ---------------------------------------------------------------- pointer events

void CanvasSystem::BeginFrame() {
    if (!eventsEnabled) {
        if (held_) ReleasePress(false, {});
        return;
    }
    ProcessPointer();
}

void CanvasSystem::ProcessPointer() {
    bool held = Input::GetMouseButton(0);
    bool down = Input::GetMouseButtonDown(0);
    Vector2 pos = Input::mousePosition();
    data_.delta = pos - data_.position;
    data_.position = pos;

    if (down && held_) ReleasePress(false, {});  // a release we never saw

    if (down) {
        auto hits = RaycastAll(pos);
        GameObject* top = hits.empty() ? nullptr : hits.front().gameObject;
        data_.pressPosition = pos;
        data_.pointerEnter = top;
        data_.dragging = false;
        GameObject* downHandler = FindHandler<IPointerDownHandler>(top);
        clickTarget_ = FindHandler<IPointerClickHandler>(top);
        dragTarget_ = FindHandler<IDragHandler>(top);
        press_ = downHandler ? downHandler : clickTarget_.get();
        data_.pointerPress = press_;
        held_ = true;
        dragging_ = false;
        Send<IPointerDownHandler>(downHandler, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
        return;
    }
    if (!held_) return;

    if (held) {
        if (GameObject* dragObj = dragTarget_.get(); dragObj && data_.delta != Vector2(0.0f)) {
            if (!dragging_) {
                bool threshold = true;
                Send<IDragHandler>(dragObj, [&](IDragHandler& h) { threshold = threshold && h.UseDragThreshold(); });
                if (!threshold || glm::length(pos - data_.pressPosition) >= kDragThreshold) {
                    dragging_ = true;
                    data_.dragging = true;
                    // Dragging something else than what took the press cancels the press.
                    if (press_.get() && press_.get() != dragObj) {
                        Send<IPointerUpHandler>(press_.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
                        press_ = nullptr;
                        clickTarget_ = nullptr;
                        data_.pointerPress = nullptr;
                    }
                    Send<IDragHandler>(dragObj, [&](IDragHandler& h) { h.OnBeginDrag(data_); });
                }
            }
            if (dragging_) Send<IDragHandler>(dragObj, [&](IDragHandler& h) { h.OnDrag(data_); });
        }
        if (GameObject* p = press_.get()) {
            if (auto sels = p->GetComponents<Selectable>(); !sels.empty()) {
                auto hits = RaycastAll(pos);
                data_.pointerEnter = hits.empty() ? nullptr : hits.front().gameObject;
                bool inside = HitChainContains(hits, p);
                for (Selectable* s : sels) s->SetPointerInside(inside);
            }
        }
        return;
    }

    auto hits = RaycastAll(pos);
    data_.pointerEnter = hits.empty() ? nullptr : hits.front().gameObject;
    ReleasePress(true, hits);
}

void CanvasSystem::ReleasePress(bool canClick, const std::vector<UIRaycastHit>& hits) {
    GameObject* pressed = press_.get();
    GameObject* click = clickTarget_.get();
    GameObject* drag = dragTarget_.get();
    bool wasDragging = dragging_;
    press_ = nullptr;
    clickTarget_ = nullptr;
    dragTarget_ = nullptr;
    held_ = false;
    dragging_ = false;
    data_.dragging = false;

    Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    if (canClick && click) {
        GameObject* top = hits.empty() ? nullptr : hits.front().gameObject;
        if (FindHandler<IPointerClickHandler>(top) == click)
            Send<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    if (wasDragging && drag) Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnEndDrag(data_); });
    data_.pointerPress = nullptr;
}

}  // namespace eng
