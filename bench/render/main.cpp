// Whole frames drawn offscreen at 1280 x 720. By default (`--scene play`) the game's own
// Play scene against its floor (PlayBench.cpp). `--scene boxes`: a busy synthetic scene,
// 2,000 textured boxes in four materials on a ground with the sun's shadows and 100
// UI-style quads above, drawn with batching off and on, and the frame time (GPU
// finished), draw calls and triangles of each are printed side by side. A third run is
// the floor: the same boxes unlit, without ground, shadows, MSAA or UI.
//
//   bench_render [--scene play|boxes] [--frames N] [--width W] [--height H] [--quality L]
//                [--turns N] [--time 0..3] [--rain] [--driver] [--compare] [--markdown]
// Other arguments (those `./dev bench` passes to every benchmark) are ignored.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/JsonLine.h"
#include "bench/render/PlayBench.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/TestScene.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDraw.h"

using namespace kemudi;

namespace {

// One measured run of the synthetic scene. The times cover the whole run, while stats holds the
// counters of its last frame alone, so draw calls from two runs compare only if both end on the
// same camera view.
struct Result {
    double meanMs = 0, p95Ms = 0,
           submitMs = 0;  // submit: the frame on the CPU, before the GPU finishes
    RenderStats stats;
};

// Draws ten untimed frames, then the timed ones, each as a full game frame followed by Finish().
// The orbit step is fixed, so runs of equal length end on the same view and their stats can be
// compared. The frame count must be above zero, since it divides the sums and indexes the sorted
// times; main passes at least 10.
Result Measure(Runtime& rt, RenderSystem& rs, GameObject& camera, int frames) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    ms.reserve(frames);
    double submit = 0;
    camera.transform().SetPosition({0, 45, -75});  // every run sees the same views
    camera.transform().LookAt({0, 0, 0});
    for (int i = 0; i < 10; ++i) {  // uploads, FBOs and shader warm-up stay out of the figures
        rt.Frame(1.0f / 60.0f);
        rs.Finish();
    }
    for (int i = 0; i < frames; ++i) {
        // A slow orbit, so culling and sorting work every frame as they do in play.
        camera.transform().RotateAround({0, 0, 0}, Vec::Up, 0.2f);
        const auto t0 = Clock::now();
        rt.Frame(1.0f / 60.0f);
        // Taken before Finish(), so t1 - t0 is the submit time, while the frame time pushed below
        // also holds the wait for the GPU.
        const auto t1 = Clock::now();
        rs.Finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        submit += std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    Result r;
    r.submitMs = submit / frames;
    r.stats = rs.Stats();
    for (double v : ms) r.meanMs += v;
    r.meanMs /= double(ms.size());
    std::sort(ms.begin(), ms.end());
    // The index is clamped to the last element. With 40 frames it is 38, the second slowest; with
    // 10 it is 9, the slowest, so short runs report their maximum here.
    r.p95Ms = ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.95))];
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 200, width = 1280, height = 720, quality = -1;
    bench::PlayBenchOptions play;
    std::string scene = "play";
    bool markdown = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](int& v) {
            if (i + 1 < argc) v = std::atoi(argv[++i]);
        };
        if (a == "--frames")
            next(frames);
        else if (a == "--width")
            next(width);
        else if (a == "--height")
            next(height);
        else if (a == "--quality")
            next(quality);
        else if (a == "--turns")
            next(play.turns);
        else if (a == "--time")
            next(play.timeOfDay);
        else if (a == "--rain")
            play.rain = true;
        else if (a == "--driver")
            play.driverView = true;
        else if (a == "--compare")
            play.compare = true;
        else if (a == "--scene" && i + 1 < argc)
            scene = argv[++i];
        else if (a == "--markdown")
            markdown = true;
    }
    frames = std::max(frames, 10);
    if (scene == "play") {
        Log::SetConsole(false);
        play.width = width;
        play.height = height;
        play.level = quality;
        play.turns = std::max(play.turns, 3);
        return play.compare ? bench::ComparePlayViews(play) : bench::RunPlayScene(play);
    }
    if (scene != "boxes") {
        std::fprintf(stderr, "bench_render: unknown scene '%s' (boxes or play)\n", scene.c_str());
        return 2;
    }

    Log::SetConsole(false);
    Runtime rt;
    auto& rs = Graphics::System();
    if (!rs.Open({RenderMode::Offscreen, width, height})) {
        std::printf("bench_render: no offscreen GL context; skipped\n");
        return 0;
    }
    if (quality >= 0) rs.Quality().SetLevel(quality);

    // The scene.
    auto box = Mesh::CreateBox();
    const Color tints[4][2] = {{{0.9f, 0.7f, 0.4f, 1}, {0.6f, 0.4f, 0.2f, 1}},
                               {{0.8f, 0.8f, 0.8f, 1}, {0.3f, 0.3f, 0.35f, 1}},
                               {{0.5f, 0.7f, 0.9f, 1}, {0.2f, 0.3f, 0.6f, 1}},
                               {{0.9f, 0.5f, 0.5f, 1}, {0.5f, 0.2f, 0.2f, 1}}};
    std::vector<std::shared_ptr<Material>> mats;
    for (auto& t : tints) {
        auto m = std::make_shared<Material>("Standard");
        m->mainTexture = MakeCheckerTexture(64, t[0], t[1], 4);
        mats.push_back(m);
    }
    auto groundMat = std::make_shared<Material>("Standard");
    groundMat->mainTexture =
        MakeCheckerTexture(256, {0.4f, 0.55f, 0.35f, 1}, {0.35f, 0.47f, 0.3f, 1}, 8);
    groundMat->mainTextureScale = {20, 20};
    auto& ground = GameObject::Create("Ground");
    ground.AddComponent<MeshFilter>().sharedMesh = Mesh::CreatePlane(200, 200);
    ground.AddComponent<MeshRenderer>().SetSharedMaterial(groundMat);
    int n = 0;
    std::vector<MeshRenderer*> boxes;
    for (int z = 0; z < 40; ++z)
        for (int x = 0; x < 50; ++x, ++n) {
            auto& go = GameObject::Create("Box");
            go.transform().SetPosition(
                {(x - 24.5f) * 2.2f, 0.5f + float((x * 7 + z * 3) % 5) * 0.3f, (z - 19.5f) * 2.2f});
            go.transform().SetEulerAngles({0, float((x * 37 + z * 11) % 90), 0});
            go.AddComponent<MeshFilter>().sharedMesh = box;
            auto& r = go.AddComponent<MeshRenderer>();
            r.SetSharedMaterial(mats[(x + z) % 4]);
            boxes.push_back(&r);
        }
    auto& sun = GameObject::Create("Sun");
    sun.transform().SetEulerAngles({50, -40, 0});
    sun.AddComponent<Light>();
    auto& camera = GameObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.transform().SetPosition({0, 45, -75});
    camera.transform().LookAt({0, 0, 0});
    camera.AddComponent<Camera>().farClipPlane = 400;

    // 100 UI quads: panels from a sprite sheet, glyph-like quads from an atlas.
    auto sheet = UiImage::Create(64, 64);
    auto glyphs = UiImage::Create(128, 128);
    for (std::size_t i = 0; i < sheet->pixels.size(); ++i) sheet->pixels[i] = std::uint8_t(i * 7);
    for (std::size_t i = 0; i < glyphs->pixels.size(); ++i)
        glyphs->pixels[i] = std::uint8_t(i * 13);
    sheet->MarkChanged();
    glyphs->MarkChanged();
    const UiCompositor::Source uiQuads = [&](UiDrawList& list, const UiScreen& screen) {
        for (int i = 0; i < 100; ++i) {
            const float x = float((i % 10) * screen.width / 10),
                        y = float((i / 10) * screen.height / 10);
            const bool panel =
                (i / 5) % 2 == 0;  // runs of five, as widgets and their labels alternate
            list.AddQuad({x + 4, y + 4, 90, 40}, {1, 1, 1, 0.8f}, panel ? sheet : glyphs, {0, 0},
                         panel ? Vec2{1, 1} : Vec2{0.25f, 0.25f});
        }
    };
    int ui = rt.Get<UiCompositor>().AddSource(uiQuads);

    // Batching off, on and the floor in turns, so the machine's drift falls on all three;
    // the figures are medians over the turns. The floor: the same boxes with the least the
    // renderer can do (unlit, no ground, shadows, MSAA or UI, batched).
    const std::string levelName = rs.Quality().LevelName();
    auto& q = rs.Quality();
    const int samples = q.AntiAliasing(), shadowSize = q.Shadows() ? q.ShadowMapSize() : 0;
    const bool shadows = q.Shadows();
    const float scale = q.RenderScale();
    auto unlit = std::make_shared<Material>("Unlit");
    unlit->mainTexture = mats[0]->mainTexture;
    std::vector<std::shared_ptr<Material>> own;
    for (auto* r : boxes) own.push_back(r->SharedMaterial());
    auto measureFloor = [&](int n) {
        for (auto* r : boxes) r->SetSharedMaterial(unlit);
        ground.SetActive(false);
        auto& compositor = rt.Get<UiCompositor>();
        compositor.RemoveSource(ui);
        q.SetAntiAliasing(0);
        q.SetShadows(false);
        q.SetRenderScale(1.0f);
        const Result r = Measure(rt, rs, camera, n);
        for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetSharedMaterial(own[i]);
        ground.SetActive(true);
        ui = compositor.AddSource(uiQuads);
        q.SetAntiAliasing(samples);
        q.SetShadows(shadows);
        q.SetRenderScale(scale);
        return r;
    };
    const int turns = 5, perTurn = std::max(frames / turns, 10);
    std::vector<Result> offs, ons, floors;
    std::vector<double> toFloor, batchingGain;
    for (int t = 0; t < turns; ++t) {
        q.SetBatching(false);
        offs.push_back(Measure(rt, rs, camera, perTurn));
        q.SetBatching(true);
        ons.push_back(Measure(rt, rs, camera, perTurn));
        floors.push_back(measureFloor(perTurn));
        toFloor.push_back(ons.back().meanMs / floors.back().meanMs);
        batchingGain.push_back(offs.back().meanMs / ons.back().meanMs);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto mid = [&](const std::vector<Result>& rs) {
        std::vector<double> mean, p95, submit;
        for (auto& r : rs) {
            mean.push_back(r.meanMs);
            p95.push_back(r.p95Ms);
            submit.push_back(r.submitMs);
        }
        Result out = rs.back();
        out.meanMs = median(mean);
        out.p95Ms = median(p95);
        out.submitMs = median(submit);
        return out;
    };
    const Result off = mid(offs), on = mid(ons), floor = mid(floors);

    std::printf(
        "bench_render: %d boxes + ground, 100 UI quads, %dx%d, quality \"%s\" (MSAA %d, shadows "
        "%d), %s, %d turns of %d frames each\n",
        n, width, height, levelName.c_str(), samples, shadowSize, rs.GpuName().c_str(), turns,
        perTurn);
    auto row = [&](const char* name, const Result& r) {
        if (markdown)
            std::printf("| %s | %.2f ms | %.2f ms | %.0f | %.2f ms | %d | %d | %d | %d | %d |\n",
                        name, r.meanMs, r.p95Ms, 1000.0 / r.meanMs, r.submitMs, r.stats.drawCalls,
                        r.stats.sceneDrawCalls, r.stats.shadowDrawCalls, r.stats.uiDrawCalls,
                        r.stats.triangles);
        else
            std::printf(
                "  %-12s frame %7.2f ms (p95 %7.2f, %5.0f fps, submit %6.2f ms)  draw calls %5d "
                "(scene %d, shadow %d, ui %d)  triangles %d  visible %d\n",
                name, r.meanMs, r.p95Ms, 1000.0 / r.meanMs, r.submitMs, r.stats.drawCalls,
                r.stats.sceneDrawCalls, r.stats.shadowDrawCalls, r.stats.uiDrawCalls,
                r.stats.triangles, r.stats.visibleRenderers);
    };
    if (markdown)
        std::printf(
            "| run | frame | p95 | fps | submit | draw calls | scene | shadow | UI | triangles "
            "|\n|---|---|---|---|---|---|---|---|---|---|\n");
    row("batching off", off);
    row("batching on", on);
    row("floor", floor);
    const double ratio = median(toFloor);
    std::printf(
        "  ratios (medians of the turns): batching off/on frame %.2f, draw calls %.1f; "
        "batching on/floor frame %.2f (%.2f-%.2f)\n",
        median(batchingGain), double(off.stats.drawCalls) / double(std::max(on.stats.drawCalls, 1)),
        ratio, *std::min_element(toFloor.begin(), toFloor.end()),
        *std::max_element(toFloor.begin(), toFloor.end()));
    kemudi::bench::PrintJsonLine({{"bench", "render"},
                                  {"scene", "boxes"},
                                  {"level", levelName},
                                  {"ratio_to_floor", ratio},
                                  {"batching_ratio", median(batchingGain)},
                                  {"fps", 1000.0 / on.meanMs},
                                  {"frame_ms", on.meanMs},
                                  {"floor_ms", floor.meanMs},
                                  {"draw_calls", on.stats.drawCalls},
                                  {"triangles", on.stats.triangles}});
    return 0;
}
