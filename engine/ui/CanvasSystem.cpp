#include "engine/ui/CanvasSystem.h"

#include <algorithm>
#include <cmath>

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
}

// ---------------------------------------------------------------- traversal

void CanvasSystem::Collect(std::vector<Root>& roots) {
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
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    size_t seq = 0;

    // Walks one object of a root's subtree. Nested canvases that sort on their own become
    // roots of their own, inheriting the groups and clipping above them.
    // parentRect is what the object's RectTransform would read as its parent's rectangle: the
    // parent's layout has run by then, and nothing below an object resizes it.
    auto visit = [&](auto& self, GameObject* go, Context ctx, size_t rootIndex, bool isRootObject,
                     const Rect& parentRect) -> void {
        if (!go->activeInHierarchy()) return;
        RectTransform* rt = go->GetComponent<RectTransform>();
        // Most objects hold their transform, a rectangle and graphics only: then there is no
        // canvas, group, layout, mask or selectable to look for (those are component classes of
        // their own, never also a graphic or a rectangle).
        size_t graphics = 0;
        go->ForEachComponent<Graphic>([&](Graphic*) { ++graphics; });
        const bool plain = go->components().size() == 1 + (rt ? 1u : 0u) + graphics;
        if (!isRootObject && !plain) {
            Canvas* nested = nullptr;
            go->ForEachComponent<Canvas>([&](Canvas* cv) {
                if (!nested && cv->enabled() && cv->overrideSorting) nested = cv;
            });
            if (nested) {
                size_t index = addRoot(nested, nested->sortingOrder, seq++);
                self(self, go, ctx, index, true, parentRect);
                return;
            }
        }
        LayoutGroup* layout = nullptr;
        bool mask = false;
        if (!plain) {
            go->ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
                if (!g->enabled()) return;
                if (g->ignoreParentGroups) {
                    ctx.alpha = g->alpha;
                    ctx.blocks = g->blocksRaycasts;
                } else {
                    ctx.alpha *= g->alpha;
                    ctx.blocks = ctx.blocks && g->blocksRaycasts;
                }
            });
            go->ForEachComponent<LayoutGroup>([&](LayoutGroup* l) {
                if (l->enabled() && !layout) layout = l;
            });
            go->ForEachComponent<RectMask>([&](RectMask* m) { mask = mask || m->enabled(); });
        }
        if (rt && !isRootObject) rt->SyncTransform(parentRect);
        if (layout) layout->Rebuild();
        ClipRect ownClip = ctx.clip;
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
            ctx.clip = ctx.clip.Intersect(x0, y0, x1, y1);
        }
        // Selectables and graphics are distinct components; a selectable's look never changes
        // whether a graphic is enabled, so refreshing them first gives the same elements.
        if (!plain)
            go->ForEachComponent<Selectable>([](Selectable* sel) {
                if (sel->enabled()) sel->RefreshVisual();
            });
        go->ForEachComponent<Graphic>([&](Graphic* g) {
            if (g->enabled()) roots[rootIndex].elements.push_back(Element{g, ctx.alpha, ctx.blocks, ownClip});
        });
        const Rect ownRect = rt ? rt->RectWithin(parentRect) : Rect{};
        for (Transform* child : go->transform()->children())
            self(self, child->gameObject(), ctx, rootIndex, false, ownRect);
    };

    int w = Screen::width, h = Screen::height;
    std::vector<Canvas*> list;
    for (auto& c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) list.push_back(c.get());
    for (Canvas* c : list) {
        if (!c->rectTransform()) c->gameObject()->AddComponent<RectTransform>();
        c->ApplyScreen(w, h);
        size_t index = addRoot(c, c->sortingOrder, seq++);
        visit(visit, c->gameObject(), Context{}, index, true, c->rectTransform()->parentRect());
    }
    roots.resize(used, Root{nullptr, 0, 0, {}});
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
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
