// The game's own Play scene, drawn offscreen as a player sees it: the camera follows the
// player's van as it drives off, the traffic runs, the driving screen is on top. Each
// turn steps the game a few frames (the whole frame, simulation and drawing, gives the
// fps), then draws the frame as the game does and as the floor does, the order swapped
// every turn: the floor is the same visible meshes with every material unlit, batched, no
// shadows, at the level's own render scale and MSAA, so the ratio says what our lighting,
// shadow and material passes cost (the UI on top is the same in both). The ratio is the
// median of the turns'.
#include "bench/JsonLine.h"
#include "bench/render/PlayBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/scenes/Scenes.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "game/cameras/CameraController.h"
#include "game/equipment/VehicleLamp.h"
#include "game/weather/DayCycle.h"

namespace kemudi::bench {

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / double(v.size());
}

// Every material in use turned unlit in place (so renderers keep their own copies), and
// shadows off with batching on; the level's render scale and MSAA stay, as they are the
// same pixels to fill for any renderer. Leave() puts all of it back.
class Floor {
public:
    explicit Floor(RenderSystem& rs) : rs_(rs) {}
    void Enter() {
        saved_.clear();
        for (Renderer* r : rs_.Renderers()) {
            if (r->IsParticleRenderer()) continue;
            for (auto& m : r->SharedMaterials())
                if (m && !saved_.count(m.get())) saved_.emplace(m.get(), *m);
        }
        for (auto& [m, copy] : saved_) {
            m->shader = m->IsTransparent() ? "Unlit/Transparent" : "Unlit";
            m->DisableKeyword("_EMISSION");
            m->SetFloat("_MudAmount", 0.0f);
        }
        auto& q = rs_.Quality();
        shadows_ = q.Shadows();
        batching_ = q.Batching();
        q.SetShadows(false);
        q.SetBatching(true);
    }
    void Leave() {
        for (auto& [m, copy] : saved_) *m = copy;
        saved_.clear();
        auto& q = rs_.Quality();
        q.SetShadows(shadows_);
        q.SetBatching(batching_);
    }

private:
    RenderSystem& rs_;
    std::unordered_map<Material*, Material> saved_;
    bool shadows_ = true, batching_ = true;
};

// Draws the current frame `n` times (two more first, untimed, so targets that a switch of
// settings makes are made outside the figures, and every run starts on the same one of the
// frames that draw the minimap at the low levels); milliseconds per frame until finished.
// `stats`: the frame with the most draw calls.
double DrawFrames(RenderSystem& rs, int n, RenderStats& stats) {
    for (int i = 0; i < 2; ++i) {
        rs.DrawFrame();
        rs.Finish();
    }
    stats = {};
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        rs.DrawFrame();
        rs.Finish();
        if (rs.Stats().drawCalls > stats.drawCalls) stats = rs.Stats();
    }
    return Ms(t0) / n;
}
}  // namespace

