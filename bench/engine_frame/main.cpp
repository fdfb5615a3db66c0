// One frame's dispatch over 10,000 objects with three behaviours each, against a plain
// loop of the same virtual calls; and instantiating and destroying 1,000 small
// templates per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Templates.h"

using namespace kemudi;

namespace {
// The per-frame work a small game script does: a little arithmetic on its own state.
// Three kinds with their own bodies, as a scene has many kinds of component.
class Work : public Behaviour {
public:
    float value = 0;
    // Plain entry points for the floor loop (virtual calls, as the runtime makes).
    void Tick() { Update(); }
    void TickLate() { LateUpdate(); }
    void TickFixed() { FixedUpdate(); }
};
class WorkA final : public Work {
    void Update() override { value = value * 0.5f + 1.0f; }
    void LateUpdate() override { value += 0.25f; }
    void FixedUpdate() override { value -= 0.125f; }
};
class WorkB final : public Work {
    void Update() override { value = value * 0.25f + 2.0f; }
    void LateUpdate() override { value += 0.5f; }
    void FixedUpdate() override { value -= 0.25f; }
};
class WorkC final : public Work {
    void Update() override { value = value * 0.75f + 3.0f; }
    void LateUpdate() override { value += 0.75f; }
    void FixedUpdate() override { value -= 0.375f; }
};

constexpr int kObjects = 10000;

// 10,000 objects with one behaviour of each kind, started.
void Populate(Runtime& rt) {
    for (int i = 0; i < kObjects; ++i) {
        auto& go = GameObject::Create("Obj");
        go.AddComponent<WorkA>();
        go.AddComponent<WorkB>();
        go.AddComponent<WorkC>();
    }
    rt.Frame(0.0f);
}

void BM_RuntimeFrame(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime rt;
    Populate(rt);
    // One frame of 0.02 s: FixedUpdate, Update and LateUpdate on every behaviour.
    for (auto _ : state) rt.Frame(0.02f);
    state.counters["calls_per_frame"] = kObjects * 3 * 3;
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

// The floor: the same behaviour objects and the same three virtual calls each, in a
// plain loop with no runtime around them.
void BM_PlainVirtualLoop(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime rt;
    Populate(rt);
    std::vector<Work*> all;
    for (Component* c : rt.AllComponents()) all.push_back(static_cast<Work*>(c));
    for (auto _ : state) {
        for (auto* w : all) w->TickFixed();
        for (auto* w : all) w->Tick();
        for (auto* w : all) w->TickLate();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

void BM_InstantiateDestroy1000(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime rt;
    Templates::Register("Small", [](GameObject& root) {
        root.AddComponent<WorkA>();
        GameObject::Create("Child", &root.transform()).AddComponent<WorkB>();
    });
    SceneManager::Register("Bench", [](Scene&) {});
    SceneManager::Load("Bench");
    rt.Frame(0.0f);
    std::vector<GameObject*> made;
    for (auto _ : state) {
        made.clear();
        for (int i = 0; i < 1000; ++i) made.push_back(Instantiate("Small", Vec3(i, 0, 0)));
        for (auto* g : made) Destroy(*g);
        rt.Frame(0.016f);
    }
}
BENCHMARK(BM_InstantiateDestroy1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
