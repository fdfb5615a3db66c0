// Cold start of the game as a whole program: the process is started, builds a scene,
// runs one frame and exits. The menu (loading overlay, showroom, panels, theme) headless
// and, when a display is there (run it under xvfb-run), in a real window; and the Play
// scene (the town, traffic, the player's vehicle, the driving screen) headless. Each
// against the floor of the same executable run for no frame at all (process, content
// registration and, in a window, the window and GL context, but no scene). A fresh data
// folder every run, so nothing is stored yet.
//   bench_cold_start [runs]      (default 7; ours and the floor in turns, medians reported)
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/JsonLine.h"

namespace {

// CPU seconds (user and system) of the children that have ended so far.
double ChildrenCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The wall time of one run; its CPU time in *cpuMs.
double RunMs(const std::string& args, int i, double* cpuMs) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kemudi-cold-" + std::to_string(::getpid()) + "-" + std::to_string(i));
    std::filesystem::remove_all(dir);
    const std::string cmd = std::string("'") + KEMUDI_BIN + "' " + args + " --data-dir '" +
                            dir.string() + "' >/dev/null 2>&1";
    const double cpu = ChildrenCpuMs();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *cpuMs = ChildrenCpuMs() - cpu;
    std::filesystem::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms;
}

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ours and the floor in turns (A B A B ...), so both see the same machine load: the
// medians of each and of the pairwise ratios, and of our CPU time (what a loaded machine
// stretches least); ms < 0 when a run failed.
struct Paired {
    double ms = -1, floorMs = -1, ratio = 0, lo = 0, hi = 0, cpuMs = 0;
};
Paired InTurns(const std::string& ours, const std::string& floor, int runs) {
    std::vector<double> a, b, r, c;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0, floorCpu = 0;
        const double x = RunMs(ours, 2 * i, &cpu), y = RunMs(floor, 2 * i + 1, &floorCpu);
        if (x < 0 || y < 0) return {};
        a.push_back(x);
        b.push_back(y);
        r.push_back(x / y);
        c.push_back(cpu);
    }
    const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    return {MedianOf(a), MedianOf(b), MedianOf(r), *lo, *hi, MedianOf(c)};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const bool display = std::getenv("DISPLAY") != nullptr;
    const Paired headless = InTurns("--headless --frames 1", "--headless --frames 0", runs);
    const Paired play =
        InTurns("--headless --scene Play --frames 1", "--headless --frames 0", runs);
    Paired window;
    if (display) window = InTurns("--frames 1", "--frames 0", runs);
    std::printf(
        "| run | ours | its CPU time | floor (no frame) | ratio (range of pairs) |\n"
        "|---|---|---|---|---|\n");
    auto row = [](const char* what, const Paired& p) {
        std::printf("| %s | %.0f ms | %.0f ms | %.0f ms | %.2f (%.2f-%.2f) |\n", what, p.ms,
                    p.cpuMs, p.floorMs, p.ratio, p.lo, p.hi);
    };
    row("menu, headless, --frames 1", headless);
    row("Play, headless, --frames 1", play);
    if (display) row("menu, window, first frame shown", window);
    kemudi::bench::PrintJsonLine({{"bench", "cold_start"},
                                  {"headless_ms", headless.ms},
                                  {"headless_floor_ms", headless.floorMs},
                                  {"headless_ratio", headless.ratio},
                                  {"play_headless_ms", play.ms},
                                  {"play_headless_cpu_ms", play.cpuMs},
                                  {"play_headless_ratio", play.ratio},
                                  {"window_ms", window.ms},
                                  {"window_floor_ms", window.floorMs},
                                  {"window_ratio", window.ratio}});
    return headless.ms < 0 || play.ms < 0 ? 1 : 0;
}
