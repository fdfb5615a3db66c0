#pragma once
// The sound output: our own float mixer (stereo, 48 kHz) feeding an SDL audio device,
// or a silent device for headless runs that still advances playback by frame time.
//
// Threads: every public call except Render belongs to the game thread. The SDL
// callback (or a test) calls Render. The two meet under one mutex that is held only to
// copy the voices' settings out and to write their positions back, never while mixing;
// clips a voice stops using are freed on the game thread once no mix can still read them.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/math/Math.h"

namespace kemudi {

class AudioPlayer;

class AudioEngine {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kMaxVoices = 256;  // sounds playing at once, one-shots included
    static constexpr float kMaxPitch = 3.0f;

    enum class Output {
        Silent,  // no device: Update(dt) advances playback, Render can be called by hand
        Device,  // SDL audio device; stays Silent when none can be opened
    };

    explicit AudioEngine(Output output = Output::Silent);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The engine new players attach to when none is given (set by the application).
    static AudioEngine* Current();
    static void SetCurrent(AudioEngine* engine);

    // Switches between the device and the silent output; playing sounds carry on.
    // Opening fails (logged, stays silent) where there is no sound hardware or server.
    bool OpenDevice();
    void CloseDevice();
    bool HasDevice() const;
    AudioMixer& Mixer();
    const AudioMixer& Mixer() const;

    // Once per frame on the game thread: hands the players' settings to the mixer, frees
    // what finished, and with the silent output advances playback by dt seconds.
    void Update(float dt);
    // Mixes the next frames of output into out (kChannels * frames floats, overwritten,
    // not clipped). Called by the device callback; with the silent output a test may
    // call it directly to hear the mix deterministically.
    void Render(float* out, int frames);
    // Holds or resumes the device (application pause); the silent output stops advancing.
    void SetPaused(bool paused);
    bool Paused() const;

    int PlayingVoiceCount() const;
    // Overall volume after the mixer (listener volume), linear 0..1.
    void SetListenerVolume(float volume);
    float ListenerVolume() const;
    // Where sounds are heard from, for players with a spatial blend (game thread; takes
    // effect at the next Update). Without a listener every sound plays as if 2D.
    void SetListenerPose(const Vec3& position, const Quat& rotation);
    void ClearListener();
    // The output layout, as the settings report shows it.
    static const char* SpeakerMode() { return "Stereo"; }

private:
    friend class AudioPlayer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kemudi
