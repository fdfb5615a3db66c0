#include "game/settings/DisplaySettings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Text.h"

namespace kemudi {

const std::vector<DisplaySettings::Size>& DisplaySettings::Resolutions() {
    static const std::vector<Size> sizes = {{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}};
    return sizes;
}

void DisplaySettings::Start() {
    auto* window = Graphics::System().GetWindow();
    fullScreen = window && window->IsFullscreen();
    const auto& sizes = Resolutions();
    const int w = window ? window->PixelWidth() : Graphics::System().ScreenWidth();
    for (int i = 0; i < int(sizes.size()); ++i)
        if (sizes[size_t(i)].width == w) resolutionIndex = i;
    initiated = true;
    // The stored choice is put on the window once per run; a later menu shows the window
    // as it is (F11 may have changed it during the drive).
    if (appliedThisRun) return Show();
    appliedThisRun = true;
    if (prefs::FullScreen.Has()) fullScreen = prefs::FullScreen.Get() == 1;
    if (prefs::ResolutionWidth.Has()) {
        const int sw = prefs::ResolutionWidth.Get(), sh = prefs::ResolutionHeight.Get();
        auto it = std::find_if(sizes.begin(), sizes.end(),
                               [&](const Size& s) { return s.width == sw && s.height == sh; });
        if (it != sizes.end())
            resolutionIndex = int(it - sizes.begin());
        else
            Log::Warning("stored resolution " + std::to_string(sw) + "x" + std::to_string(sh) +
                         " is not offered; the window keeps its size");
    }
    Apply();
}

void DisplaySettings::Apply() {
    const Size s = Resolutions()[size_t(resolutionIndex)];
    if (auto* window = Graphics::System().GetWindow()) {
        window->SetFullscreen(fullScreen);
        // The size is compared after the mode switch and set just for a windowed game that differs
        // from the choice. In full screen the chosen size is remembered and takes effect on
        // returning to a window.
        if (!fullScreen && (window->PixelWidth() != s.width || window->PixelHeight() != s.height))
            Graphics::System().SetScreenSize(s.width, s.height);
    }
    Show();
}

void DisplaySettings::Show() {
    const Size s = Resolutions()[size_t(resolutionIndex)];
    if (screenModeText) screenModeText->text = fullScreen ? "Layar penuh" : "Jendela";
    if (resolutionText)
        resolutionText->text = std::to_string(s.width) + " x " + std::to_string(s.height);
}

void DisplaySettings::UI_ToggleFullScreen() {
    fullScreen = !fullScreen;
    Apply();
}

void DisplaySettings::UI_SetResolution(int addSubtract) {
    // Stops at the ends instead of wrapping: one step up from index 3 stays at 3. This also keeps
    // the index valid for the unchecked lookups in Apply and Show.
    resolutionIndex = std::clamp(resolutionIndex + addSubtract, 0, int(Resolutions().size()) - 1);
    Apply();
}

void DisplaySettings::UI_SaveSettings() {
    if (!initiated) return;
    const Size s = Resolutions()[size_t(resolutionIndex)];
    prefs::FullScreen.Set(fullScreen ? 1 : 0);
    prefs::ResolutionWidth.Set(s.width);
    prefs::ResolutionHeight.Set(s.height);
}

void DisplaySettings::Describe(StateWriter& w) const {
    w.Field("fullScreen", fullScreen);
    w.Field("resolutionIndex", resolutionIndex);
}

}  // namespace kemudi
