#pragma once
// The graphics panel: quality level, frame-rate target, shadow resolution,
// anti-aliasing, render scale and the cabin mirror. Applies the stored choices when it
// is created, each change at once, and stores them only on its save button.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace kemudi {

class Text;
class Toggle;

namespace SetMenu {
enum class AntiAliasLevelEnum { off = 0, x2 = 1, x4 = 2, x8 = 3 };
enum class TextureQualityEnum { FullRes = 0, HalfRes = 1, QuarterRes = 2, EighthRes = 3 };

// The defaults as the content author sets them on the panel.
struct MenuVariables {
    int Qualitylevel = 3;
    int FPSTarget = 30;
    int ShadowResolution = 1;  // medium
    AntiAliasLevelEnum AntiAliaslevel = AntiAliasLevelEnum::x2;
    float RenderScale = 1.0f;
};

// The same as plain numbers; anti-aliasing as a sample count (0, 2, 4, 8).
struct MenuVariablesSimple {
    int Qualitylevel = 0;
    int FPSTarget = 0;
    int ShadowResolution = 0;
    int AntiAliaslevel = 0;
    float RenderScale = 1.0f;
};
}  // namespace SetMenu

class GraphicsSettingsMenu : public Behaviour {
public:
    // An engine quality level's name as the player reads it.
    static std::string QualityLabel(const std::string& level);
    // A frame target of "as fast as it can".
    static constexpr int kUncapped = -1;
    // The paced targets a store may hold (the fastest displays refresh at 360 Hz).
    static constexpr int kMinFrameTarget = 15, kMaxFrameTarget = 360;
    // What the panel offers for a display of `displayHz` (0: it does not say): 30, 60,
    // the display's own rate, then uncapped.
    static std::vector<int> FrameTargets(int displayHz);
    // A desktop's first target: the display's rate, or 60 where it does not say.
    static int DefaultFrameTarget(int displayHz) { return displayHz > 0 ? displayHz : 60; }
    static std::string FrameTargetLabel(int fps);
    static constexpr float kMinRenderScale = 0.5f, kMaxRenderScale = 1.0f;

    Ref<Text> qualityLevelText, fpsTargetText, shadowResolutionText, antiAliasingText,
        renderScaleText;
    Ref<Toggle> mirrorToggle;
    bool isMirror = false;
    bool initiated = false;
    bool isApplying = false;
    SetMenu::MenuVariables DefaultSettings;
    SetMenu::MenuVariablesSimple DefaultSettingsConverted;
    SetMenu::MenuVariablesSimple CurrentSettings;

    void UI_SetQualityLevel(int addSubtract);
    void UI_SetFPSTarget(int addSubtract);
    void UI_SetShadowResolution(int shadowResolution);
    void UI_SetAntiAliasing(int antiAliaslevel);
    void UI_SetRenderScale(float addSubtract);
    void UI_ToggleMirror();
    void UI_ResetToDefault();
    void UI_SaveSettings();

    void Apply(const SetMenu::MenuVariablesSimple& s);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;

private:
    void ShowAntiAliasing(int samples);
    void ShowShadowResolution(int level);
    void ShowRenderScale();
    // The level's own values (the frame target is not part of a level).
    SetMenu::MenuVariablesSimple Preset(int level, int fpsTarget) const;
};

}  // namespace kemudi
