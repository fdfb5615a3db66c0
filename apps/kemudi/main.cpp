// kemudi: the game. Starts in the menu scene in a window; every behaviour is also
// reachable headless from the command line (--headless --frames --script --dump-state).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "LocalRooms.h"
#include "Options.h"
#include "Presentation.h"
#include "content/shell/ShellUi.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Script.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"
#include "game/routes/RouteManager.h"
#include "net/transport/EnetTransport.h"
#include "net/views/NetworkService.h"

using namespace kemudi;

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "kemudi: %s\n", why.c_str());
    return 2;
}

// A value keeps the type its key already has (a value that does not fit it is refused);
// a new key is an int, a float (with a '.' or exponent) or else a string.
std::optional<PrefValue> ParseSetting(const PrefStore& prefs, const std::string& key,
                                      const std::string& value, std::string& error) {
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
    if (prefs.HasKey(key)) {
        if (prefs.GetString(key, "\x01") != "\x01") return PrefValue(value);
        const bool isFloat =
            prefs.GetFloat(key, -1e30f) != -1e30f || prefs.GetFloat(key, 1e30f) != 1e30f;
        if (isFloat && asFloat(f)) return PrefValue(f);
        if (!isFloat && asInt(i)) return PrefValue(i);
        error = "--set " + key + ": '" + value + "' is not " +
                (isFloat ? "a number" : "a whole number") + ", which that setting holds";
        return std::nullopt;
    }
    if (asInt(i)) return PrefValue(i);
    if (asFloat(f)) return PrefValue(f);
    return PrefValue(value);
}

void ApplySetting(PrefStore& prefs, const std::string& key, const PrefValue& value) {
    if (auto* i = std::get_if<int>(&value))
        prefs.SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&value))
        prefs.SetFloat(key, *f);
    else
        prefs.SetString(key, std::get<std::string>(value));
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
        for (auto& e : *events) {
            if (e.kind != ScriptEvent::Kind::KeyDown && e.kind != ScriptEvent::Kind::KeyUp)
                continue;
            const std::string key = EventTranslator::KeyName(e.name);
            if (key.empty())
                return Fail("script " + opt.script + ": line " + std::to_string(e.line) +
                            ": unknown key '" + e.name + "'");
            e.name = key;
        }
        script = std::move(*events);
    }

    Application::SetDataPath(opt.dataDir.empty() ? Application::DefaultDataPath() : opt.dataDir);
    RuntimeOptions ro;
    ro.prefsPath = Application::DataPath() + "/prefs.db";
    ro.realClock = !opt.fixedDt.has_value();
    ro.seed = opt.seed ? *opt.seed
                       : (std::uint64_t(std::random_device{}()) << 32 | std::random_device{}());
    app::LocalRooms localRooms;  // outlives the runtime: the game leaves its room first
    Runtime rt(ro);
    // Every flag is checked before anything is stored: a refused command line changes nothing.
    if (!opt.server.empty()) {
        // The port is part of the address: "nohost" alone would quietly mean a default.
        std::string host;
        std::uint16_t port = 0;
        if (!net::ParseHostPort(opt.server, 0, host, port) || port == 0 ||
            !net::NetworkService::Instance().SetServerAddress(opt.server))
            return Fail("bad --server address '" + opt.server + "' (want HOST:PORT)");
    }
    app::RegisterContent(opt);
    if (!opt.theme.empty() && !content::UseUiThemeFile(opt.theme, error))
        return Fail("--theme: " + error);
    std::string scene = opt.scene.empty() ? "Menu" : opt.scene;
    if (!SceneManager::Exists(scene)) return Fail("unknown scene '" + scene + "'");
    std::vector<std::pair<std::string, PrefValue>> sets;
    for (auto& [k, v] : opt.sets) {
        auto value = ParseSetting(rt.Prefs(), k, v, error);
        if (!value) return Fail(error);
        sets.emplace_back(k, std::move(*value));
    }

    // Nobody sees a browser a headless run would open: it is named in the log instead.
    if (opt.headless)
        Application::SetUrlOpener([](std::string_view url) {
            Log::Info("headless: not opening " + std::string(url));
            return true;
        });
    auto presentation = app::MakePresentation(opt);
    if (!presentation) return Fail("cannot open a window; try --headless");
    for (auto& [k, v] : sets) ApplySetting(rt.Prefs(), k, v);

    auto& player = rt.Get<ScriptPlayer>();
    player.Load(std::move(script));
    player.onClick = [&](std::string_view name) { return presentation->Click(name); };
    player.onText = [](std::string_view name, std::string_view text) {
        return UiSetText(name, text);
    };
    player.onScreenshot = [&](const std::string& path) { presentation->Screenshot(path); };
    player.onDump = [](const std::string& path) { StateDump::Write(path); };
    player.onTeleport = [](std::string_view place) {
        RouteManager* routes = RouteManager::Instance();
        return routes && routes->Teleport(place);
    };

    SceneManager::Load(scene);
    // A headless run never goes on unseen: without --frames it stops a minute of game time
    // after its script's last event (or after a minute with no script) unless it quits first.
    const double headlessEnd = player.LastEventTime() + 60.0;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto last = started;
    double paced = 0;  // game seconds stepped, for --realtime
    for (int i = 0; (opt.frames < 0 || i < opt.frames) && !rt.QuitRequested(); ++i) {
        if (opt.frames < 0 && opt.headless && Time::UnscaledElapsed() >= headlessEnd) break;
        float dt;
        if (opt.fixedDt || opt.headless) {
            dt = opt.fixedDt ? *opt.fixedDt : 1.0f / 60.0f;
            if (opt.realtime)
                std::this_thread::sleep_until(started + std::chrono::duration<double>(paced));
            paced += dt;
        } else {
            presentation->WaitForFrame();
            const auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        rt.Frame(dt);
    }
    player.ReportUnreadAxes();
    if (!opt.screenshot.empty() && !presentation->Screenshot(opt.screenshot))
        Log::Error("screenshot not written: " + opt.screenshot);
    if (!opt.dumpState.empty() && !StateDump::Write(opt.dumpState)) return 1;
    rt.Shutdown();
    return 0;
}
