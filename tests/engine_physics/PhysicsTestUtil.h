/*
 * Builds the objects that physics tests need and steps the engine for them. Each builder creates
 * an object through the given engine, places it and adds its collider. Without a Rigidbody the
 * collider is static; Ball adds one and returns it, so a test can change the body before the first
 * step.
 */
#pragma once
// Small scene builders for the physics tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MeshData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace phys_test {

using namespace eng;

// Keeps every collision and trigger message its object receives.
struct ContactLog : Component {
    ENG_COMPONENT(ContactLog)
public:
    // Collisions are stored as copies, but the triggers are plain pointers, good only while those
    // colliders exist.
    std::vector<Collision> hits;
    std::vector<Collider*> triggers;
    void OnCollisionEnter(const Collision& c) override { hits.push_back(c); }
    void OnTriggerEnter(Collider* other) override { triggers.push_back(other); }
};

// A flat square of two triangles at y = 0, 2 * half wide.
inline MeshPtr FlatQuad(float half) {
    auto m = std::make_shared<MeshData>();
    m->name = "quad";
    m->positions = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    // The corners are ordered so that the cross product of each triangle's first two edges points
    // up (+y). Swapping two indices would turn the face over.
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// A ridge along z: flat top at y = 3 for |x| <= 1, slopes down to y = 0 at |x| = 3, 10 long.
inline MeshPtr Ridge() {
    auto m = std::make_shared<MeshData>();
    m->name = "ridge";
    const float xs[4] = {-3, -1, 1, 3};
    const float ys[4] = {0, 3, 3, 0};
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < 4; ++i) m->positions.push_back({xs[i], ys[i], z == 0 ? -5.0f : 5.0f});
    // Points 0 to 3 lie at z = -5 and 4 to 7 at z = 5, so i + 4 is the point across from i. For i
    // = 1 the corners 1, 2, 6 and 5 form the flat top. The winding matches FlatQuad, facing
    // outwards.
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t a = i, b = i + 1, c = i + 5, d = i + 4;
        m->indices.insert(m->indices.end(), {a, c, b, a, d, c});
    }
    return m;
}

inline GameObject* StaticBox(Engine& e, const std::string& name, const Vector3& pos, const Vector3& size,
                             int layer = 0) {
    GameObject* g = e.CreateObject(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    // The size is the full extent, centred on the position: a height of 1 at y = -0.5 puts the top
    // at 0.
    g->AddComponent<BoxCollider>()->size = size;
    return g;
}

inline GameObject* StaticMesh(Engine& e, const std::string& name, const MeshPtr& mesh, const Vector3& pos,
                              int layer = 0) {
    GameObject* g = e.CreateObject(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    g->AddComponent<MeshCollider>()->sharedMesh = mesh;
    return g;
}

inline Rigidbody* Ball(Engine& e, const std::string& name, const Vector3& pos, float radius = 0.5f, float mass = 1.0f) {
    GameObject* g = e.CreateObject(name);
    g->transform()->SetPosition(pos);
    g->AddComponent<SphereCollider>()->radius = radius;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = mass;
    // With no angular damping, a spin set by a test is not slowed by it.
    rb->angularDrag = 0.0f;
    return rb;
}

inline void Steps(Engine& e, int frames) {
    // Each frame is 0.02 s, so 50 frames make one second.
    for (int i = 0; i < frames; ++i) e.Frame(0.02f);
}

inline float RayDownY(const Vector3& from, int mask = Physics::AllLayers) {
    RaycastHit hit;
    // A miss gives a height far below the test shapes, so a comparison with an expected height
    // fails clearly.
    if (!Physics::Raycast(from, vec3::down, hit, 1000.0f, mask)) return -1e9f;
    return hit.point.y;
}

}  // namespace phys_test
