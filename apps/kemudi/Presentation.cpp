#include "Presentation.h"

#include <future>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "content/generate/Sounds.h"
#include "content/scenes/Scenes.h"

namespace kemudi::app {

namespace {
// Draws through the render service: a window, or an offscreen target for headless
// screenshots, or nothing at all for pure logic runs.
class Screen final : public Presentation {
public:
    explicit Screen(const Options& o) : options_(o) {}
    // With a sound device the menu's music is made on a worker while the window and the
    // menu are built, not on the frame that starts it (the clip makes itself once, under
    // its own lock, whoever asks first).
    void MakeMusicAhead() {
        music_ = std::async(std::launch::async, [clip = content::MusicClip()] { clip->data(); });
    }
    bool Click(std::string_view name) override { return UiClick(name); }
    bool Screenshot(const std::string& path) override {
        auto& rs = Graphics::System();
        // Headless runs draw nothing until a picture is asked for, then one frame offscreen.
        const bool transient = !rs.HasGpu();
        if (transient) {
            RenderOptions ro;
            ro.mode = RenderMode::Offscreen;
            ro.width = options_.width;
            ro.height = options_.height;
            if (!rs.Open(ro)) {
                Log::Warning("no GL for a screenshot; " + path + " not taken");
                return false;
            }
        }
        rs.DrawFrame();
        const bool ok = rs.SaveScreenshot(path);
        if (transient) rs.Close();
        return ok;
    }

private:
    Options options_;
    std::future<void> music_;  // waited for when the screen goes
};
}  // namespace

std::unique_ptr<Presentation> MakePresentation(const Options& o) {
    auto screen = std::make_unique<Screen>(o);
    if (!o.headless) {
        if (AudioService::OpenDevice(Runtime::Current())) screen->MakeMusicAhead();
        RenderOptions ro;
        ro.mode = RenderMode::Window;
        ro.width = o.width;
        ro.height = o.height;
        ro.fullscreen = o.fullscreen;
        if (!Graphics::System().Open(ro)) return nullptr;
    }
    return screen;
}

void RegisterContent(const Options&) { content::RegisterGameContent(); }

}  // namespace kemudi::app
