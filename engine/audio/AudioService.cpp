/*
 * Owns the engine, makes it the current one for its lifetime, and drives it once per frame. Other
 * audio code reaches it through CurrentEngine, which prefers the current runtime's service.
 */
#include "engine/audio/AudioService.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace kemudi {

AudioService::AudioService(AudioEngine::Output output)
    : engine_(std::make_unique<AudioEngine>(output)) {
    AudioEngine::SetCurrent(engine_.get());
}

AudioService::~AudioService() {
    // Another engine may have been made current since; only our own registration is withdrawn.
    if (AudioEngine::Current() == engine_.get()) AudioEngine::SetCurrent(nullptr);
}

bool AudioService::OpenDevice(Runtime& runtime) {
    return runtime.Get<AudioService>().Engine().OpenDevice();
}

AudioEngine* AudioService::CurrentEngine() {
    // Without a runtime this falls back to the engine last set as current, which may be null.
    if (!Runtime::Exists()) return AudioEngine::Current();
    return &Runtime::Current().Get<AudioService>().Engine();
}

AudioMixer* AudioService::CurrentMixer() {
    AudioEngine* e = CurrentEngine();
    return e ? &e->Mixer() : nullptr;
}

void AudioService::EndFrame() {
    // The pose goes in before Update, which is where it takes effect; set afterwards, sounds would
    // trail the listener by a frame.
    if (AudioListener* ears = AudioListener::Current(); ears && ears->IsActiveAndEnabled())
        engine_->SetListenerPose(ears->transform().Position(), ears->transform().Rotation());
    else
        engine_->ClearListener();
    // Sound runs on real time: a slowed game does not slow the music.
    engine_->Update(Time::UnscaledDeltaTime());
}

}  // namespace kemudi
