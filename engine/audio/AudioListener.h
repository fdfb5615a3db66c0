#pragma once
// The ears of the scene, usually on the main camera: spatial sounds are heard from its
// position and turned to its right. The most recently enabled listener is the one that
// hears. Also the overall volume and pause of everything heard.
#include "engine/core/Component.h"

namespace kemudi {

class AudioListener : public Behaviour {
public:
    ~AudioListener() override;
    // The listener that hears now, or null.
    static AudioListener* Current();

    // Overall volume after the mixer, linear 0..1.
    static void SetVolume(float volume);
    static float Volume();
    // Holds every sound where it is (and the device) until released.
    static void SetPause(bool paused);
    static bool Pause();

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Sound stops while the application is in the background.
    void OnApplicationPause(bool paused) override;
};

}  // namespace kemudi
