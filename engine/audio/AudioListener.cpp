/*
 * Keeps the enabled listeners in the order they were enabled, so the newest one hears and
 * disabling it hands hearing back to the one before. Volume and pause are not stored here but
 * passed to the current engine; without one, setters do nothing and getters report full volume and
 * not paused.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioService.h"

#include <algorithm>
#include <vector>

namespace kemudi {

namespace {
std::vector<AudioListener*>& Listening() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}
}  // namespace

// The list holds raw pointers, so an entry left behind would dangle.
AudioListener::~AudioListener() { std::erase(Listening(), this); }

AudioListener* AudioListener::Current() {
    auto& list = Listening();
    return list.empty() ? nullptr : list.back();
}

void AudioListener::OnEnable() {
    // Removing first keeps one entry per listener and moves it to the back: with A, B listed,
    // enabling A again gives B, A.
    std::erase(Listening(), this);
    Listening().push_back(this);
}

void AudioListener::OnDisable() { std::erase(Listening(), this); }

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
