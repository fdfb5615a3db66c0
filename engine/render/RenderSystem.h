#pragma once
// The render service: owns the window (or an offscreen GL context, or nothing at all
// for logic runs), draws every enabled camera in phase 7 of the frame, then the UI
// layer (UiDraw.h) above them, and presents. Game code reaches it through
// Graphics::System() and changes quality through Graphics::Quality().
//
//   auto& rs = Graphics::System();
//   rs.Open({RenderMode::Offscreen, 1280, 720});   // or Window, Auto, Null
//   runtime.Frames(3, 1 / 60.f);
//   rs.SaveScreenshot("out.png");
//
// Without Open() the service runs as the null renderer: cameras still receive their
// OnPreCull / OnPreRender / OnPostRender hooks every frame, nothing is drawn.
//
// State dumps get a "render" section: what the last frame cost (draw calls, triangles,
// times) and the quality level it was drawn at.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Bitmap.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/StaticBatches.h"
#include "engine/render/UiDraw.h"

namespace kemudi {

class Camera;
class GameObject;
class Light;
class Renderer;
class RenderTexture;
class Window;

enum class RenderMode {
    Null,       // no GL: logic runs
    Window,     // an SDL window with a GL 3.3 core context
    Offscreen,  // EGL surfaceless (no display needed): screenshots, tests, benchmarks
    Auto,       // a window when a display is there, else offscreen, else null
};

struct RenderOptions {
    RenderMode mode = RenderMode::Auto;
    int width = 1280, height = 720;
    std::string title = "Kemudi";
    bool resizable = true;
    bool fullscreen = false;
    // Offscreen only: draw through GLES 3.0, the phone's API, instead of desktop GL.
    bool gles = false;
};

// Counted over the last drawn frame.
struct RenderStats {
    std::int64_t frame = 0;
    int cameras = 0;
    int drawCalls = 0;       // every draw submitted: scene, shadows, particles, UI
    int triangles = 0;       // every triangle submitted
    int sceneDrawCalls = 0;  // camera passes only
    int shadowDrawCalls = 0;
    int uiDrawCalls = 0;
    int visibleRenderers = 0;  // summed over cameras
    int culledRenderers = 0;   // outside a camera's view or beyond its far clip
    double drawMs = 0;         // wall time of drawing the frame (the GPU may still be busy)
    double frameMs = 0;        // wall time from the start of the frame before to this one's
};

// Scene-wide lighting beside the sun.
struct RenderSettings {
    Color ambientLight{0.36f, 0.38f, 0.44f, 1.0f};
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1.0f};
    float fogStart = 150.0f, fogEnd = 600.0f;  // metres
};

class RenderSystem : public Service {
public:
    RenderSystem();
    ~RenderSystem() override;

    // Opens the output; on failure logs why, falls back (window -> offscreen -> null
    // for Auto, straight to null otherwise) and returns false.
    bool Open(const RenderOptions& options);
    void Close();
    RenderMode Mode() const { return mode_; }
    bool HasGpu() const { return mode_ == RenderMode::Window || mode_ == RenderMode::Offscreen; }
    Window* GetWindow() { return window_.get(); }
    // "llvmpipe (LLVM 15...)": the GL renderer string, empty without GL.
    std::string GpuName() const;

    QualitySettings& Quality() { return quality_; }
    RenderSettings& Settings() { return settings_; }
    const RenderStats& Stats() const { return stats_; }

    // Size of the screen (window drawable or offscreen target) in pixels.
    int ScreenWidth() const { return screenW_; }
    int ScreenHeight() const { return screenH_; }
    // "1280 x 720 @ 60Hz" and "FullScreenWindow" / "Windowed", for settings screens.
    std::string ResolutionText() const;
    const char* ScreenModeName() const;
    // The window's display refresh rate in Hz; 0 offscreen, headless or where it is unknown.
    int DisplayRefreshRate() const;
    // The most MSAA samples the GL gives (llvmpipe: 4); higher settings are drawn with this.
    int MaxAntiAliasing() const;
    // Offscreen and null modes: sets the screen size (a window is resized instead).
    void SetScreenSize(int width, int height);

    // Draws the renderers below root that stand still as a few large meshes (see
    // StaticBatches.h), from the next frame drawn with GL; with batching off they are
    // drawn one by one.
    void CombineStatic(GameObject& root) { static_.Request(root); }
    const StaticBatches& Static() const { return static_; }

    // Culls front faces instead of back faces while set; a mirror camera sets it in
    // OnPreRender and clears it in OnPostRender.
    void SetInvertCulling(bool on) { invertCulling_ = on; }
    bool InvertCulling() const { return invertCulling_; }

    // Writes a PNG of the next drawn frame (UI included) once it is drawn.
    void RequestScreenshot(std::string path);
    // PNG of the last drawn frame; false without GL or when the file cannot be written.
    bool SaveScreenshot(const std::string& path);
    // The last drawn frame, rows bottom-up.
    bool ReadScreen(Bitmap& out);
    // What a camera last drew into the texture.
    bool ReadPixels(const RenderTexture& texture, Bitmap& out);

    // Draws a frame now, outside the runtime's frame (benchmarks); Render() does the same
    // in phase 7.
    void DrawFrame();
    // Waits until the GPU has finished everything submitted (benchmarks time whole frames).
    void Finish();

    // Service hooks.
    void InputPoll() override;
    void Render() override;

    // --- used by the components ---
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Light* l);
    void Remove(Light* l);
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    const std::vector<Light*>& Lights() const { return lights_; }
    Light* Sun() const;

private:
    class Gpu;
    void UpdateScreenFromOutput();
    // A GL output is up: screen size, and the default quality for this renderer.
    void Opened();
    std::vector<Camera*> SortedCameras() const;

    RenderMode mode_ = RenderMode::Null;
    bool gles_ = false;
    void MakeCurrent();
    std::unique_ptr<Window> window_;
    std::unique_ptr<Gpu> gpu_;
    QualitySettings quality_;
    RenderSettings settings_;
    RenderStats stats_;
    int screenW_ = 1280, screenH_ = 720;
    bool invertCulling_ = false;
    std::vector<std::string> screenshotRequests_;
    UiDrawList uiList_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    StaticBatches static_;
    std::vector<Light*> lights_;
    std::int64_t framesDrawn_ = 0;
    std::chrono::steady_clock::time_point lastFrameStart_{};
};

namespace Graphics {
// The current runtime's render service (made on first use, null mode until opened).
RenderSystem& System();
QualitySettings& Quality();
}  // namespace Graphics

}  // namespace kemudi
