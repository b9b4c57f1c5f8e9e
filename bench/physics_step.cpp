// Cost of one physics step in a race-sized scene: 6 capsule boats driving down a course of 80
// static colliders (40 water meshes with waves, 40 side walls), all in the world at once.
// Prints the median time per step (median_us) next to Google Benchmark's own mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MeshData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace eng;

namespace {

// Together with kPieceLength this makes a course of 40 x 30 = 1200 units along z.
constexpr int kPieces = 40;
constexpr float kPieceLength = 30.0f;
constexpr int kBoats = 6;

// A 12 x 30 water surface of 8 x 20 quads with a swell across the middle, like a wave piece.
MeshPtr WaterPiece() {
    auto m = std::make_shared<MeshData>();
    m->name = "water";
    const int nx = 8, nz = 20;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) {
            float fz = kPieceLength * static_cast<float>(z) / nz;
            // A bell curve over z: 1.5 high at fz = 15, about 0.49 at 12 and 18, and practically 0
            // at both ends, so neighbouring pieces meet level.
            float h = 1.5f * std::exp(-(fz - 15.0f) * (fz - 15.0f) / 8.0f);
            m->positions.push_back({-6.0f + 12.0f * static_cast<float>(x) / nx, h, fz});
        }
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // Vertices lie in rows of nx + 1 = 9, so c is the vertex one row further along z from
            // a. The first quad has a = 0, b = 1, c = 9, d = 10 and gives triangles 0, 9, 1 and 1,
            // 9, 10, both wound the same way. In all there are 189 vertices and 320 triangles.
            uint32_t a = static_cast<uint32_t>(z * (nx + 1) + x), b = a + 1, c = a + nx + 1, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// The engine owns the objects; boats and physics are plain pointers into it, valid as long as the
// Race lives. The constructor builds the course and settles the boats, then each Step call
// advances the scene by one physics step.
struct Race {
    Engine engine;
    std::vector<Rigidbody*> boats;
    PhysicsWorld* physics = nullptr;
    int step = 0;

    Race() {
        MeshPtr water = WaterPiece();
        for (int i = 0; i < kPieces; ++i) {
            GameObject* piece = engine.CreateObject("piece");
            piece->transform()->SetPosition({0, 0, kPieceLength * static_cast<float>(i)});
            piece->layer = 4;
            piece->AddComponent<MeshCollider>()->sharedMesh = water;
            GameObject* wall = engine.CreateObject("wall", piece->transform());
            // Walls alternate sides: even pieces have theirs at x = -6.5, odd ones at 6.5. Being 1
            // wide, each has its inner face at the water's edge, 6 from the centre.
            wall->transform()->SetLocalPosition({i % 2 ? 6.5f : -6.5f, 1, kPieceLength * 0.5f});
            wall->layer = 5;
            wall->AddComponent<BoxCollider>()->size = {1, 2, kPieceLength};
        }
        for (int i = 0; i < kBoats; ++i) {
            GameObject* g = engine.CreateObject("boat");
            g->layer = 8;
            g->transform()->SetPosition({-4.0f + 1.6f * static_cast<float>(i), 1.0f, 2.0f * static_cast<float>(i)});
            auto* cap = g->AddComponent<CapsuleCollider>();
            cap->direction = 2;
            auto* rb = g->AddComponent<Rigidbody>();
            rb->mass = 1.0f;
            rb->angularDrag = 2.0f;
            boats.push_back(rb);
        }
        // Must be set before the settling loop, since Step goes through this pointer. Settling
        // leaves step at 100, and the measured steps carry on from there.
        physics = engine.GetSystem<PhysicsWorld>();
        for (int i = 0; i < 100; ++i) Step(Rays::None);  // settle onto the water
    }

