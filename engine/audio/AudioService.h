#pragma once
// The runtime's sound service: owns the AudioEngine that every AudioSource plays on and
// hands it the frame's time at the end of each frame. Created silent on first use; the
// game opens the device (OpenDevice) when it wants to be heard, headless runs do not.
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Runtime.h"

namespace kemudi {

class AudioService : public Service {
public:
    explicit AudioService(AudioEngine::Output output = AudioEngine::Output::Silent);
    ~AudioService() override;

    AudioEngine& Engine() { return *engine_; }
    AudioMixer& Mixer() { return engine_->Mixer(); }

    // Sends the runtime's sound to the device; false (and silent) without one.
    static bool OpenDevice(Runtime& runtime);
    // The engine of the current runtime's service (created on first use), or null
    // without a runtime.
    static AudioEngine* CurrentEngine();
    // Its mixer ("mainVolume", "fxVolume", "musicVolume"), or null without a runtime.
    static AudioMixer* CurrentMixer();

    void EndFrame() override;

private:
    std::unique_ptr<AudioEngine> engine_;
};

}  // namespace kemudi
