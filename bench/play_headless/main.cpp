// The Play scene offline, no rendering: a scripted drive of 120 simulated seconds at 60
// frames per second. Reports simulated seconds per wall second and the 99th percentile
// frame cost, with the traffic on and off in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

using namespace kemudi;

namespace {
struct Result {
    double simPerWall = 0, p50 = 0, p99 = 0, max = 0;
    int cars = 0, peakCars = 0;
    std::vector<int> carsEvery20s;
};

Result Drive(bool traffic, double seconds) {
    content::PlayOptions().traffic = traffic;
    Runtime rt;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    SceneManager::Load("Play");
    const float dt = 1.0f / 60.0f;
    rt.Frame(dt);
    std::vector<double> costs;
    Result r;
    const int frames = static_cast<int>(seconds * 60);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        // A drive round the blocks: throttle, a turn now and then, a stop.
        const double t = i * dt;
        auto& in = rt.Input();
        if (i == 30) in.KeyDown("Up");
        const int phase = static_cast<int>(t) % 20;
        if (phase == 8) in.KeyDown("Right");
        if (phase == 9) in.KeyUp("Right");
        if (phase == 16) in.KeyDown("Space");
        if (phase == 18) in.KeyUp("Space");
        const auto f0 = Clock::now();
        rt.Frame(dt);
        costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
        if (i % 60 == 0) {
            r.cars = static_cast<int>(GameObject::FindGameObjectsWithTag("Car").size());
            r.peakCars = std::max(r.peakCars, r.cars);
            if (i % (60 * 20) == 0) r.carsEvery20s.push_back(r.cars);
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    r.simPerWall = seconds / wall;
    std::sort(costs.begin(), costs.end());
    r.p50 = costs[costs.size() / 2];
    r.p99 = costs[static_cast<size_t>(costs.size() * 0.99)];
    r.max = costs.back();
    return r;
}
}  // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 120.0;
    std::printf("Play scene, offline, headless, %.0f simulated seconds at 60 fps\n", seconds);
    std::printf("%-12s %14s %10s %10s %10s %10s\n", "run", "sim s/wall s", "p50 ms", "p99 ms", "max ms", "peak cars");
    for (bool traffic : {false, true}) {
        const Result r = Drive(traffic, seconds);
        std::printf("%-12s %14.1f %10.3f %10.3f %10.3f %10d", traffic ? "traffic" : "no traffic", r.simPerWall,
                    r.p50, r.p99, r.max, r.peakCars);
        if (traffic) {
            std::printf("   live cars every 20 s:");
            for (int n : r.carsEvery20s) std::printf(" %d", n);
        }
        std::printf("\n");
    }
    return 0;
}
