#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiBuilder.h"
#include "game/settings/AudioSettingsMenu.h"
#include "game/settings/CameraSetting.h"
#include "game/settings/DebugMenu.h"
#include "game/settings/GraphicsSettingsMenu.h"
#include "game/settings/SettingsValue.h"

using namespace kemudi;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Panels : ::testing::Test {
    Panels() { Log::SetConsole(false); }
    // Must stay above `canvas`: members are initialised in declaration order, and the canvas is to
    // be created while a Runtime exists.
    Runtime rt;
    Canvas& canvas = Ui::MakeCanvas("Canvas");

    // Built inactive and switched on once wired, as a scene load wakes its objects.
    GraphicsSettingsMenu& Graphics() {
        auto& go = GameObject::Create("Graphics", &canvas.transform());
        go.SetActive(false);
        auto& g = go.AddComponent<GraphicsSettingsMenu>();
        g.qualityLevelText = &Ui::MakeText(go.transform(), "q", "", Ui::Place::Fill());
        g.fpsTargetText = &Ui::MakeText(go.transform(), "f", "", Ui::Place::Fill());
        g.shadowResolutionText = &Ui::MakeText(go.transform(), "s", "", Ui::Place::Fill());
        g.antiAliasingText = &Ui::MakeText(go.transform(), "a", "", Ui::Place::Fill());
        auto& mirror = Ui::MakeToggle(go.transform(), "mirror", "", Ui::Place::Fill());
        Ref<GraphicsSettingsMenu> gr(g);
        // The box's new state is dropped because UI_ToggleMirror takes no argument. The panel
        // therefore has to tell its own setting of the box from a player's click, or loading would
        // flip the mirror.
        mirror.onValueChanged.AddListener([gr](bool) { gr->UI_ToggleMirror(); });
        g.mirrorToggle = &mirror;
        go.SetActive(true);
        return g;
    }
    // Unlike Graphics(), this object is active from the start. All wiring must be finished before
    // the frame at the end, which lets the panel load its values.
    AudioSettingsMenu& Audio() {
        auto& go = GameObject::Create("Audio", &canvas.transform());
        auto& a = go.AddComponent<AudioSettingsMenu>();
        Ref<AudioSettingsMenu> ar(a);
        // Takes a pointer to member so that the three sliders share one wiring. They start at 0.3,
        // a value no test expects, so a load that failed to move them would show.
        auto slider = [&](const char* name, void (AudioSettingsMenu::*fn)(float)) {
            auto& s = Ui::MakeSlider(go.transform(), name, Ui::Place::Fill(), 0, 1, 0.3f);
            s.onValueChanged.AddListener([ar, fn](float v) { (ar.Get()->*fn)(v); });
            return &s;
        };
        a.mainVolumeSlider = slider("main", &AudioSettingsMenu::UI_SetMainVolume);
        a.fxsVolumeSlider = slider("fx", &AudioSettingsMenu::UI_SetFXsVolume);
        a.musicVolumeSlider = slider("music", &AudioSettingsMenu::UI_SetMusicVolume);
        a.mainVolumeText = &Ui::MakeText(go.transform(), "mt", "", Ui::Place::Fill());
        a.fxsVolumeText = &Ui::MakeText(go.transform(), "ft", "", Ui::Place::Fill());
        a.musicVolumeText = &Ui::MakeText(go.transform(), "ut", "", Ui::Place::Fill());
        auto& mute = Ui::MakeToggle(go.transform(), "mute", "", Ui::Place::Fill());
        mute.onValueChanged.AddListener([ar](bool) { ar->UI_ToggleMute(); });
        a.muteToggle = &mute;
        rt.Frame(kDt);
        return a;
    }
    float Db(const char* parameter) {
        // No check expects 1234, so a parameter that GetFloat leaves unwritten cannot pass for 0
        // dB.
        float db = 1234;
        AudioService::CurrentMixer()->GetFloat(parameter, db);
        return db;
    }
};

}  // namespace

