#include "Presentation.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "content/scenes/Scenes.h"

namespace kemudi::app {

namespace {
// Draws through the render service: a window, or an offscreen target for headless
// screenshots, or nothing at all for pure logic runs.
class Screen final : public Presentation {
public:
    explicit Screen(const Options& o) : options_(o) {}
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
};
}  // namespace

std::unique_ptr<Presentation> MakePresentation(const Options& o) {
    if (!o.headless) {
        RenderOptions ro;
        ro.mode = RenderMode::Window;
        ro.width = o.width;
        ro.height = o.height;
        ro.fullscreen = o.fullscreen;
        if (!Graphics::System().Open(ro)) return nullptr;
        AudioService::OpenDevice(Runtime::Current());
    }
    return std::make_unique<Screen>(o);
}

void RegisterContent(const Options&) { content::RegisterGameContent(); }

}  // namespace kemudi::app
