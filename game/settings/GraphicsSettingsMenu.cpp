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
// Maps a choice's position, 0 to 3, to its sample count. Settings in use carry the count; the
// panel's defaults and "antiAliasSlider" carry the position.
constexpr int kSamples[] = {0, 2, 4, 8};

void SetText(const Ref<Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
}  // namespace

std::vector<int> GraphicsSettingsMenu::FrameTargets(int displayHz) {
    std::vector<int> out{30, 60};
    if (displayHz > 0 && displayHz != 30 && displayHz != 60) out.push_back(displayHz);
    std::sort(out.begin(), out.end());
    out.push_back(kUncapped);
    return out;
}

std::string GraphicsSettingsMenu::FrameTargetLabel(int fps) {
    return fps <= 0 ? "Tak terbatas" : std::to_string(fps);
}

SetMenu::MenuVariablesSimple GraphicsSettingsMenu::Preset(int level, int fpsTarget) const {
    const auto& preset = Graphics::Quality().LevelPreset(level);
    SetMenu::MenuVariablesSimple p;
    p.Qualitylevel = level;
    p.FPSTarget = fpsTarget;
    p.AntiAliaslevel = preset.antiAliasing;
    p.ShadowResolution = int(preset.shadowResolution);
    p.RenderScale = std::clamp(preset.renderScale, kMinRenderScale, kMaxRenderScale);
    return p;
}

void GraphicsSettingsMenu::Awake() {
    auto& d = DefaultSettingsConverted;
    d.Qualitylevel = DefaultSettings.Qualitylevel;
    // The authored 30 is a phone's; a desktop follows its display.
    d.FPSTarget = DefaultFrameTarget(Graphics::System().DisplayRefreshRate());
    if (DefaultSettings.ShadowResolution >= 0 && DefaultSettings.ShadowResolution <= 3)
        d.ShadowResolution = DefaultSettings.ShadowResolution;
    const int aa = int(DefaultSettings.AntiAliaslevel);
    if (aa >= 0 && aa <= 3) d.AntiAliaslevel = kSamples[aa];
    d.RenderScale = DefaultSettings.RenderScale;
    // A renderer that asks for another level (a software one) gets that level's own
    // values: the panel's anti-aliasing and shadows are for a real GPU.
    const auto& q = Graphics::Quality();
    if (q.DefaultLevel() != d.Qualitylevel) d = Preset(q.DefaultLevel(), d.FPSTarget);

    if (prefs::Mirror.Has()) isMirror = prefs::Mirror.Get() == 1;
    SetMenu::MenuVariablesSimple s = d;
    // A stored level brings its preset; each value the player changed after choosing it
    // is stored apart and wins over the preset.
    if (prefs::Qualitylevel.Has()) {
        int level = prefs::Qualitylevel.Get();
        const int levels = q.LevelCount();
        if (level < 0 || level >= levels) {
            const int clamped = std::clamp(level, 0, levels - 1);
            Log::Warning("Qualitylevel " + std::to_string(level) +
                         " is not a quality level; using " + std::to_string(clamped));
            level = clamped;
        }
        if (level != d.Qualitylevel) s = Preset(level, d.FPSTarget);
    }
    if (prefs::FPSTarget.Has()) {
        // Uncapped, or a rate a screen can pace to; anything else (0 would stall) is the
        // default.
        const int fps = prefs::FPSTarget.Get();
        s.FPSTarget = fps == kUncapped ? kUncapped
                                       : SettingsValue::StoredInt(prefs::FPSTarget.name, kMinFrameTarget,
                                                                  kMaxFrameTarget, d.FPSTarget);
    }
    if (prefs::ShadowResolution.Has())
        s.ShadowResolution = SettingsValue::StoredInt(prefs::ShadowResolution.name, 0, 3,
                                                      s.ShadowResolution);
    // The sample count; a store that only has the choice's position still counts.
    const int slider = prefs::AntiAliasSlider.Get();
    if (prefs::AntiAliaslevel.Has())
        s.AntiAliaslevel = prefs::AntiAliaslevel.Get();
    else if (prefs::AntiAliasSlider.Has())
        s.AntiAliaslevel = slider >= 0 && slider <= 3 ? kSamples[slider] : 0;
    if (prefs::RenderScale.Has())
        s.RenderScale = SettingsValue::StoredFloat(prefs::RenderScale.name, kMinRenderScale,
                                                   kMaxRenderScale, s.RenderScale);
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
    // Takes its value from CurrentSettings, not from a parameter, so that has to be updated before
    // the call. Adding 0.5 before the cast rounds the label: 0.666 gives 67.1 and shows "67%".
    Graphics::Quality().SetRenderScale(CurrentSettings.RenderScale);
    SetText(renderScaleText,
            std::to_string(int(CurrentSettings.RenderScale * 100.0f + 0.5f)) + "%");
}