TEST_F(Panels, FirstLaunchAppliesTheDefaultsAndStoresNothingUntilSaved) {
    auto& g = Graphics();
    EXPECT_EQ(kemudi::Graphics::Quality().Level(), 3);
    EXPECT_EQ(g.qualityLevelText->text,
              GraphicsSettingsMenu::QualityLabel(kemudi::Graphics::Quality().LevelName()));
    // No display to follow here: a desktop's 60.
    EXPECT_EQ(g.fpsTargetText->text, "60");
    EXPECT_EQ(kemudi::Graphics::Quality().TargetFrameRate(), 60);
    EXPECT_EQ(g.shadowResolutionText->text, "Sedang");
    EXPECT_EQ(g.antiAliasingText->text, "2x");
    EXPECT_EQ(kemudi::Graphics::Quality().AntiAliasing(), 2);
    EXPECT_FALSE(g.isMirror);
    EXPECT_FALSE(g.mirrorToggle->IsOn());
    g.UI_SetFPSTarget(10);
    g.mirrorToggle->SetIsOn(true);
    EXPECT_TRUE(g.isMirror);
    EXPECT_FALSE(Prefs::HasKey("FPSTarget"));
    EXPECT_FALSE(Prefs::HasKey("mirror"));
    EXPECT_EQ(g.fpsTargetText->text, "Tak terbatas");
    g.UI_SaveSettings();
    EXPECT_EQ(Prefs::GetInt("FPSTarget"), GraphicsSettingsMenu::kUncapped);
    EXPECT_EQ(Prefs::GetInt("mirror"), 1);
    EXPECT_EQ(Prefs::GetInt("Qualitylevel"), 3);
    // The level's own values are not the player's: they stay with the level.
    for (const char* key : {"AntiAliaslevel", "antiAliasSlider", "ShadowResolution", "RenderScale"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
}

TEST_F(Panels, AStoredLevelBringsItsPresetAndWhatThePlayerChangedAfterItWins) {
    auto& q = kemudi::Graphics::Quality();
    // Set from the command line, each key on its own.
    Prefs::SetInt("Qualitylevel", 5);
    auto& ultra = Graphics();
    EXPECT_EQ(q.AntiAliasing(), 4);
    EXPECT_EQ(ultra.shadowResolutionText->text, "Sangat tinggi");
    EXPECT_EQ(q.TargetFrameRate(), 60);
    Prefs::DeleteAll();
    Prefs::SetInt("FPSTarget", 30);
    Graphics();
    EXPECT_EQ(q.TargetFrameRate(), 30);
    EXPECT_EQ(q.Level(), 3);

    // Choosing a level in the panel takes its values; a change after it is kept apart.
    Prefs::DeleteAll();
    auto& g = Graphics();
    g.UI_SetQualityLevel(2);
    EXPECT_EQ(q.AntiAliasing(), 4);
    g.UI_SetShadowResolution(0);
    g.UI_SaveSettings();
    auto& again = Graphics();
    EXPECT_EQ(again.CurrentSettings.Qualitylevel, 5);
    EXPECT_EQ(q.AntiAliasing(), 4);
    EXPECT_EQ(again.shadowResolutionText->text, "Rendah");
    Prefs::SetInt("Qualitylevel", 2);
    auto& medium = Graphics();
    EXPECT_EQ(q.AntiAliasing(), 0);
    EXPECT_EQ(medium.shadowResolutionText->text, "Rendah");
}

TEST_F(Panels, AntiAliasingIsStoredAsCountAndPositionAndLoadsFromEither) {
    const struct {
        int level, slider;  // -1: key absent
        int samples;
        const char* label;
    } cases[] = {{8, -1, 8, "8x"}, {-1, 2, 4, "4x"}, {0, 3, 0, "Mati"}, {-1, 9, 0, "Mati"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.slider));
        Prefs::DeleteAll();
        Prefs::SetInt("Qualitylevel", 2);
        if (c.level >= 0) Prefs::SetInt("AntiAliaslevel", c.level);
        if (c.slider >= 0) Prefs::SetInt("antiAliasSlider", c.slider);
        auto& g = Graphics();
        EXPECT_EQ(g.CurrentSettings.AntiAliaslevel, c.samples);
        EXPECT_EQ(kemudi::Graphics::Quality().AntiAliasing(), c.samples);
        EXPECT_EQ(g.antiAliasingText->text, c.label);
        g.UI_SetAntiAliasing(4);
        g.UI_SaveSettings();
        EXPECT_EQ(Prefs::GetInt("AntiAliaslevel"), 4);
        EXPECT_EQ(Prefs::GetInt("antiAliasSlider"), 2);
    }
}

// On a software renderer the first launch takes that renderer's level with its own
// values; a level the player stored is kept on any renderer.
TEST_F(Panels, ASoftwareRendererStartsAtItsOwnLevelAndAStoredChoiceStays) {
    auto& q = kemudi::Graphics::Quality();
    q.SetDefaultLevel(QualitySettings::kSoftwareDefaultLevel);
    auto& first = Graphics();
    EXPECT_EQ(q.Level(), QualitySettings::kSoftwareDefaultLevel);
    EXPECT_EQ(first.qualityLevelText->text, GraphicsSettingsMenu::QualityLabel(q.LevelName()));
    EXPECT_EQ(q.AntiAliasing(), 0);
    EXPECT_EQ(first.antiAliasingText->text, "Mati");
    EXPECT_EQ(first.shadowResolutionText->text, "Rendah");
    first.UI_SetQualityLevel(3);
    first.UI_SetAntiAliasing(4);
    first.UI_SaveSettings();

    auto& again = Graphics();
    EXPECT_EQ(again.CurrentSettings.Qualitylevel, 4);
    EXPECT_EQ(q.Level(), 4);
    EXPECT_EQ(q.AntiAliasing(), 4);
}

TEST_F(Panels, StepsAreClampedAndAStepThatChangesNothingAppliesNothing) {
    auto& g = Graphics();
    const struct {
        int from, step, to;
    } fps[] = {{60, 10, -1}, {-1, 10, -1}, {-1, -10, 60}, {30, -10, 30}, {40, 10, 60}, {40, -5, 30}};
    for (const auto& c : fps) {
        g.CurrentSettings.FPSTarget = c.from;
        g.UI_SetFPSTarget(c.step);
        EXPECT_EQ(g.CurrentSettings.FPSTarget, c.to) << c.from << " + " << c.step;
        EXPECT_EQ(kemudi::Graphics::Quality().TargetFrameRate(), c.to);
    }
    const struct {
        int hz;
        std::vector<int> offered;
    } displays[] = {{0, {30, 60, -1}}, {60, {30, 60, -1}}, {144, {30, 60, 144, -1}},
                    {50, {30, 50, 60, -1}}};
    for (const auto& d : displays) {
        EXPECT_EQ(GraphicsSettingsMenu::FrameTargets(d.hz), d.offered) << d.hz;
        EXPECT_EQ(GraphicsSettingsMenu::DefaultFrameTarget(d.hz), d.hz ? d.hz : 60);
    }
    g.UI_SetQualityLevel(-10);
    EXPECT_EQ(kemudi::Graphics::Quality().Level(), 0);
    g.UI_SetAntiAliasing(8);
    const auto version = kemudi::Graphics::Quality().Version();
    g.UI_SetQualityLevel(-1);  // already at the bottom
    EXPECT_EQ(g.CurrentSettings.Qualitylevel, 0);
    EXPECT_EQ(kemudi::Graphics::Quality().Version(), version);
    EXPECT_EQ(g.antiAliasingText->text, "8x");
}

TEST_F(Panels, ResetKeepsTheMirrorAndApplyingNeverFlipsIt) {
    Prefs::SetInt("mirror", 1);
    auto& g = Graphics();  // the load sets the check box, which raises its change event
    EXPECT_TRUE(g.isMirror);
    EXPECT_TRUE(g.mirrorToggle->IsOn());
    // Moves the level up from the default 3, so the reset has something to undo.
    g.UI_SetQualityLevel(2);
    g.UI_ResetToDefault();
    EXPECT_TRUE(g.isMirror);
    EXPECT_EQ(g.CurrentSettings.Qualitylevel, 3);
}

TEST_F(Panels, StoredValuesOutsideTheirRangeAreMendedWithOneWarningEach) {
    Prefs::SetInt("Qualitylevel", 42);
    Prefs::SetInt("FPSTarget", 500);
    Prefs::SetInt("ShadowResolution", 2);
    Prefs::SetInt("AntiAliaslevel", 4);
    Prefs::SetFloat("RenderScale", 7.5f);
    LogCapture log;
    auto& g = Graphics();
    EXPECT_EQ(g.CurrentSettings.Qualitylevel, kemudi::Graphics::Quality().LevelCount() - 1);
    EXPECT_EQ(g.CurrentSettings.FPSTarget, 60);
    EXPECT_EQ(g.CurrentSettings.RenderScale, 1.0f);
    EXPECT_EQ(g.shadowResolutionText->text, "Tinggi");
    EXPECT_EQ(g.antiAliasingText->text, "4x");
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "FPSTarget"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "RenderScale"));
}

