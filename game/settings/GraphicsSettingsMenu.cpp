#include "game/settings/GraphicsSettingsMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/settings/SettingsValue.h"

namespace kemudi {

namespace {
constexpr int kSamples[] = {0, 2, 4, 8};

void SetText(const Ref<Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
}  // namespace

void GraphicsSettingsMenu::Awake() {
    auto& d = DefaultSettingsConverted;
    d.Qualitylevel = DefaultSettings.Qualitylevel;
    d.FPSTarget = DefaultSettings.FPSTarget;
    if (DefaultSettings.ShadowResolution >= 0 && DefaultSettings.ShadowResolution <= 3)
        d.ShadowResolution = DefaultSettings.ShadowResolution;
    const int aa = int(DefaultSettings.AntiAliaslevel);
    if (aa >= 0 && aa <= 3) d.AntiAliaslevel = kSamples[aa];
    d.RenderScale = DefaultSettings.RenderScale;
    // A renderer that asks for another level (a software one) gets that level's own
    // values: the panel's anti-aliasing and shadows are for a real GPU.
    const auto& q = Graphics::Quality();
    if (q.DefaultLevel() != d.Qualitylevel) {
        const auto& preset = q.LevelPreset(q.DefaultLevel());
        d.Qualitylevel = q.DefaultLevel();
        d.AntiAliaslevel = preset.antiAliasing;
        d.ShadowResolution = int(preset.shadowResolution);
        d.RenderScale = std::clamp(preset.renderScale, kMinRenderScale, kMaxRenderScale);
    }

    if (prefs::Mirror.Has()) isMirror = prefs::Mirror.Get() == 1;
    SetMenu::MenuVariablesSimple s = d;
    if (prefs::Qualitylevel.Has()) {
        s.Qualitylevel = prefs::Qualitylevel.Get();
        const int levels = Graphics::Quality().LevelCount();
        if (s.Qualitylevel < 0 || s.Qualitylevel >= levels) {
            const int clamped = std::clamp(s.Qualitylevel, 0, levels - 1);
            Log::Warning("Qualitylevel " + std::to_string(s.Qualitylevel) +
                         " is not a quality level; using " + std::to_string(clamped));
            s.Qualitylevel = clamped;
        }
        // An absent target would read as 0, which no screen can use: the default then.
        if (prefs::FPSTarget.Has())
            s.FPSTarget =
                SettingsValue::StoredInt(prefs::FPSTarget.name, kMinFps, kMaxFps, d.FPSTarget);
        s.ShadowResolution = prefs::ShadowResolution.Get();
        // The sample count; a store that only has the choice's position still counts.
        const int slider = prefs::AntiAliasSlider.Get();
        s.AntiAliaslevel = prefs::AntiAliaslevel.Has()  ? prefs::AntiAliaslevel.Get()
                           : slider >= 0 && slider <= 3 ? kSamples[slider]
                                                        : 0;
    }
    if (prefs::RenderScale.Has())
        s.RenderScale = SettingsValue::StoredFloat(prefs::RenderScale.name, kMinRenderScale,
                                                   kMaxRenderScale, d.RenderScale);
    Apply(s);
    initiated = true;
}

// The engine's level names, as the player reads them.
std::string GraphicsSettingsMenu::QualityLabel(const std::string& level) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"Very Low", "Sangat rendah"},  {"Low", "Rendah"}, {"Medium", "Sedang"}, {"High", "Tinggi"},
        {"Very High", "Sangat tinggi"}, {"Ultra", "Ultra"}};
    for (const auto& [engine, shown] : kNames)
        if (level == engine) return shown;
    return level;
}

void GraphicsSettingsMenu::ShowAntiAliasing(int samples) {
    switch (samples) {
        case 0: SetText(antiAliasingText, "Mati"); break;
        case 2: SetText(antiAliasingText, "2x"); break;
        case 4: SetText(antiAliasingText, "4x"); break;
        case 8: SetText(antiAliasingText, "8x"); break;
        default: break;
    }
}

void GraphicsSettingsMenu::ShowShadowResolution(int level) {
    static const char* const kLabels[] = {"Rendah", "Sedang", "Tinggi", "Sangat tinggi"};
    if (level < 0 || level > 3) return;
    Graphics::Quality().SetShadowResolution(ShadowResolution(level));
    SetText(shadowResolutionText, kLabels[level]);
}

void GraphicsSettingsMenu::ShowRenderScale() {
    Graphics::Quality().SetRenderScale(CurrentSettings.RenderScale);
    SetText(renderScaleText,
            std::to_string(int(CurrentSettings.RenderScale * 100.0f + 0.5f)) + "%");
}