void GraphicsSettingsMenu::Apply(const SetMenu::MenuVariablesSimple& s) {
    isApplying = true;
    auto& q = Graphics::Quality();
    q.SetLevel(s.Qualitylevel);
    SetText(qualityLevelText, QualityLabel(q.LevelName()));
    SetText(fpsTargetText, FrameTargetLabel(s.FPSTarget));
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
    const int level =
        std::clamp(CurrentSettings.Qualitylevel + addSubtract, 0, q.LevelCount() - 1);
    // Choosing a level takes its values; the frame target stays the player's.
    if (level != q.Level()) Apply(Preset(level, CurrentSettings.FPSTarget));
}

void GraphicsSettingsMenu::UI_SetFPSTarget(int addSubtract) {
    if (isApplying) return;
    if (addSubtract == 0) return;
    // One step along the offered targets, uncapped above the highest; a stored target
    // between them steps to the next one its way.
    const auto targets = FrameTargets(Graphics::System().DisplayRefreshRate());
    const auto rank = [](int fps) { return fps <= 0 ? 1 << 30 : fps; };
    const int now = rank(CurrentSettings.FPSTarget);
    int next = CurrentSettings.FPSTarget;
    if (addSubtract > 0) {
        for (int t : targets)
            if (rank(t) > now) {
                next = t;
                break;
            }
    } else {
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if (rank(*it) < now) {
                next = *it;
                break;
            }
    }
    CurrentSettings.FPSTarget = next;
    Graphics::Quality().SetTargetFrameRate(next);
    SetText(fpsTargetText, FrameTargetLabel(next));
}

// Takes the chosen position, 0 to 3, not a step to add as the quality and frame rate handlers do.
void GraphicsSettingsMenu::UI_SetShadowResolution(int shadowResolution) {
    if (isApplying) return;
    CurrentSettings.ShadowResolution = shadowResolution;
    ShowShadowResolution(shadowResolution);
}

// Takes the sample count itself (0, 2, 4 or 8), not its position in the list.
void GraphicsSettingsMenu::UI_SetAntiAliasing(int antiAliaslevel) {
    if (isApplying) return;
    CurrentSettings.AntiAliaslevel = antiAliaslevel;
    Graphics::Quality().SetAntiAliasing(antiAliaslevel);
    ShowAntiAliasing(antiAliaslevel);
}

void GraphicsSettingsMenu::UI_SetRenderScale(float addSubtract) {
    if (isApplying) return;
    // From 0.72, a step of 0.1 gives 0.82, which rounds to 0.8 before the limits are applied.
    const float next = CurrentSettings.RenderScale + addSubtract;
    // Steps of a tenth, kept on the grid so repeated presses land on 50 %, 60 % ...
    CurrentSettings.RenderScale =
        std::clamp(std::round(next * 10.0f) / 10.0f, kMinRenderScale, kMaxRenderScale);
    ShowRenderScale();
}

void GraphicsSettingsMenu::UI_ToggleMirror() {
    if (isApplying) return;
    // Changes the flag alone; it reaches the store with the next save.
    isMirror = !isMirror;
}

void GraphicsSettingsMenu::UI_ResetToDefault() {
    if (isApplying) return;
    // The mirror choice is not part of these settings, so a reset keeps it. Stored values also
    // stay until the player saves.
    Apply(DefaultSettingsConverted);
}

void GraphicsSettingsMenu::UI_SaveSettings() {
    if (!initiated) return;
    prefs::Qualitylevel.Set(CurrentSettings.Qualitylevel);
    prefs::FPSTarget.Set(CurrentSettings.FPSTarget);
    // Only what differs from the level's preset is the player's own; the rest follows
    // the level when it is chosen again (or set from the command line).
    const auto preset = Preset(CurrentSettings.Qualitylevel, CurrentSettings.FPSTarget);
    if (CurrentSettings.ShadowResolution != preset.ShadowResolution)
        prefs::ShadowResolution.Set(CurrentSettings.ShadowResolution);
    else
        prefs::ShadowResolution.Delete();
    if (CurrentSettings.AntiAliaslevel != preset.AntiAliaslevel) {
        prefs::AntiAliaslevel.Set(CurrentSettings.AntiAliaslevel);
        // The position of the choice in Off, 2x, 4x, 8x (a count between them rounds up).
        int slider = 0;
        while (slider < 3 && kSamples[slider] < CurrentSettings.AntiAliaslevel) ++slider;
        prefs::AntiAliasSlider.Set(slider);
    } else {
        prefs::AntiAliaslevel.Delete();
        prefs::AntiAliasSlider.Delete();
    }
    if (std::abs(CurrentSettings.RenderScale - preset.RenderScale) > 1e-4f)
        prefs::RenderScale.Set(CurrentSettings.RenderScale);
    else
        prefs::RenderScale.Delete();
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