TEST_F(Panels, AudioLoadsAtFullVolumeAndMuteHoldsTheMasterAtSilence) {
    auto& a = Audio();
    for (const char* p : {"mainVolume", "fxVolume", "musicVolume"}) EXPECT_EQ(Db(p), 0.0f) << p;
    EXPECT_EQ(a.mainVolumeText->text, "100%");
    EXPECT_EQ(a.fxsVolumeText->text, "100%");
    EXPECT_EQ(a.musicVolumeText->text, "100%");
    EXPECT_EQ(a.mainVolumeSlider->Value(), 1.0f);  // the apply's own change events were ignored
    EXPECT_EQ(a.currentMainVolume, 1.0f);

    // Mute holds only the mixer at -80 dB. The slider still updates the volume and its text, and
    // unmuting applies the value chosen in the meantime: 20 * log10(0.5) is about -6.02 dB.
    a.muteToggle->SetIsOn(true);
    EXPECT_EQ(Db("mainVolume"), -80.0f);
    a.mainVolumeSlider->SetValue(0.5f);
    EXPECT_EQ(a.currentMainVolume, 0.5f);
    EXPECT_EQ(a.mainVolumeText->text, "50%");
    EXPECT_EQ(Db("mainVolume"), -80.0f);
    a.muteToggle->SetIsOn(false);
    EXPECT_NEAR(Db("mainVolume"), -6.0206f, 1e-3f);

    a.fxsVolumeSlider->SetValue(0.0f);  // silence, not log10(0)
    EXPECT_EQ(Db("fxVolume"), -80.0f);
    EXPECT_FALSE(Prefs::HasKey("muted"));
    a.UI_SaveSettings();
    EXPECT_EQ(Prefs::GetInt("muted"), 0);
    // What is stored is the slider's linear value, not the decibels sent to the mixer.
    EXPECT_EQ(Prefs::GetFloat("mainVolume"), 0.5f);
    EXPECT_EQ(Prefs::GetFloat("fxVolume"), 0.0f);
}

