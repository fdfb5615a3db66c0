// Cold start of the game to its first frame of the menu, as a whole program: the
// process is started, builds the menu scene (loading overlay, showroom, panels, theme),
// runs one frame and exits. Headless, and in a real window when a display is there
// (run it under xvfb-run); each against the floor of the same executable run for no frame
// at all (process, content registration and, in a window, the window and GL context, but
// no scene). A fresh data folder every run, so nothing is stored yet.
//   bench_cold_start [runs]      (default 7; the median is reported)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double RunMs(const std::string& args, int i) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kemudi-cold-" + std::to_string(::getpid()) + "-" + std::to_string(i));
    std::filesystem::remove_all(dir);
    const std::string cmd = std::string("'") + KEMUDI_BIN + "' " + args + " --data-dir '" +
                            dir.string() + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms;
}

double Median(const std::string& args, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const double ms = RunMs(args, i);
        if (ms < 0) return -1;
        t.push_back(ms);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const bool display = std::getenv("DISPLAY") != nullptr;
    // Interleaved: ours, then the floor, so both see the same machine load.
    const double headless = Median("--headless --frames 1", runs);
    const double headlessFloor = Median("--headless --frames 0", runs);
    double window = -1, windowFloor = -1;
    if (display) {
        window = Median("--frames 1", runs);
        windowFloor = Median("--frames 0", runs);
    }
    std::printf("| run | menu | floor (no frame) | ratio |\n|---|---|---|---|\n");
    std::printf("| headless, --frames 1 | %.0f ms | %.0f ms | %.2f |\n", headless, headlessFloor,
                headless / headlessFloor);
    if (display)
        std::printf("| window, first frame shown | %.0f ms | %.0f ms | %.2f |\n", window,
                    windowFloor, window / windowFloor);
    std::printf(
        "{\"headless_ms\": %.1f, \"headless_floor_ms\": %.1f, \"window_ms\": %.1f, "
        "\"window_floor_ms\": %.1f}\n",
        headless, headlessFloor, window, windowFloor);
    return headless < 0 ? 1 : 0;
}
