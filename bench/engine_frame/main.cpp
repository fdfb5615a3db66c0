// One frame's dispatch over 10,000 objects with three behaviours each and one component
// that has no per-frame hooks (as a mesh or a collider), against a plain loop of the
// behaviours' virtual calls; and instantiating and destroying 1,000 small templates per
// frame. After the Google Benchmark runs, the frame and the floor run in turns on the
// same objects (so the machine's drift falls on both) and the last line is a JSON object:
// the median ratio of frame over floor and its range, and the heap allocations a frame
// makes once running.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/JsonLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Templates.h"

using namespace kemudi;

// Every allocation of the process is counted. (GCC takes the replaced pair for a
// mismatch once they are inlined into each other.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> gAllocations{0};
}  // namespace
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

// Data the frame never calls, as a mesh filter or a collider.
class Inert final : public Component {
public:
    float data[4] = {};
};

constexpr int kObjects = 10000;

// 10,000 objects with one behaviour of each kind and an inert component, started.
void Populate(Runtime& rt) {
    for (int i = 0; i < kObjects; ++i) {
        auto& go = GameObject::Create("Obj");
        go.AddComponent<WorkA>();
        go.AddComponent<Inert>();
        go.AddComponent<WorkB>();
        go.AddComponent<WorkC>();
    }
    rt.Frame(0.0f);
}

// The behaviours, in creation order, for the floor.
std::vector<Work*> Behaviours(Runtime& rt) {
    std::vector<Work*> all;
    for (Component* c : rt.AllComponents())
        if (auto* w = dynamic_cast<Work*>(c)) all.push_back(w);
    return all;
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
    const std::vector<Work*> all = Behaviours(rt);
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The frame and the floor in turns of 50 frames on the very same objects.
void Interleaved() {
    using Clock = std::chrono::steady_clock;
    constexpr int kTurns = 21, kFrames = 50;
    Log::SetConsole(false);
    Runtime rt;
    Populate(rt);
    const std::vector<Work*> all = Behaviours(rt);
    auto perFrameUs = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::micro>(b - a).count() / kFrames;
    };
    std::vector<double> ours, floor, ratios;
    for (int turn = 0; turn < kTurns; ++turn) {
        const auto t0 = Clock::now();
        for (int f = 0; f < kFrames; ++f) rt.Frame(0.02f);
        const auto t1 = Clock::now();
        for (int f = 0; f < kFrames; ++f) {
            for (auto* w : all) w->TickFixed();
            for (auto* w : all) w->Tick();
            for (auto* w : all) w->TickLate();
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        ours.push_back(perFrameUs(t0, t1));
        floor.push_back(perFrameUs(t1, t2));
        ratios.push_back(ours.back() / floor.back());
    }
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    const long before = gAllocations.load();
    for (int f = 0; f < kFrames; ++f) rt.Frame(0.02f);
    const double allocsPerFrame = double(gAllocations.load() - before) / kFrames;
    std::printf(
        "interleaved, %d turns of %d frames: frame %.0f us, floor %.0f us (medians); ratio %.3f "
        "(%.3f-%.3f); %.1f heap allocations a frame\n",
        kTurns, kFrames, Median(ours), Median(floor), Median(ratios), *lo, *hi, allocsPerFrame);
    kemudi::bench::PrintJsonLine({{"bench", "engine_frame"},
                                  {"ratio", Median(ratios)},
                                  {"ratio_min", *lo},
                                  {"ratio_max", *hi},
                                  {"frame_us", Median(ours)},
                                  {"floor_us", Median(floor)},
                                  {"allocs_per_frame", allocsPerFrame}});
}
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    Interleaved();
    return 0;
}
