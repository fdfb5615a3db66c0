#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioService.h"

namespace kemudi {

void AudioListener::SetVolume(float volume) {
    if (auto* e = AudioService::CurrentEngine()) e->SetListenerVolume(volume);
}

float AudioListener::Volume() {
    auto* e = AudioService::CurrentEngine();
    return e ? e->ListenerVolume() : 1.0f;
}

void AudioListener::SetPause(bool paused) {
    if (auto* e = AudioService::CurrentEngine()) e->SetPaused(paused);
}

bool AudioListener::Pause() {
    auto* e = AudioService::CurrentEngine();
    return e && e->Paused();
}

void AudioListener::OnApplicationPause(bool paused) { SetPause(paused); }

}  // namespace kemudi
