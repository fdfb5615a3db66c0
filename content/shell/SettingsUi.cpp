// The settings dialogs' contents: graphics, view distance and display in one, sound in
// the other. Every row is a label, the value, and the buttons that change it; the
// buttons are named after what they do so scripts can press them.
#include <algorithm>

#include "content/shell/ShellUi.h"
#include "engine/ui/UiBuilder.h"
#include "game/settings/AudioSettingsMenu.h"
#include "game/settings/CameraSetting.h"
#include "game/traffic/TrafficDensity.h"
#include "game/settings/DebugMenu.h"
#include "game/settings/DisplaySettings.h"
#include "game/settings/GraphicsSettingsMenu.h"
#include "game/weather/WeatherSettings.h"
#include "game/settings/SoundManager.h"
#include "game/shell/GameMenuController.h"

namespace kemudi::content {

namespace {
using Ui::Place;

constexpr float kRowTop = -80.0f, kRowStep = 42.0f;

Place RowPlace(int row, float x, Vec2 size) {
    return Place::At({0, 1}, {x, kRowTop - row * kRowStep}, size);
}

// "Label   [<]  value  [>]"; returns the value text.
Text& StepRow(Transform& box, int row, const std::string& name, const std::string& label,
              std::function<void()> minus, std::function<void()> plus) {
    Ui::MakeText(box, name + "Label", label, RowPlace(row, 30, {250, 40}), 22);
    Themed(Ui::MakeButton(box, name + "Minus", "<", RowPlace(row, 300, {56, 40}),
                          [minus] {
                              SoundManager::playClick();
                              minus();
                          }),
           ThemeRole::Arrow);
    auto& value = Ui::MakeText(box, name + "Text", "", RowPlace(row, 360, {200, 40}), 22,
                               TextAnchor::MiddleCenter);
    Themed(Ui::MakeButton(box, name + "Plus", ">", RowPlace(row, 564, {56, 40}),
                          [plus] {
                              SoundManager::playClick();
                              plus();
                          }),
           ThemeRole::Arrow);
    return value;
}

Slider& SliderRow(Transform& box, int row, const std::string& name, const std::string& label,
                  float min, float max, bool whole, Text*& valueText) {
    Ui::MakeText(box, name + "Label", label, RowPlace(row, 30, {250, 40}), 22);
    auto& s = Ui::MakeSlider(box, name, RowPlace(row, 300, {320, 36}), min, max, max, whole);
    valueText = &Ui::MakeText(box, name + "Text", "", RowPlace(row, 630, {100, 40}), 22,
                              TextAnchor::MiddleLeft);
    return s;
}

Button& FooterButton(Transform& box, std::string name, std::string label, float x,
                     std::function<void()> fn) {
    return Themed(Ui::MakeButton(box, std::move(name), std::move(label),
                                 Place::At({0, 0}, {x, 24}, {220, 56}),
                                 [fn] {
                                     SoundManager::playClick();
                                     fn();
                                 }),
                  ThemeRole::Main);
}
}  // namespace

Button& BuildGraphicsSettings(Transform& box, GameObject& go) {
    auto& g = go.AddComponent<GraphicsSettingsMenu>();
    Ref<GraphicsSettingsMenu> gr(g);
    auto call = [gr](auto fn) {
        return [gr, fn] {
            if (gr) fn(*gr);
        };
    };
    g.qualityLevelText =
        &StepRow(box, 0, "Quality", "Kualitas", call([](auto& m) { m.UI_SetQualityLevel(-1); }),
                 call([](auto& m) { m.UI_SetQualityLevel(1); }));
    g.fpsTargetText =
        &StepRow(box, 1, "FPSTarget", "Target FPS", call([](auto& m) { m.UI_SetFPSTarget(-10); }),
                 call([](auto& m) { m.UI_SetFPSTarget(10); }));
    auto shadow = [](GraphicsSettingsMenu& m, int step) {
        m.UI_SetShadowResolution(std::clamp(m.CurrentSettings.ShadowResolution + step, 0, 3));
    };
    g.shadowResolutionText =
        &StepRow(box, 2, "Shadow", "Bayangan", call([shadow](auto& m) { shadow(m, -1); }),
                 call([shadow](auto& m) { shadow(m, 1); }));
    auto aa = [](GraphicsSettingsMenu& m, int step) {
        static const int kSamples[] = {0, 2, 4, 8};
        int i = 0;
        while (i < 3 && kSamples[i] < m.CurrentSettings.AntiAliaslevel) ++i;
        m.UI_SetAntiAliasing(kSamples[std::clamp(i + step, 0, 3)]);
    };
    g.antiAliasingText =
        &StepRow(box, 3, "AntiAlias", "Anti-aliasing", call([aa](auto& m) { aa(m, -1); }),
                 call([aa](auto& m) { aa(m, 1); }));
    g.renderScaleText = &StepRow(box, 4, "RenderScale", "Skala render",
                                 call([](auto& m) { m.UI_SetRenderScale(-0.1f); }),
                                 call([](auto& m) { m.UI_SetRenderScale(0.1f); }));
    auto& mirror =
        Ui::MakeToggle(box, "mirrorToggle", "Kaca spion dalam", RowPlace(5, 30, {400, 40}));
    mirror.onValueChanged.AddListener([gr](bool) {
        if (gr) gr->UI_ToggleMirror();
    });
    g.mirrorToggle = &mirror;

    auto& cam = go.AddComponent<CameraSetting>();
    Text* farText = nullptr;
    auto& far = SliderRow(box, 6, "farClipSlider", "Jarak pandang", 100, 1500, true, farText);
    far.SetValueWithoutNotify(1000);
    cam.farClipSlider = &far;
    cam.farClipText = farText;
    Ref<CameraSetting> cr(cam);
    far.onValueChanged.AddListener([cr](float v) {
        if (cr) cr->UI_SetFarClip(v);
    });

    auto& display = go.AddComponent<DisplaySettings>();
    Ref<DisplaySettings> dr(display);
    display.resolutionText = &StepRow(
        box, 7, "Resolution", "Resolusi",
        [dr] {
            if (dr) dr->UI_SetResolution(-1);
        },
        [dr] {
            if (dr) dr->UI_SetResolution(1);
        });
    display.screenModeText = &StepRow(
        box, 8, "ScreenMode", "Tampilan",
        [dr] {
            if (dr) dr->UI_ToggleFullScreen();
        },
        [dr] {
            if (dr) dr->UI_ToggleFullScreen();
        });

    // The time of day and the rain: stored as soon as they are changed.
    auto& weather = go.AddComponent<WeatherSettings>();
    Ref<WeatherSettings> wr0(weather);
    weather.timeOfDayText = &StepRow(
        box, 9, "TimeOfDay", "Waktu",
        [wr0] {
            if (wr0) wr0->UI_SetTimeOfDay(-1);
        },
        [wr0] {
            if (wr0) wr0->UI_SetTimeOfDay(1);
        });
    auto& rainToggle = Ui::MakeToggle(box, "rainToggle", "Hujan", RowPlace(9, 640, {160, 40}));
    rainToggle.onValueChanged.AddListener([wr0](bool) {
        if (wr0) wr0->UI_ToggleRain();
    });
    weather.rainToggle = &rainToggle;

    // Traffic: stored as soon as it is changed, like the weather.
    auto& traffic = go.AddComponent<TrafficSetting>();
    Ref<TrafficSetting> tr(traffic);
    traffic.densityText = &StepRow(
        box, 10, "TrafficDensity", "Lalu lintas",
        [tr] {
            if (tr) tr->UI_SetDensity(-1);
        },
        [tr] {
            if (tr) tr->UI_SetDensity(1);
        });

    FooterButton(box, "UI_ResetToDefault", "Bawaan", 30, [gr] {
        if (gr) gr->UI_ResetToDefault();
    });
    auto& wipe = go.AddComponent<GameMenuController>();
    Ref<GameMenuController> wr(wipe);
    auto& clear = FooterButton(box, "DeleteSavedSettings", "Hapus simpanan", 270, [wr] {
        if (wr) wr->DeleteSavedSettings();
    });
    auto& save = FooterButton(box, "UI_SaveSettings", "Simpan", 510, [gr, cr, dr] {
        if (gr) gr->UI_SaveSettings();
        if (cr) cr->UI_SaveSettings();
        if (dr) dr->UI_SaveSettings();
    });

    // The engine report and the wipe button are for development builds.
    auto& debug = go.AddComponent<DebugMenu>();
    debug.debugOn = DevelopmentBuild();
    debug.clearSaveObj = &clear.gameObject();
    auto& report = Ui::MakeText(box, "debugText", "", Place::At({1, 1}, {-20, -70}, {1, 1}), 14,
                                TextAnchor::UpperRight);
    report.raycastTarget = false;
    debug.debugText = &report;
    return save;
}

Button& BuildAudioSettings(Transform& box, GameObject& go) {
    auto& a = go.AddComponent<AudioSettingsMenu>();
    Ref<AudioSettingsMenu> ar(a);
    Text* label = nullptr;
    a.mainVolumeSlider = &SliderRow(box, 0, "mainVolumeSlider", "Volume utama", 0, 1, false, label);
    a.mainVolumeText = label;
    a.fxsVolumeSlider = &SliderRow(box, 1, "fxsVolumeSlider", "Efek", 0, 1, false, label);
    a.fxsVolumeText = label;
    a.musicVolumeSlider = &SliderRow(box, 2, "musicVolumeSlider", "Musik", 0, 1, false, label);
    a.musicVolumeText = label;
    a.mainVolumeSlider->onValueChanged.AddListener([ar](float v) {
        if (ar) ar->UI_SetMainVolume(v);
    });
    a.fxsVolumeSlider->onValueChanged.AddListener([ar](float v) {
        if (ar) ar->UI_SetFXsVolume(v);
    });
    a.musicVolumeSlider->onValueChanged.AddListener([ar](float v) {
        if (ar) ar->UI_SetMusicVolume(v);
    });
    auto& mute = Ui::MakeToggle(box, "muteToggle", "Bisukan", RowPlace(3, 30, {300, 40}));
    mute.onValueChanged.AddListener([ar](bool) {
        if (ar) ar->UI_ToggleMute();
    });
    a.muteToggle = &mute;
    return FooterButton(box, "UI_SaveSettingsAudio", "Simpan", 510, [ar] {
        if (ar) ar->UI_SaveSettings();
    });
}

}  // namespace kemudi::content
