#include "Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <string>

#include "kemudi/Version.h"
#include "net/protocol/Protocol.h"

namespace kemudi::app {

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error,
                                    std::string& helpText) {
    Options o;
    CLI::App cli{"Kemudi, a driving simulator"};
    // The protocol too: a player can tell which room servers this game can join.
    cli.set_version_flag("--version", std::string("kemudi ") + kVersion + " (protocol " +
                                          std::to_string(net::kProtocolVersion) + ")");
    std::vector<std::string> sets;
    float fixedDt = 0;
    cli.add_flag("--headless", o.headless, "run without window, GL or audio device");
    cli.add_option("--frames", o.frames, "run this many frames, then quit")
        ->check(CLI::Validator(
            [](std::string& v) {
                return v.find('-') == std::string::npos ? "" : "must be 0 or more";
            },
            "N >= 0"));
    // NaN passes any range check; a frame time must be a finite number in range.
    auto* dt =
        cli.add_option("--fixed-dt", fixedDt, "step every frame by this many seconds")
            ->check(CLI::Validator(
                [](std::string& v) -> std::string {
                    char* end = nullptr;
                    const double d = std::strtod(v.c_str(), &end);
                    if (end == v.c_str() || *end || !std::isfinite(d) || d < 0.0001 || d > 1.0)
                        return "must be a number of seconds from 0.0001 to 1";
                    return "";
                },
                "SECONDS"));
    cli.add_flag("--realtime", o.realtime,
                 "pace frames to the clock (headless or fixed-step runs)");
    cli.add_option("--scene", o.scene, "start in this scene instead of the menu");
    cli.add_option("--set", sets, "set a preference before start (KEY=VALUE; repeatable)");
    cli.add_option("--script", o.script, "play timed input events from this file");
    cli.add_option("--screenshot", o.screenshot, "write a PNG of the last frame here");
    cli.add_option("--dump-state", o.dumpState, "write a JSON state dump here at the end");
    cli.add_option("--data-dir", o.dataDir, "where settings and liveries are kept");
    cli.add_option("--theme", o.theme, "dress every screen in this UI theme file");
    cli.add_option("--server", o.server, "room server HOST:PORT (default: one started in-process)");
    cli.add_option("--width", o.width, "window width")->check(CLI::Range(320, 7680));
    cli.add_option("--height", o.height, "window height")->check(CLI::Range(240, 4320));
    cli.add_flag("--fullscreen", o.fullscreen, "start fullscreen");
    std::uint64_t seed = 0;
    auto* seedOption =
        cli.add_option("--seed", seed, "seed the game's random generator (repeatable runs)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        helpText = cli.help();
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        helpText = cli.version() + "\n";
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return std::nullopt;
    }
    if (*dt) o.fixedDt = fixedDt;
    if (*seedOption) o.seed = seed;
    for (const auto& s : sets) {
        const auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "--set expects KEY=VALUE, got '" + s + "'";
            return std::nullopt;
        }
        o.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    }
    return o;
}

}  // namespace kemudi::app