    void Drive() {
        for (size_t i = 0; i < boats.size(); ++i) {
            Rigidbody* rb = boats[i];
            Vector3 p = rb->position();
            // The limit is 30 x 38 = 1140, where the last two pieces begin, so boats never run out
            // of course however many steps the benchmark takes. The boat keeps its x and loses its
            // speed.
            if (p.z > kPieceLength * (kPieces - 2) || p.y < -5.0f) {
                rb->SetPosition({p.x, 2.0f, 2.0f});  // back to the start, as a revive does
                rb->SetVelocity(vec3::zero);
            }
            // Adding i shifts each boat's phase by one radian, so they don't all steer alike. One
            // full swing takes about 483 steps.
            float steer = std::sin(0.013f * static_cast<float>(step) + static_cast<float>(i));
            // The -2 x p.x term pulls towards the centre line: at full steer the sideways forces
            // balance at x = 4, inside the walls.
            rb->AddForce({8.0f * steer - 2.0f * p.x, 0, 40.0f});
            // Drag by hand, keeping 0.9696 of the velocity per step. The 0.02 has to match the
            // time passed to FixedStep. With mass 1, a push of 40 adds 0.8 per step, so forward
            // speed levels off near 26 if contacts are ignored.
            rb->SetVelocity(rb->velocity() * (1.0f - 1.52f * 0.02f));
        }
    }

    // The rays a boat casts in its physics step: surface, stern and bow probes, five ceiling probes;
    // together: the probes in one RaycastEach and the ceiling probes in another, as the boats do.
    void BoatRays(bool together) {
        // Layers 4 and 5 are the water and the walls. Boats are on layer 8, so no ray can hit a
        // boat's own capsule.
        const int solid = (1 << 4) | (1 << 5);
        for (Rigidbody* rb : boats) {
            Vector3 p = rb->position();
            Quaternion q = rb->rotation();
            RaycastHit hit;
            benchmark::DoNotOptimize(Physics::Raycast(p + Vector3(0, 1000, 0), vec3::down, hit, 2000.0f, solid));
            Vector3 down = q * vec3::down;
            Physics::Ray rays[7] = {{p + q * Vector3(0, 0, -0.8f), down, 1.0f},
                                    {p + q * Vector3(0, 0, 0.8f), down, 1.0f}};
            // Fills slots 2 to 6 from front to back, at z = 0.5, 0.3, 0.1, -0.1 and -0.3 in the
            // boat's own space.
            for (int k = 5; k >= 1; --k)
                rays[7 - k] = {p + q * Vector3(0, 0, -0.5f + 0.2f * static_cast<float>(k)), q * vec3::up, 0.6f};
            if (together) {
                RaycastHit hits[7];
                bool found[7];
                Physics::RaycastEach(std::span(rays, 2), std::span(hits, 2), std::span(found, 2), solid);
                Physics::RaycastEach(std::span(rays + 2, 5), std::span(hits + 2, 5), std::span(found + 2, 5), solid);
                benchmark::DoNotOptimize(found);
                continue;
            }
            for (const Physics::Ray& r : rays)
                benchmark::DoNotOptimize(Physics::Raycast(r.origin, r.direction, hit, r.maxDistance, solid));
        }
    }

    enum class Rays { None, OneByOne, Together };
    // Forces go in first and the rays are cast before the world moves, so they see the poses left
    // by the previous step.
    void Step(Rays rays) {
        Drive();
        if (rays != Rays::None) BoatRays(rays == Rays::Together);
        physics->FixedStep(0.02f);
        ++step;
    }
};

void Measure(benchmark::State& state, Race::Rays rays) {
    Race race;
    std::vector<double> us;
    // Room for 65536 samples up front; growing the vector would fall outside t0 to t1 but inside
    // Google Benchmark's own mean.
    us.reserve(1 << 16);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        race.Step(rays);
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        // Indexes into the sorted times: with 1000 samples the median is entry 500 and p99 is
        // entry 990.
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
    auto s = race.physics->stats();
    state.counters["statics"] = s.staticColliders;
    state.counters["bodies"] = s.bodies;
    state.counters["manifolds"] = s.manifolds;
}

void BM_PhysicsStep(benchmark::State& state) { Measure(state, Race::Rays::None); }
void BM_PhysicsStepWithBoatRays(benchmark::State& state) { Measure(state, Race::Rays::OneByOne); }
void BM_PhysicsStepWithBoatRaysTogether(benchmark::State& state) { Measure(state, Race::Rays::Together); }

}  // namespace

BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsStepWithBoatRays)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsStepWithBoatRaysTogether)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_MAIN();
