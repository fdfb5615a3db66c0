#include "game/settings/AudioSettingsMenu.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/settings/SettingsValue.h"

namespace kemudi {

namespace {
void SetMixer(const char* parameter, float decibels) {
    if (auto* mixer = AudioService::CurrentMixer()) mixer->SetFloat(parameter, decibels);
}
// Rounds to the nearest whole percent: 0.756 gives 75.6 and shows as "76%".
void ShowPercent(const Ref<Text>& label, float value) {
    if (label) label->text = std::to_string(int(std::lround(value * 100.0f))) + "%";
}
}  // namespace

void AudioSettingsMenu::Start() {
    if (prefs::Muted.Has()) {
        currentMainVolume = SettingsValue::StoredFloat(prefs::MainVolume);
        currentFXsVolume = SettingsValue::StoredFloat(prefs::FxVolume);
        currentMusicVolume = SettingsValue::StoredFloat(prefs::MusicVolume);
        isMuted = prefs::Muted.Get() == 1;
    }
    Apply();
    initiated = true;
}

void AudioSettingsMenu::Apply() {
    isApplying = true;
    struct Channel {
        const char* parameter;
        float value;
        Ref<Slider>& slider;
        Ref<Text>& label;
    };
    Channel channels[] = {{"mainVolume", currentMainVolume, mainVolumeSlider, mainVolumeText},
                          {"fxVolume", currentFXsVolume, fxsVolumeSlider, fxsVolumeText},
                          {"musicVolume", currentMusicVolume, musicVolumeSlider, musicVolumeText}};
    for (auto& c : channels) {
        SetMixer(c.parameter, SettingsValue::ToDecibels(c.value));
        if (c.slider) c.slider->SetValue(c.value);
        ShowPercent(c.label, c.slider ? c.slider->Value() : c.value);
    }
    // Must follow the loop, which has just written the audible main volume. With mute on and a
    // volume of 0.8, the mixer ends at -80 dB while the slider stays at 0.8.
    SetMixer("mainVolume", isMuted ? -80.0f : SettingsValue::ToDecibels(currentMainVolume));
    if (muteToggle) muteToggle->SetIsOn(isMuted);
    isApplying = false;
}

void AudioSettingsMenu::UI_SetMainVolume(float value) {
    if (isApplying) return;
    currentMainVolume = value;
    // While muted, the new volume is remembered and shown but kept from the mixer; UI_ToggleMute
    // applies it on unmuting.
    if (!isMuted) SetMixer("mainVolume", SettingsValue::ToDecibels(value));
    ShowPercent(mainVolumeText, value);
}

void AudioSettingsMenu::UI_SetFXsVolume(float value) {
    if (isApplying) return;
    currentFXsVolume = value;
    SetMixer("fxVolume", SettingsValue::ToDecibels(value));
    ShowPercent(fxsVolumeText, value);
}

void AudioSettingsMenu::UI_SetMusicVolume(float value) {
    if (isApplying) return;
    currentMusicVolume = value;
    SetMixer("musicVolume", SettingsValue::ToDecibels(value));
    ShowPercent(musicVolumeText, value);
}

void AudioSettingsMenu::UI_ToggleMute() {
    // This handler flips the flag instead of reading the check box, so a call caused by Apply's
    // SetIsOn would undo the loaded mute state.
    if (isApplying) return;
    isMuted = !isMuted;
    SetMixer("mainVolume", isMuted ? -80.0f : SettingsValue::ToDecibels(currentMainVolume));
}

void AudioSettingsMenu::UI_SaveSettings() {
    if (!initiated) return;
    prefs::Muted.Set(isMuted ? 1 : 0);
    prefs::MainVolume.Set(currentMainVolume);
    prefs::FxVolume.Set(currentFXsVolume);
    prefs::MusicVolume.Set(currentMusicVolume);
}

void AudioSettingsMenu::Describe(StateWriter& w) const {
    w.Field("isMuted", isMuted);
    w.Field("currentMainVolume", currentMainVolume);
    w.Field("currentFXsVolume", currentFXsVolume);
    w.Field("currentMusicVolume", currentMusicVolume);
    float db = 0.0f;
    if (auto* mixer = AudioService::CurrentMixer(); mixer && mixer->GetFloat("mainVolume", db))
        w.Field("mixerMainVolume", db);
}

}  // namespace kemudi