int RunPlayScene(const PlayBenchOptions& o) {
    Runtime rt;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    Prefs::SetInt("TimeOfDay", o.timeOfDay);
    Prefs::SetInt("Rain", o.rain ? 1 : 0);
    auto& rs = Graphics::System();
    if (!rs.Open({RenderMode::Offscreen, o.width, o.height})) {
        std::printf("bench_render: no offscreen GL context; skipped\n");
        return 0;
    }
    const float dt = 1.0f / 60.0f;
    SceneManager::Load("Play");
    rt.Frame(dt);  // the scene's settings panel applies the stored or the default level
    if (o.level >= 0) rs.Quality().SetLevel(o.level);
    const std::string level = rs.Quality().LevelName();
    // Off the handbrake, into drive, throttle: the van leaves the spawn point and the camera
    // follows; the traffic fills in around it while the first seconds pass untimed.
    for (int i = 0; i < 180; ++i) {
        if (i == 20) UiClick("buttonD");
        if (i == 30) rt.Input().KeyDown("Up");
        // At dusk and night the head lamps go on, as a player would.
        if (i == 40 && o.timeOfDay >= 2) rt.Input().KeyDown("L");
        if (i == 41 && o.timeOfDay >= 2) rt.Input().KeyUp("L");
        if (i == 50 && o.driverView)
            if (GameObject* rig = GameObject::Find("Camera"))
                if (auto* c = rig->GetComponent<CameraController>())
                    c->mode = CameraController::kDriver;
        rt.Frame(dt);
    }
    rs.Finish();

    Floor floor(rs);
    std::vector<double> game, ours, bare, ratios;
    RenderStats oursStats, floorStats;
    for (int turn = 0; turn < o.turns; ++turn) {
        // Now and then a turn of the wheel, so the view sweeps across the town.
        auto& in = rt.Input();
        if (turn % 8 == 3) in.KeyDown("Right");
        if (turn % 8 == 4) in.KeyUp("Right");
        for (int i = 0; i < o.framesPerTurn; ++i) {
            const auto t0 = Clock::now();
            rt.Frame(dt);
            rs.Finish();
            game.push_back(Ms(t0));
        }
        // Whichever draws second finds the caches the first warmed: each goes first in turn.
        double a = 0, b = 0;
        const auto drawOurs = [&] { a = DrawFrames(rs, o.framesPerTurn, oursStats); };
        const auto drawFloor = [&] {
            floor.Enter();
            b = DrawFrames(rs, o.framesPerTurn, floorStats);
            floor.Leave();
        };
        if (turn % 2 == 0) {
            drawOurs();
            drawFloor();
        } else {
            drawFloor();
            drawOurs();
        }
        ours.push_back(a);
        bare.push_back(b);
        ratios.push_back(a / b);
    }

    const double ratio = Median(ratios);
    const double lo = *std::min_element(ratios.begin(), ratios.end()),
                 hi = *std::max_element(ratios.begin(), ratios.end());
    const double gameMs = Median(game), oursMs = Median(ours), floorMs = Median(bare);
    const double fps = 1000.0 / gameMs;
    auto& q = rs.Quality();
    std::printf(
        "bench_render --scene play: %dx%d, level \"%s\" (MSAA %d, shadows %d, scale %.2f), %s, "
        "%d turns of %d frames\n",
        o.width, o.height, level.c_str(), q.AntiAliasing(), q.Shadows() ? q.ShadowMapSize() : 0,
        q.RenderScale(), rs.GpuName().c_str(), o.turns, o.framesPerTurn);
    auto row = [](const char* name, double ms, const RenderStats& s) {
        std::printf(
            "  %-10s %7.2f ms (%5.1f fps)  draw calls %4d (scene %d, shadow %d, ui %d)  "
            "triangles %d  visible %d\n",
            name, ms, 1000.0 / ms, s.drawCalls, s.sceneDrawCalls, s.shadowDrawCalls, s.uiDrawCalls,
            s.triangles, s.visibleRenderers);
    };
    row("ours", oursMs, oursStats);
    row("floor", floorMs, floorStats);
    std::printf("  game frame (simulation and drawing) %.2f ms median (%.1f fps), mean %.2f ms\n",
                gameMs, fps, Mean(game));
    std::printf("  ours / floor: median %.2f, range %.2f-%.2f over %d turns\n", ratio, lo, hi,
                int(ratios.size()));
    PrintJsonLine({{"bench", "render"},
                   {"scene", "play"},
                   {"level", level},
                   {"ratio_to_floor", ratio},
                   {"ratio_min", lo},
                   {"ratio_max", hi},
                   {"fps", fps},
                   {"game_frame_ms", gameMs},
                   {"frame_ms", oursMs},
                   {"floor_ms", floorMs},
                   {"draw_calls", oursStats.drawCalls},
                   {"triangles", oursStats.triangles},
                   {"floor_draw_calls", floorStats.drawCalls},
                   {"width", o.width},
                   {"height", o.height},
                   {"time", o.timeOfDay},
                   {"rain", o.rain ? 1 : 0},
                   {"camera", o.driverView ? "driver" : "follow"}});
    return 0;
}

