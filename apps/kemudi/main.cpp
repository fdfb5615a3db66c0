// kemudi: the game. Starts in the menu scene in a window; every behaviour is also
// reachable headless from the command line (--headless --frames --script --dump-state).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "LocalRooms.h"
#include "Options.h"
#include "Presentation.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Script.h"
#include "engine/core/StateDump.h"
#include "net/views/NetworkService.h"

using namespace kemudi;

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "kemudi: %s\n", why.c_str());
    return 2;
}

// A value keeps the type its key already has; a new key is an int, a float (with a
// '.' or exponent) or else a string.
void ApplySetting(PrefStore& prefs, const std::string& key, const std::string& value) {
    auto asInt = [&](int& out) {
        try {
            size_t used = 0;
            out = std::stoi(value, &used);
            return used == value.size();
        } catch (...) {
            return false;
        }
    };
    auto asFloat = [&](float& out) {
        try {
            size_t used = 0;
            out = std::stof(value, &used);
            return used == value.size() && std::isfinite(out);
        } catch (...) {
            return false;
        }
    };
    int i;
    float f;
    const bool had = prefs.HasKey(key);
    if (had && prefs.GetString(key, "\x01") != "\x01") return prefs.SetString(key, value);
    if (had && prefs.GetFloat(key, -1e30f) != -1e30f && asFloat(f)) return prefs.SetFloat(key, f);
    if (asInt(i)) return prefs.SetInt(key, i);
    if (asFloat(f)) return prefs.SetFloat(key, f);
    prefs.SetString(key, value);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error, help;
    auto parsed = app::ParseOptions(argc, argv, error, help);
    if (!parsed) {
        if (!help.empty()) {
            std::fputs(help.c_str(), stdout);
            return 0;
        }
        return Fail(error);
    }
    app::Options opt = *parsed;

    std::vector<ScriptEvent> script;
    if (!opt.script.empty()) {
        std::ifstream f(opt.script);
        if (!f) return Fail("cannot read script " + opt.script);
        std::stringstream text;
        text << f.rdbuf();
        auto events = ParseScript(text.str(), error);
        if (!events) return Fail("script " + opt.script + ": " + error);
        script = std::move(*events);
    }

    Application::SetDataPath(opt.dataDir.empty() ? Application::DefaultDataPath() : opt.dataDir);
    RuntimeOptions ro;
    ro.prefsPath = Application::DataPath() + "/prefs.db";
    ro.realClock = !opt.fixedDt.has_value();
    ro.seed = opt.seed ? *opt.seed : (std::uint64_t(std::random_device{}()) << 32 | std::random_device{}());
    app::LocalRooms localRooms;  // outlives the runtime: the game leaves its room first
    Runtime rt(ro);
    for (auto& [k, v] : opt.sets) ApplySetting(rt.Prefs(), k, v);
    if (!opt.server.empty() && !net::NetworkService::Instance().SetServerAddress(opt.server))
        return Fail("bad --server address '" + opt.server + "' (want HOST:PORT)");

    app::RegisterContent(opt);
    std::string scene = opt.scene.empty() ? "Menu" : opt.scene;
    if (!SceneManager::Exists(scene)) return Fail("unknown scene '" + scene + "'");

    auto presentation = app::MakePresentation(opt);
    if (!presentation) return Fail("cannot open a window; try --headless");

    auto& player = rt.Get<ScriptPlayer>();
    player.Load(std::move(script));
    player.onClick = [&](std::string_view name) { return presentation->Click(name); };
    player.onScreenshot = [&](const std::string& path) { presentation->Screenshot(path); };
    player.onDump = [](const std::string& path) { StateDump::Write(path); };

    SceneManager::Load(scene);
    int frames = opt.frames;
    if (frames < 0 && opt.headless && opt.script.empty()) frames = 3600;  // never run forever unseen
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int i = 0; (frames < 0 || i < frames) && !rt.QuitRequested(); ++i) {
        float dt;
        if (opt.fixedDt) {
            dt = *opt.fixedDt;
        } else if (opt.headless) {
            dt = 1.0f / 60.0f;
        } else {
            presentation->WaitForFrame();
            const auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        rt.Frame(dt);
    }
    if (!opt.screenshot.empty() && !presentation->Screenshot(opt.screenshot))
        Log::Error("screenshot not written: " + opt.screenshot);
    if (!opt.dumpState.empty() && !StateDump::Write(opt.dumpState)) return 1;
    rt.Shutdown();
    return 0;
}