void GraphicsSettingsMenu::Apply(const SetMenu::MenuVariablesSimple& s) {
    isApplying = true;
    auto& q = Graphics::Quality();
    q.SetLevel(s.Qualitylevel);
    SetText(qualityLevelText, QualityLabel(q.LevelName()));
    SetText(fpsTargetText, std::to_string(s.FPSTarget));
    q.SetTargetFrameRate(s.FPSTarget);
    q.SetAntiAliasing(s.AntiAliaslevel);
    ShowAntiAliasing(s.AntiAliaslevel);
    ShowShadowResolution(s.ShadowResolution);
    CurrentSettings = s;
    ShowRenderScale();
    if (mirrorToggle) mirrorToggle->SetIsOn(isMirror);
    isApplying = false;
}

void GraphicsSettingsMenu::UI_SetQualityLevel(int addSubtract) {
    if (isApplying) return;
    auto& q = Graphics::Quality();
    CurrentSettings.Qualitylevel =
        std::clamp(CurrentSettings.Qualitylevel + addSubtract, 0, q.LevelCount() - 1);
    if (CurrentSettings.Qualitylevel != q.Level()) Apply(CurrentSettings);
}

void GraphicsSettingsMenu::UI_SetFPSTarget(int addSubtract) {
    if (isApplying) return;
    CurrentSettings.FPSTarget =
        std::clamp(CurrentSettings.FPSTarget + addSubtract, kMinFps, kMaxFps);
    Graphics::Quality().SetTargetFrameRate(CurrentSettings.FPSTarget);
    SetText(fpsTargetText, std::to_string(CurrentSettings.FPSTarget));
}

void GraphicsSettingsMenu::UI_SetShadowResolution(int shadowResolution) {
    if (isApplying) return;
    CurrentSettings.ShadowResolution = shadowResolution;
    ShowShadowResolution(shadowResolution);
}

void GraphicsSettingsMenu::UI_SetAntiAliasing(int antiAliaslevel) {
    if (isApplying) return;
    CurrentSettings.AntiAliaslevel = antiAliaslevel;
    Graphics::Quality().SetAntiAliasing(antiAliaslevel);
    ShowAntiAliasing(antiAliaslevel);
}

void GraphicsSettingsMenu::UI_SetRenderScale(float addSubtract) {
    if (isApplying) return;
    const float next = CurrentSettings.RenderScale + addSubtract;
    // Steps of a tenth, kept on the grid so repeated presses land on 50 %, 60 % ...
    CurrentSettings.RenderScale =
        std::clamp(std::round(next * 10.0f) / 10.0f, kMinRenderScale, kMaxRenderScale);
    ShowRenderScale();
}

void GraphicsSettingsMenu::UI_ToggleMirror() {
    if (isApplying) return;
    isMirror = !isMirror;
}

void GraphicsSettingsMenu::UI_ResetToDefault() {
    if (isApplying) return;
    Apply(DefaultSettingsConverted);
}

void GraphicsSettingsMenu::UI_SaveSettings() {
    if (!initiated) return;
    prefs::Qualitylevel.Set(CurrentSettings.Qualitylevel);
    prefs::FPSTarget.Set(CurrentSettings.FPSTarget);
    prefs::ShadowResolution.Set(CurrentSettings.ShadowResolution);
    prefs::AntiAliaslevel.Set(CurrentSettings.AntiAliaslevel);
    // The position of the choice in Off, 2x, 4x, 8x (a count between them rounds up).
    int slider = 0;
    while (slider < 3 && kSamples[slider] < CurrentSettings.AntiAliaslevel) ++slider;
    prefs::AntiAliasSlider.Set(slider);
    prefs::RenderScale.Set(CurrentSettings.RenderScale);
    prefs::Mirror.Set(isMirror ? 1 : 0);
}

void GraphicsSettingsMenu::Describe(StateWriter& w) const {
    w.Field("Qualitylevel", CurrentSettings.Qualitylevel);
    w.Field("FPSTarget", CurrentSettings.FPSTarget);
    w.Field("ShadowResolution", CurrentSettings.ShadowResolution);
    w.Field("AntiAliaslevel", CurrentSettings.AntiAliaslevel);
    w.Field("RenderScale", CurrentSettings.RenderScale);
    w.Field("isMirror", isMirror);
    w.Field("initiated", initiated);
}

}  // namespace kemudi
