/*
 * Builds a text report from the live render and mixer state and rewrites the label with it every
 * half second while debug mode is on. Separately, Update keeps two test sounds going.
 */
#include "game/settings/DebugMenu.h"

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "game/settings/SettingsValue.h"

namespace kemudi {

std::string DebugMenu::Report() {
    auto& rs = Graphics::System();
    auto& q = rs.Quality();
    auto volume = [](const char* parameter) {
        // Volumes are reported in decibels, as the mixer holds them; without a mixer the line
        // shows the initial 0.
        float db = 0.0f;
        if (auto* mixer = AudioService::CurrentMixer()) mixer->GetFloat(parameter, db);
        return SettingsValue::Number(db);
    };
    std::string s = "Engine Settings\n";
    auto line = [&s](const std::string& value, const char* name) {
        s += value + " : " + name + "\n";
    };
    line(q.LevelName(), "Quality");
    line(rs.ResolutionText(), "Resolution");
    line(ShadowResolutionName(q.GetShadowResolution()), "ShadorResolution");
    line(rs.ScreenModeName(), "ScreenMode");
    line(std::to_string(q.VSyncCount()), "Vsync");
    line(std::to_string(q.AntiAliasing()), "AA");
    line(std::to_string(q.GlobalTextureMipmapLimit()), "TextureQuality");
    line("Enable", "AnisoFilteringMode");
    line(volume("mainVolume"), "Vol Main");
    line(volume("fxVolume"), "Vol FXs");
    line(volume("musicVolume"), "Vol Music");
    line(AudioEngine::SpeakerMode(), "SpeakerMode");
    return s;
}

void DebugMenu::Start() {
    if (debugText) debugText->gameObject().SetActive(debugOn);
    if (clearSaveObj) clearSaveObj->SetActive(debugOn);
    // debugOn is read once, here; setting it later does not start the refresh.
    if (debugOn) StartRoutine(Refresh());
}

void DebugMenu::Update() {
    // Starts each sound again once it has ended, whether or not debug mode is on.
    if (fxsAudio && !fxsAudio->IsPlaying()) fxsAudio->Play();
    if (musicAudio && !musicAudio->IsPlaying()) musicAudio->Play();
}

Routine DebugMenu::Refresh() {
    for (;;) {
        if (debugText) debugText->text = Report();
        // Hands control back to the engine between reports; without this wait the endless loop
        // would never return.
        co_await Seconds{0.5f};
    }
}

}  // namespace kemudi
