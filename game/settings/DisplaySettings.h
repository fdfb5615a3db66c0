#pragma once
// The desktop's display choices: window or full screen, and the window's size from a
// short list. Applied at once; stored under "FullScreen", "ResolutionWidth" and
// "ResolutionHeight" on the save button and applied again on the next start. Without
// a window (phones, headless runs) only the choice is kept.
#include <vector>

#include "engine/core/Component.h"

namespace kemudi {

class Text;

class DisplaySettings : public Behaviour {
public:
    struct Size {
        int width, height;
    };
    static const std::vector<Size>& Resolutions();

    Ref<Text> screenModeText, resolutionText;
    bool fullScreen = false;
    int resolutionIndex = 0;
    bool initiated = false;

    void UI_ToggleFullScreen();
    void UI_SetResolution(int addSubtract);
    void UI_SaveSettings();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    void Apply();
    void Show();
    static inline bool appliedThisRun = false;
};

}  // namespace kemudi