int ComparePlayViews(const PlayBenchOptions& o) {
    Runtime rt;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    Prefs::SetInt("TimeOfDay", 1);
    Prefs::SetInt("Rain", 0);
    auto& rs = Graphics::System();
    if (!rs.Open({RenderMode::Offscreen, o.width, o.height})) {
        std::printf("bench_render: no offscreen GL context; skipped\n");
        return 0;
    }
    const float dt = 1.0f / 60.0f;
    SceneManager::Load("Play");
    rt.Frame(dt);
    if (o.level >= 0) rs.Quality().SetLevel(o.level);
    const std::string level = rs.Quality().LevelName();
    for (int i = 0; i < 180; ++i) {
        if (i == 20) UiClick("buttonD");
        if (i == 30) rt.Input().KeyDown("Up");
        rt.Frame(dt);
    }
    DayCycle* day = DayCycle::Current();
    GameObject* rigObject = GameObject::Find("Camera");
    CameraController* rig = rigObject ? rigObject->GetComponent<CameraController>() : nullptr;
    GameObject* player = GameObject::FindWithTag("Player");
    VehicleLamp* lamps = player ? player->GetComponent<VehicleLamp>() : nullptr;
    if (!day || !rig || !lamps) {
        std::printf("bench_render: the Play scene has no day cycle, camera rig or lamps\n");
        return 1;
    }
    enum { kNoon, kNight, kRain, kDriver, kViews };
    const char* names[kViews] = {"noon", "night", "rain", "driver"};
    std::vector<double> ms[kViews], ratio[kViews];
    RenderStats stats[kViews];
    for (int turn = 0; turn < o.turns; ++turn) {
        auto& in = rt.Input();
        if (turn % 8 == 3) in.KeyDown("Right");
        if (turn % 8 == 4) in.KeyUp("Right");
        for (int i = 0; i < o.framesPerTurn; ++i) rt.Frame(dt);
        double t[kViews];
        t[kNoon] = DrawFrames(rs, o.framesPerTurn, stats[kNoon]);
        day->SetTimeOfDay(3, false);
        lamps->RPC_Lampu();
        t[kNight] = DrawFrames(rs, o.framesPerTurn, stats[kNight]);
        lamps->RPC_Lampu();
        day->SetTimeOfDay(1, false);
        day->SetRain(true, false);
        t[kRain] = DrawFrames(rs, o.framesPerTurn, stats[kRain]);
        day->SetRain(false, false);
        rig->mode = CameraController::kDriver;
        rt.Frame(dt);
        rt.Frame(dt);
        t[kDriver] = DrawFrames(rs, o.framesPerTurn, stats[kDriver]);
        rig->mode = CameraController::kFollow;
        rt.Frame(dt);
        for (int v = 0; v < kViews; ++v) {
            ms[v].push_back(t[v]);
            ratio[v].push_back(t[v] / t[kNoon]);
        }
    }
    std::printf("bench_render --compare: %dx%d, level \"%s\", %s, %d turns of %d frames\n", o.width,
                o.height, level.c_str(), rs.GpuName().c_str(), o.turns, o.framesPerTurn);
    nlohmann::ordered_json line{{"bench", "render"}, {"scene", "play-compare"}, {"level", level}};
    for (int v = 0; v < kViews; ++v) {
        const std::string name = names[v];
        line[name + "_ms"] = Median(ms[v]);
        line[name + "_over_noon"] = Median(ratio[v]);
        line[name + "_draw_calls"] = stats[v].drawCalls;
        line[name + "_triangles"] = stats[v].triangles;
    }
    PrintJsonLine(line);
    return 0;
}

}  // namespace kemudi::bench
