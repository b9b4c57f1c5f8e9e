#pragma once
#include <memory>

#include "engine/core/EngineSystem.h"

namespace eng {

namespace physics_detail {
class WorldImpl;
}

// The engine module that owns the Bullet world. One exact step per FixedStep: transforms moved by
// code are pushed to the world, forces and damping are applied, Bullet steps, bodies are written
// back to their transforms, then OnCollisionEnter / OnTriggerEnter are sent for contact pairs that
// did not touch in the previous step. Everything is iterated in creation order, so the same inputs
// give the same results, bit for bit.
class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;
    void OnComponentEnabled(Component* c) override;
    void OnComponentDisabled(Component* c, bool objectDeactivated) override;
    void OnComponentDestroyed(Component* c) override;
    void OnSceneUnloaded() override;

    struct Stats {
        int bodies = 0;           // rigid bodies in the world
        int staticColliders = 0;  // colliders without a rigid body
        int bodyColliders = 0;    // colliders that are part of a body's shape
        int followers = 0;        // triggers and meshes that ride on a body
        int manifolds = 0;        // contact manifolds after the last step
    };
    Stats stats() const;

    physics_detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace eng
