#pragma once
// The ears of the scene, usually on the main camera: the overall volume and pause of
// everything heard. Sounds are not placed in space, so where it sits does not matter.
#include "engine/core/Component.h"

namespace kemudi {

class AudioListener : public Behaviour {
public:
    // Overall volume after the mixer, linear 0..1.
    static void SetVolume(float volume);
    static float Volume();
    // Holds every sound where it is (and the device) until released.
    static void SetPause(bool paused);
    static bool Pause();

    std::string TypeName() const override { return "AudioListener"; }

protected:
    // Sound stops while the application is in the background.
    void OnApplicationPause(bool paused) override;
};

}  // namespace kemudi
