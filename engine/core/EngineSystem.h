#pragma once

namespace eng {

class Component;
class Engine;

// A module of the engine (physics, timed sequences, tweens, rendering, audio) that the
// frame loop drives and tells about components going away.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // First thing of a frame, after the clocks advanced: input is polled here.
    virtual void BeginFrame() {}
    // After every FixedUpdate of one fixed step: the physics step and its collision events.
    virtual void FixedStep(float /*dt*/) {}
    // After all Update callbacks: timed sequences and tweens resume here.
    virtual void AfterUpdate() {}
    // After LateUpdate: cameras cull and draw.
    virtual void Render() {}
    // Last thing of the frame, before deferred destroys: "end of frame" waits resume.
    virtual void EndOfFrame() {}
    // The component's object left the active hierarchy (or the component was disabled).
    virtual void OnComponentDisabled(Component*, bool /*objectDeactivated*/) {}
    virtual void OnComponentEnabled(Component*) {}
    // The component is about to be freed.
    virtual void OnComponentDestroyed(Component*) {}
    // A scene is being torn down (after every object's OnDestroy).
    virtual void OnSceneUnloaded() {}
};

}  // namespace eng
