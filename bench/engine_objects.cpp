// Costs of the object system: cloning a large template and one frame of many objects.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {
struct Spinner : eng::Component {
    ENG_COMPONENT(Spinner)
public:
    float angle = 0;
    eng::Ref<eng::Transform> target;
    void Update() override { angle += 1.0f; }
};
struct Data : eng::Component {
    ENG_COMPONENT(Data)
public:
    int value = 0;
    eng::Ref<eng::GameObject> sibling;
};

// 200 objects (a root, 19 groups of 10 + 10 leaves) with 400 components between them.
eng::GameObject* buildTemplate(eng::Engine& e) {
    // Created objects are counted from 1, the root. Counts 1, 11, 21 up to 191 open a new group
    // under the root, and the rest become leaves of the latest group, giving 20 groups: 19 with 9
    // leaves and the last with 8.
    eng::GameObject* root = e.CreateTemplate("root");
    eng::GameObject* group = root;
    int objects = 1;
    while (objects < 200) {
        if (objects % 10 == 1) group = e.CreateTemplate("group", root->transform());
        else e.CreateTemplate("leaf", group->transform());
        ++objects;
    }
    int components = 0;
    root->VisitHierarchy(true, [&](eng::GameObject* g) {
        auto* s = g->AddComponent<Spinner>();
        // Both refs point inside the template itself, one to the root and one to the object's own
        // GameObject, so a copy has internal references to handle as well as plain values.
        s->target = root->transform();
        auto* d = g->AddComponent<Data>();
        d->sibling = g;
        components += 2;
        return true;
    });
    return root;
}
}  // namespace

static void BM_Instantiate200ObjectTemplate(benchmark::State& state) {
    eng::Engine engine;
    eng::GameObject* tpl = buildTemplate(engine);
    for (auto _ : state) {
        eng::GameObject* copy = engine.Instantiate(tpl);
        benchmark::DoNotOptimize(copy);
        // Removing the copy happens with the clock stopped, so Instantiate alone is timed.
        state.PauseTiming();
        engine.Destroy(copy);
        engine.Frame(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate200ObjectTemplate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_Frame5000Objects(benchmark::State& state) {
    eng::Engine engine;
    for (int i = 0; i < 5000; ++i) engine.CreateObject("o")->AddComponent<Spinner>();
    // One frame runs before the loop, which keeps first-frame work out of the figure.
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_Frame5000Objects)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
