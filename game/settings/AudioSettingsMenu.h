#pragma once
// The sound panel: master, effects and music volumes and a mute check box, applied to
// the mixer in decibels at once and stored only on the save button.
#include "engine/core/Component.h"

namespace kemudi {

class Slider;
class Text;
class Toggle;

class AudioSettingsMenu : public Behaviour {
public:
    Ref<Text> mainVolumeText, fxsVolumeText, musicVolumeText;
    Ref<Slider> mainVolumeSlider, fxsVolumeSlider, musicVolumeSlider;
    Ref<Toggle> muteToggle;
    bool isMuted = false;
    float currentMainVolume = 1.0f, currentFXsVolume = 1.0f, currentMusicVolume = 1.0f;
    bool initiated = false;
    bool isApplying = false;

    void UI_SetMainVolume(float value);
    void UI_SetFXsVolume(float value);
    void UI_SetMusicVolume(float value);
    void UI_ToggleMute();
    void UI_SaveSettings();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    void Apply();
};

}  // namespace kemudi
