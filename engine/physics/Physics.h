#pragma once
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace eng {

namespace physics_detail {
class WorldImpl;
}

// Queries and settings of the current engine's physics world.
//
// Ray and sphere casts see the world as the last physics step left it, plus objects switched on or
// off since and rigid bodies (with their colliders) moved by code; a static collider moved by code
// and edited collider settings are seen from the next step (or after SyncTransforms). Layer masks are bit masks of GameObject::layer (an int works
// too). A ray that starts inside a convex collider does not hit that collider. Triggers are not
// hit unless SetQueriesHitTriggers(true).
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // First hit along the ray (direction need not be unit length).
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        LayerMask layerMask = DefaultRaycastLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        LayerMask layerMask = DefaultRaycastLayers);
    struct Ray {
        Vector3 origin{0.0f};
        Vector3 direction{0.0f};
        float maxDistance = Infinity;
    };
    // Several rays with one mask, for rays cast back to back with nothing changed in between:
    // one look through the broadphase for the box around them all, then each ray against what
    // lies in it. found[i] and hits[i] are what Raycast would give for rays[i] (the spans must be
    // as long as rays). Shares one sync with the casts of an open QueryBatch, like a batch does.
    static void RaycastEach(std::span<const Ray> rays, std::span<RaycastHit> hits, std::span<bool> found,
                            LayerMask layerMask = DefaultRaycastLayers);
    // Every collider along the ray (its nearest point each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity, LayerMask layerMask = DefaultRaycastLayers);
    // A sphere swept along the ray; colliders that the sphere overlaps at its start are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, LayerMask layerMask = DefaultRaycastLayers);

    // The pair stops (or starts again) colliding from the next step. Kept until either collider is
    // destroyed, also while one of them is switched off.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(Collider* a, Collider* b);
    // Layers 0..31; a layer may ignore itself.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // A number that moves on whenever what a cast could see may have changed: a step, objects
    // switched on or off, bodies moved or reshaped by code, SyncTransforms, the trigger switch.
    // Asking brings the world up to date as a cast does (once per open batch, like its casts).
    // The same number again: the same casts give the same answers, unless an object's layer was
    // changed in between (layers are read as the casts go).
    static uint64_t WorldChanges();

    // Pushes every transform change and edited setting to the physics world now (otherwise done
    // at each step).
    static void SyncTransforms();

    // Casts made while a batch is open share one look at what code changed since the last
    // step (the first cast's): for several casts in a row with no body, collider or transform
    // changed in between. Objects switched on or off in between are still seen.
    class QueryBatch {
    public:
        QueryBatch();
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;

    private:
        physics_detail::WorldImpl* world_;
    };
};

}  // namespace eng
