#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/GpuRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDraw.h"
#include "engine/render/Window.h"

namespace kemudi {

namespace {
// Uses Find and checks for a runtime, so a dump taken without a render service gives the JSON text
// "null" instead of an error.
std::string RenderSection() {
    nlohmann::json j;
    auto* rs = Runtime::Exists() ? Runtime::Current().Find<RenderSystem>() : nullptr;
    if (!rs) return j.dump();
    // Indexed by the RenderMode value, so the names must keep the order of that enum.
    static const char* const kModes[] = {"null", "window", "offscreen", "auto"};
    const auto& s = rs->Stats();
    auto& q = rs->Quality();
    j["mode"] = kModes[int(rs->Mode())];
    j["gpu"] = rs->GpuName();
    j["level"] = q.LevelName();
    j["levelIndex"] = q.Level();
    j["defaultLevel"] = q.DefaultLevel();
    j["antiAliasing"] = q.AntiAliasing();
    // Size 0 stands for shadows switched off, whatever resolution is still stored.
    j["shadowMapSize"] = q.Shadows() ? q.ShadowMapSize() : 0;
    j["renderScale"] = q.RenderScale();
    j["frame"] = s.frame;
    j["frameMs"] = s.frameMs;
    j["drawMs"] = s.drawMs;
    j["drawCalls"] = s.drawCalls;
    j["triangles"] = s.triangles;
    j["sceneDrawCalls"] = s.sceneDrawCalls;
    j["shadowDrawCalls"] = s.shadowDrawCalls;
    j["uiDrawCalls"] = s.uiDrawCalls;
    j["cameras"] = s.cameras;
    j["visibleRenderers"] = s.visibleRenderers;
    j["culledRenderers"] = s.culledRenderers;
    return j.dump();
}
}  // namespace

RenderSystem::RenderSystem() { StateDump::AddSection("render", RenderSection); }

RenderSystem::~RenderSystem() { Close(); }

namespace {
// A variable that is set but empty counts as no display, so Auto then goes straight to offscreen.
bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

// Closes the old output first, so mode_ is already Null and each failure path can simply return.
// In Auto mode a window that cannot be made or used falls through to the offscreen attempt, and
// success there still returns true; an explicit Window request stops at its own failure.
bool RenderSystem::Open(const RenderOptions& options) {
    Close();
    screenW_ = std::clamp(options.width, 1, Bitmap::kMaxSide);
    screenH_ = std::clamp(options.height, 1, Bitmap::kMaxSide);
    RenderMode want = options.mode;
    if (want == RenderMode::Null) {
        UpdateScreenFromOutput();
        return true;
    }
    const bool autoMode = want == RenderMode::Auto;
    if (autoMode) want = HaveDisplay() ? RenderMode::Window : RenderMode::Offscreen;

    if (want == RenderMode::Window) {
        Window::Options wo;
        wo.title = options.title;
        wo.width = screenW_;
        wo.height = screenH_;
        wo.resizable = options.resizable;
        wo.fullscreen = options.fullscreen;
        window_ = Window::Create(wo);
        if (window_) {
            auto gpu = std::make_unique<Gpu>();
            std::string why;
            if (gpu->Init(why)) {
                gpu_ = std::move(gpu);
                mode_ = RenderMode::Window;
                Opened();
                return true;
            }
            Log::Error("Renderer: window GL unusable: " + why);
            // The GPU object goes before the window, because the window owns the GL context it was
            // set up on.
            gpu.reset();
            window_.reset();
        }
        if (!autoMode) {
            UpdateScreenFromOutput();
            return false;
        }
        want = RenderMode::Offscreen;
    }

    // Shared by both steps below, so the log line reports the reason from whichever one failed.
    std::string why;
    if (offscreen::Acquire(&why, options.gles)) {
        auto gpu = std::make_unique<Gpu>();
        if (gpu->Init(why)) {
            gpu_ = std::move(gpu);
            mode_ = RenderMode::Offscreen;
            gles_ = options.gles;
            Opened();
            return true;
        }
    }
    Log::Error("Renderer: no offscreen GL (" + why + "); drawing nothing");
    UpdateScreenFromOutput();
    return false;
}

// Must run after gpu_ is set, since GpuName is empty without it. The default chosen here changes
// the level in use only if SetLevel has not been called.
void RenderSystem::Opened() {
    UpdateScreenFromOutput();
    const std::string name = GpuName();
    const bool software = QualitySettings::IsSoftwareRenderer(name);
    quality_.SetDefaultLevel(software ? QualitySettings::kSoftwareDefaultLevel
                                      : QualitySettings::kGpuDefaultLevel);
    if (software)
        Log::Info("Renderer: " + name + " draws on the CPU; default quality \"" +
                  quality_.LevelPreset(quality_.DefaultLevel()).name + "\"");
}

// The order matters: GL objects are released while their context is current, then the window goes.
// gles_ is cleared last because MakeCurrent reads it to pick the offscreen context. Registered
// components, quality and screen size survive, so the service can be opened again.
void RenderSystem::Close() {
    if (gpu_) {
        MakeCurrent();
        gpu_.reset();
    }
    window_.reset();
    mode_ = RenderMode::Null;
    gles_ = false;
}

void RenderSystem::MakeCurrent() {
    if (window_)
        window_->MakeCurrent();
    else
        offscreen::Acquire(nullptr, gles_);
}

std::string RenderSystem::ResolutionText() const {
    if (window_) return window_->ResolutionText();
    return std::to_string(screenW_) + " x " + std::to_string(screenH_) + " @ 60Hz";
}

int RenderSystem::DisplayRefreshRate() const { return window_ ? window_->RefreshRate() : 0; }

const char* RenderSystem::ScreenModeName() const {
    return window_ ? window_->ScreenModeName() : "Windowed";
}

int RenderSystem::MaxAntiAliasing() const { return gpu_ ? gpu_->MaxSamples() : 8; }

std::string RenderSystem::GpuName() const { return gpu_ ? gpu_->RendererName() : std::string(); }

// With a window the size comes from its drawable in pixels, which can differ from the size asked
// for; the minimum of 1 keeps a zero size out of later steps. The UI's other screen fields are
// read and written back unchanged.
void RenderSystem::UpdateScreenFromOutput() {
    if (window_) {
        screenW_ = std::max(window_->PixelWidth(), 1);
        screenH_ = std::max(window_->PixelHeight(), 1);
    }
    if (Runtime::Exists()) {
        auto& ui = Runtime::Current().Get<UiCompositor>();
        UiScreen s = ui.Screen();
        s.width = screenW_;
        s.height = screenH_;
        ui.SetScreen(s);
    }
}

void RenderSystem::SetScreenSize(int width, int height) {
    width = std::clamp(width, 1, Bitmap::kMaxSide);
    height = std::clamp(height, 1, Bitmap::kMaxSide);
    if (window_) {
        SDL_SetWindowSize(window_->Handle(), width, height);
        return;  // the resize event brings the new drawable size
    }
    screenW_ = width;
    screenH_ = height;
    UpdateScreenFromOutput();
}

void RenderSystem::InputPoll() {
    if (!window_ || !Runtime::Exists()) return;
    auto& rt = Runtime::Current();
    if (!window_->PumpEvents(rt.Input())) rt.RequestQuit();
    if (window_->WasResized()) UpdateScreenFromOutput();
}

void RenderSystem::Render() { DrawFrame(); }

// Gives a separate list, so cameras_ may change while a frame walks it. Equal depths fall back to
// the instance id, because Remove reorders cameras_ and the drawing order would otherwise shift.
std::vector<Camera*> RenderSystem::SortedCameras() const {
    std::vector<Camera*> out;
    for (Camera* c : cameras_)
        if (c->IsActiveAndEnabled()) out.push_back(c);
    // Cameras drawing into textures go first, so the screen cameras show this frame's
    // mirror and minimap.
    std::sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        const bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->InstanceId() < b->InstanceId();
    });
    return out;
}

