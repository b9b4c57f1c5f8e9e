#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/gfx/UIDraw.h"
#include "engine/math/Vector.h"
#include "engine/ui/UIEvents.h"

namespace eng {

class Canvas;
class Engine;
class Graphic;
class GameObject;

struct UIRaycastHit {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
};

// The interface module: lays out every active canvas, hands the renderer its triangles and
// turns the primary pointer into pointer events.
//
// Each frame, first thing after input is polled (BeginFrame), the pointer is ray cast against
// the interface and the events go out: down and up to the handlers found from the topmost hit
// element upwards, click when released over the handler that took the press, drag while held.
//
// The renderer asks for the frame's triangles with BuildDrawList after LateUpdate.
class CanvasSystem : public EngineSystem {
public:
    static constexpr float kDragThreshold = 10.0f;  // pixels

    explicit CanvasSystem(Engine& engine);
    ~CanvasSystem() override;
    // The current engine's canvas system (null without an engine).
    static CanvasSystem* Get();

    // Screen size, canvas scaling, layout groups and anchoring of every active canvas.
    void UpdateLayout();
    // The interface's triangles for a window of that size (pixels, origin top-left), in drawing
    // order: canvases by sortingOrder (then hierarchy order), elements in hierarchy order.
    // An element joins an earlier batch of its texture when nothing drawn since overlaps it
    // (same picture, fewer draws). Clears `out` first.
    void BuildDrawList(int windowWidth, int windowHeight, UIDrawList& out);

    // Every raycast-target element under a screen point (pixels, origin bottom-left), topmost
    // first. Skips inactive objects, disabled graphics, elements below canvas groups that do not
    // block raycasts, and elements clipped away by a RectMask.
    std::vector<UIRaycastHit> RaycastAll(const Vector2& screenPoint);
    // UpdateLayout then RaycastAll in one walk: `where` is asked for the point once the
    // interface is laid out (a button's centre, say).
    std::vector<UIRaycastHit> RaycastAllAfterLayout(const std::function<Vector2()>& where);
    bool IsPointerOverUI(const Vector2& screenPoint);
    // At the current pointer position.
    bool IsPointerOverUI();

    // Pointer events on (default) or off.
    bool eventsEnabled = true;
    // The object holding the current press, if any.
    GameObject* pressedObject() const { return press_.get(); }
    const PointerEventData& pointer() const { return data_; }

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

    void BeginFrame() override;
    void OnSceneUnloaded() override;

private:
    struct Element;
    struct Root;
    struct Plan;
    void Collect(std::vector<Root>& roots);
    // The walk's structure is kept from one walk to the next while it holds (see Plan).
    static bool PlanHolds(const Plan& plan, const std::vector<Canvas*>& list);
    static void BuildPlan(Plan& plan, const std::vector<Canvas*>& list);
    static void Replay(Plan& plan, const std::vector<Canvas*>& list, std::vector<Root>& roots);
    static void Resync(Plan& plan, const std::vector<Canvas*>& list);
    static void Regroup(Plan& plan, std::vector<Root>& roots);
    std::unique_ptr<Plan> plan_;
    bool planBusy_ = false;
    std::vector<Canvas*> rootList_;  // the root canvases of the walk under way
    static std::vector<UIRaycastHit> HitsIn(const std::vector<Root>& roots, const Vector2& screenPoint);
    // The lists a walk fills, kept from one walk to the next to reuse their room (a walk that
    // starts while another's lists are in use gets fresh ones).
    class RootsLease;
    std::vector<Root> roots_;
    bool rootsLent_ = false;
    void ProcessPointer();
    void ReleasePress(bool canClick, const std::vector<UIRaycastHit>& hits);

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    PointerEventData data_;
    Ref<GameObject> press_;  // took the down event (or the click handler when none did)
    Ref<GameObject> clickTarget_;
    Ref<GameObject> dragTarget_;
    bool held_ = false;
    bool dragging_ = false;
};

// The pointer-over-interface test: whether the current pointer position is over any element
// of the interface that takes the pointer (see CanvasSystem::RaycastAll).
class EventSystem {
public:
    static bool IsPointerOverUI();
    static bool IsPointerOverUI(const Vector2& screenPoint);
    static std::vector<UIRaycastHit> RaycastAll(const Vector2& screenPoint);
};

}  // namespace eng
