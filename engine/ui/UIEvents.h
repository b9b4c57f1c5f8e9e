#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace eng {

// A list of callbacks, the interface's events (a button's onClick, a slider's onValueChanged).
// Listeners are copied when a template is cloned: capture eng::Ref<...> (never raw pointers)
// in them, and a clone's listener points at the clone's own objects.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        listeners_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Listeners added or removed by a listener take effect from the next Invoke.
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& e : copy)
            if (e.fn) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

// The primary pointer as the interface sees it. Positions are screen pixels, origin bottom-left.
struct PointerEventData {
    Vector2 position{0.0f};
    Vector2 delta{0.0f};  // since the previous frame
    Vector2 pressPosition{0.0f};
    bool dragging = false;
    Ref<GameObject> pointerPress;  // the object that took the press, if any
    Ref<GameObject> pointerEnter;  // topmost object under the pointer now
};

// Components receive pointer events by also deriving from these. The event goes to the first
// object, from the topmost hit element up through its parents, with an enabled component that
// handles it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
// Released over the same handler that took the press.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    // Dragging starts once the pointer has moved kDragThreshold pixels from the press, unless
    // the handler wants every move from the start (a slider).
    virtual bool UseDragThreshold() const { return true; }
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData& e) = 0;
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace eng