namespace {
enum class Hook { PreCull, PreRender, PostRender };
// The component pointers are copied first, so a hook that adds components does not disturb the
// loop; the added ones are not called in this pass. The checks run just before each call, so a
// component disabled by an earlier one is skipped.
void SendHook(Camera& cam, Hook hook) {
    std::vector<Component*> list;
    for (auto& c : cam.gameObject().Components()) list.push_back(c.get());
    for (Component* c : list) {
        if (c->DestroyRequested() || !c->Enabled()) continue;
        switch (hook) {
            case Hook::PreCull: c->SendPreCull(); break;
            case Hook::PreRender: c->SendPreRender(); break;
            case Hook::PostRender: c->SendPostRender(); break;
        }
    }
}
}  // namespace

void RenderSystem::DrawFrame() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The first frame has no predecessor and reports 0.
    const double sinceLast =
        framesDrawn_ > 0
            ? std::chrono::duration<double, std::milli>(start - lastFrameStart_).count()
            : 0.0;
    lastFrameStart_ = start;
    ++framesDrawn_;
    stats_ = {};
    stats_.frame = framesDrawn_;
    stats_.frameMs = sinceLast;
    // Its destructor runs at both the null-mode return and the normal end, so drawMs also covers
    // the hooks and, with a window, Present.
    struct DrawTime {  // stamps the drawing time on every way out
        RenderStats& s;
        Clock::time_point t0;
        ~DrawTime() {
            s.drawMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
    } drawTime{stats_, start};
    const auto cams = SortedCameras();
    if (!gpu_) {
        for (Camera* cam : cams) {
            // Checked again although the list holds enabled cameras only, since the hooks of an
            // earlier camera may have disabled this one.
            if (!cam->IsActiveAndEnabled()) continue;
            SendHook(*cam, Hook::PreCull);
            if (!cam->IsActiveAndEnabled()) continue;
            SendHook(*cam, Hook::PreRender);
            SendHook(*cam, Hook::PostRender);
        }
        invertCulling_ = false;
        return;
    }
    MakeCurrent();
    // Comes before the shadow and camera passes, which both read the static batches.
    static_.Update(renderers_);

    gpu_->BeginFrame(screenW_, screenH_, quality_, stats_);
    // Shadows are fitted to one camera that draws to the screen. If the main camera is missing or
    // draws into a texture, the first screen camera in sorted order is taken, which is the one
    // with the lowest depth; with none, the pass gets null.
    Camera* shadowCam = Camera::Main();
    if (!shadowCam || shadowCam->targetTexture) {
        shadowCam = nullptr;
        for (Camera* c : cams)
            if (!c->targetTexture) {
                shadowCam = c;
                break;
            }
    }
    Light* sun = Sun();
    gpu_->ShadowPass(shadowCam, sun, renderers_, static_, quality_, stats_);
    const int interval = quality_.TextureCameraInterval();
    // framesDrawn_ was already raised, so the 1 is taken off to make the first frame draw. With an
    // interval of 2, frames 1, 3 and 5 draw the texture cameras and frames 2 and 4 skip them,
    // hooks included.
    const bool textureCamerasDraw = (framesDrawn_ - 1) % interval == 0;
    for (Camera* cam : cams) {
        if (!cam->IsActiveAndEnabled() || (cam->targetTexture && !textureCamerasDraw)) continue;
        SendHook(*cam, Hook::PreCull);
        if (!cam->IsActiveAndEnabled()) continue;
        // Sent right before drawing, so a culling switch made in this hook is passed on to this
        // camera's DrawCamera call.
        SendHook(*cam, Hook::PreRender);
        gpu_->DrawCamera(*cam, renderers_, static_, sun, settings_, quality_, invertCulling_,
                         framesDrawn_, stats_);
        SendHook(*cam, Hook::PostRender);
    }
    invertCulling_ = false;  // a mirror that forgot to switch it back must not flip the UI
    // The scene is resolved before the UI is drawn, so the UI goes on top of the finished picture.
    gpu_->ResolveScene();

    if (Runtime::Exists()) {
        auto& ui = Runtime::Current().Get<UiCompositor>();
        if (ui.HasSources()) {
            ui.Build(uiList_);
            gpu_->DrawUi(uiList_, stats_);
            uiList_.Clear();  // holds images and textures only while drawing
        }
    }

    if (!screenshotRequests_.empty()) {
        // The requests are moved out first, so the member list is empty while the files are
        // written. This happens after the UI and before presenting, so the picture holds both
        // layers.
        auto requests = std::move(screenshotRequests_);
        screenshotRequests_.clear();
        for (auto& path : requests) SaveScreenshot(path);
    }
    if (window_) {
        gpu_->BlitToWindow(window_->PixelWidth(), window_->PixelHeight());
        // Set every frame, so a changed vsync count applies without any notification.
        window_->SetVSync(quality_.VSyncCount());
        window_->Present(quality_.TargetFrameRate());
    }
    gpu_->EndFrame();
}

