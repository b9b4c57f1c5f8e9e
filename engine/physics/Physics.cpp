/*
 * Static front to the current engine's physics world. Calls look the world up through World() and
 * forward to it, so they follow whichever engine is current. With no engine or no PhysicsWorld,
 * casts report no hit, setters do nothing and gravity() gives a default. A QueryBatch instead
 * keeps the pointer it found when opened, so it must not outlive that world.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace eng {

namespace {
physics_detail::WorldImpl* World() {
    Engine* e = Engine::Current();
    PhysicsWorld* pw = e ? e->GetSystem<PhysicsWorld>() : nullptr;
    return pw ? &pw->impl() : nullptr;
}
}  // namespace

Physics::QueryBatch::QueryBatch() : world_(World()) {
    if (world_) ++world_->queryBatches;
}

// Batches may nest: the count drops on the world that was counted up, even if the current engine
// has changed since, and the prepared flag falls with the last one to close.
Physics::QueryBatch::~QueryBatch() {
    if (world_ && --world_->queryBatches == 0) world_->batchPrepared = false;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask) {
    // A hit fills every field of the record: only a miss clears it.
    auto* w = World();
    if (w && w->Raycast(origin, direction, maxDistance, layerMask.value, &hit, nullptr)) return true;
    hit = RaycastHit{};
    return false;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask) {
    auto* w = World();
    // With neither a record nor a list to fill, just the yes or no comes back.
    return w && w->Raycast(origin, direction, maxDistance, layerMask.value, nullptr, nullptr);
}

void Physics::RaycastEach(std::span<const Ray> rays, std::span<RaycastHit> hits, std::span<bool> found,
                          LayerMask layerMask) {
    // The shortest span sets the count: 4 rays with room for 3 hits cast the first 3.
    size_t n = std::min({rays.size(), hits.size(), found.size()});
    if (auto* w = World()) {
        w->RaycastEach(rays.first(n), hits, found, layerMask.value);
        return;
    }
    // Without a world the first n results are still written, so no stale hit is left in them.
    for (size_t i = 0; i < n; ++i) {
        hits[i] = RaycastHit{};
        found[i] = false;
    }
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask layerMask) {
    std::vector<RaycastHit> out;
    if (auto* w = World()) w->Raycast(origin, direction, maxDistance, layerMask.value, nullptr, &out);
    return out;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask layerMask) {
    auto* w = World();
    if (w && w->SphereCast(origin, radius, direction, maxDistance, layerMask.value, hit)) return true;
    hit = RaycastHit{};
    return false;
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (auto* w = World()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) {
    auto* w = World();
    return w && w->IsIgnored(a, b);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (auto* w = World()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    auto* w = World();
    return w && w->LayersIgnored(layer1, layer2);
}

Vector3 Physics::gravity() {
    auto* w = World();
    return w ? w->gravity : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& g) {
    // A vector that fails the finite test is dropped and the current gravity stays.
    if (!physics_detail::IsFinite(g)) return;
    if (auto* w = World()) w->gravity = g;
}

bool Physics::queriesHitTriggers() {
    auto* w = World();
    return w && w->queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    auto* w = World();
    if (!w) return;
    // Setting the value it already has does not count as a change, so results cached against
    // WorldChanges() stay valid.
    if (w->queriesHitTriggers != hit) w->Changed();
    w->queriesHitTriggers = hit;
}

uint64_t Physics::WorldChanges() {
    auto* w = World();
    if (!w) return 0;
    // Must come before changes() is read, or moves made by code since the last look would be
    // missing from the number.
    w->PrepareBatchedQuery();
    return w->changes();
}

void Physics::SyncTransforms() {
    if (auto* w = World()) w->SyncTransforms();
}

}  // namespace eng
