#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kemudi::app {

struct Options {
    bool headless = false;
    int frames = -1;               // -1: until quit
    std::optional<float> fixedDt;  // a fixed frame time instead of the real clock
    bool realtime = false;         // headless or fixed-step frames wait for the clock
    std::string scene;             // empty: the start scene
    std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE
    std::string script;
    std::string screenshot;
    std::string dumpState;
    std::string dataDir;
    std::string theme;   // a UI theme file instead of the built-in one
    std::string server;  // HOST:PORT of a room server; empty: in-process
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::optional<std::uint64_t> seed;  // the game's random generator; default: fresh each run
};

// Parses argv. On failure returns nothing and sets error; on --help sets helpText.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error,
                                    std::string& helpText);

}  // namespace kemudi::app