void RenderSystem::Finish() {
    if (!gpu_) return;
    MakeCurrent();
    gpu_->Finish();
}

// Without GL the request is dropped with a warning rather than kept for a later Open.
void RenderSystem::RequestScreenshot(std::string path) {
    if (!gpu_) {
        Log::Warning("Renderer: no GL, screenshot not taken: " + path);
        return;
    }
    screenshotRequests_.push_back(std::move(path));
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    Bitmap img;
    if (!ReadScreen(img)) {
        Log::Warning("Renderer: nothing drawn, screenshot not taken: " + path);
        return false;
    }
    std::error_code ec;  // a missing folder is made, as for state dumps
    // The error code keeps this from throwing; if the folder cannot be made, SavePng fails and
    // reports it. A bare file name has no parent and skips the step.
    if (const auto dir = std::filesystem::path(path).parent_path(); !dir.empty())
        std::filesystem::create_directories(dir, ec);
    if (!img.SavePng(path)) {
        Log::Error("Renderer: cannot write screenshot " + path);
        return false;
    }
    Log::Info("Screenshot saved: " + path);
    return true;
}

// The frame count rises at the start of DrawFrame, so a screenshot requested before the first
// frame passes this check.
bool RenderSystem::ReadScreen(Bitmap& out) {
    if (!gpu_ || framesDrawn_ == 0) return false;
    MakeCurrent();
    return gpu_->ReadScreen(out);
}