TEST_F(Panels, StoredVolumesComeBackAndBrokenOnesFallBackToFull) {
    Prefs::SetInt("muted", 1);
    Prefs::SetFloat("mainVolume", 0.25f);
    // A negative volume counts as broken: it becomes 1 and causes the single warning. The other
    // values are valid, and 0.1 gives 20 * log10(0.1) = -20 dB.
    Prefs::SetFloat("fxVolume", -3.0f);
    Prefs::SetFloat("musicVolume", 0.1f);
    LogCapture log;
    auto& a = Audio();
    EXPECT_TRUE(a.isMuted);
    EXPECT_TRUE(a.muteToggle->IsOn());
    EXPECT_EQ(Db("mainVolume"), -80.0f);
    EXPECT_EQ(a.currentFXsVolume, 1.0f);
    EXPECT_NEAR(Db("musicVolume"), -20.0f, 1e-4f);
    // The text shows the stored volume even though the master is muted.
    EXPECT_EQ(a.mainVolumeText->text, "25%");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(Panels, ViewDistanceIsBoundedByTheSliderAndSavedFromIt) {
    auto& camGo = GameObject::Create("MainCamera");
    // The panel is handed no camera, so the tag is what marks this one as the main camera.
    camGo.tag = "MainCamera";
    auto& cam = camGo.AddComponent<Camera>();
    auto& go = GameObject::Create("CameraPanel", &canvas.transform());
    auto& c = go.AddComponent<CameraSetting>();
    auto& slider = Ui::MakeSlider(go.transform(), "far", Ui::Place::Fill(), 100, 1500, 800, true);
    Ref<CameraSetting> cr(c);
    slider.onValueChanged.AddListener([cr](float v) { cr->UI_SetFarClip(v); });
    c.farClipSlider = &slider;
    c.farClipText = &Ui::MakeText(go.transform(), "t", "", Ui::Place::Fill());
    Prefs::SetFloat("farClip", 20.0f);  // stored before the range grew
    rt.Frame(kDt);
    // The stored 20 lies below the slider's minimum, so the camera gets 100.
    EXPECT_EQ(cam.farClipPlane, 100.0f);
    EXPECT_EQ(c.farClipText->text, "100");
    slider.SetValue(640);
    EXPECT_EQ(cam.farClipPlane, 640.0f);
    // Neither the mended 100 nor the new 640 has been written back: the store keeps 20 until the
    // save.
    EXPECT_EQ(Prefs::GetFloat("farClip"), 20.0f);
    c.UI_SaveSettings();
    EXPECT_EQ(Prefs::GetFloat("farClip"), 640.0f);
}

TEST_F(Panels, DebugOffHidesTheReportButKeepsTheTestSoundsPlaying) {
    auto& go = GameObject::Create("Debug");
    go.SetActive(false);
    auto& d = go.AddComponent<DebugMenu>();
    d.debugText = &Ui::MakeText(canvas.transform(), "debugText", "", Ui::Place::Fill());
    d.clearSaveObj = &GameObject::Create("Clear");
    // 4800 mono samples at 48000 Hz last 0.1 s. The two frames below take about 0.033 s, so the
    // sound cannot have run out by the time it is checked.
    auto clip = AudioClip::Create("tone", std::vector<float>(4800, 0.1f), 1, 48000);
    d.fxsAudio = &GameObject::Create("Fx").AddComponent<AudioSource>();
    d.fxsAudio->clip = clip;
    go.SetActive(true);
    rt.Frames(2, kDt);
    EXPECT_FALSE(d.debugText->gameObject().ActiveSelf());
    EXPECT_FALSE(d.clearSaveObj->ActiveSelf());
    EXPECT_TRUE(d.fxsAudio->IsPlaying());

    const std::string report = DebugMenu::Report();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(report.rfind("Engine Settings\n", 0), 0u);
    EXPECT_NE(report.find(" : ShadorResolution\n"), std::string::npos);
    EXPECT_NE(report.find("0 : Vol Main\n"), std::string::npos);
}

TEST(SettingsValue, NumbersAndDecibels) {
    EXPECT_EQ(SettingsValue::Number(250.0f), "250");
    EXPECT_EQ(SettingsValue::Number(0.75f), "0.75");
    EXPECT_EQ(SettingsValue::ToDecibels(1.0f), 0.0f);
    EXPECT_EQ(SettingsValue::ToDecibels(0.0f), -80.0f);
    // NaN needs its own case because every ordered comparison with it is false, so a plain "not
    // above zero" test written as `v <= 0` would let it through to the logarithm.
    EXPECT_EQ(SettingsValue::ToDecibels(NAN), -80.0f);
    EXPECT_NEAR(SettingsValue::ToDecibels(0.1f), -20.0f, 1e-4f);
}