bool RenderSystem::ReadPixels(const RenderTexture& texture, Bitmap& out) {
    if (!gpu_) return false;
    MakeCurrent();
    return gpu_->ReadTexture(texture, out);
}

namespace {
template <class T> void AddUnique(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
// Fills the gap with the last entry: removing B from A, B, C, D leaves A, D, C. A pointer that is
// not in the list is ignored.
template <class T> void RemoveFrom(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it == v.end()) return;
    *it = v.back();  // order is not kept; drawing sorts by its own keys
    v.pop_back();
}
}  // namespace

void RenderSystem::Add(Camera* c) { AddUnique(cameras_, c); }
void RenderSystem::Remove(Camera* c) { RemoveFrom(cameras_, c); }
// Skips the duplicate search the other Add calls make, so a renderer must be added once; Remove
// takes out a single entry and a second would stay behind.
void RenderSystem::Add(Renderer* r) { renderers_.push_back(r); }
void RenderSystem::Remove(Renderer* r) {
    // The batches let go of the renderer before it leaves the list.
    static_.Forget(*r);
    RemoveFrom(renderers_, r);
}
void RenderSystem::Add(Light* l) { AddUnique(lights_, l); }
void RenderSystem::Remove(Light* l) { RemoveFrom(lights_, l); }

// Picks the enabled light with the lowest instance id, so the result does not depend on list
// order, which Remove changes. Null when no light is enabled.
Light* RenderSystem::Sun() const {
    Light* best = nullptr;
    for (Light* l : lights_)
        if (l->IsActiveAndEnabled() && (!best || l->InstanceId() < best->InstanceId())) best = l;
    return best;
}

namespace Graphics {
// Needs a current runtime; callers that may run without one check Runtime::Exists first.
RenderSystem& System() { return Runtime::Current().Get<RenderSystem>(); }
QualitySettings& Quality() { return System().Quality(); }
}  // namespace Graphics

}  // namespace kemudi
