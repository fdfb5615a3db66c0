#pragma once
// A sound source on a game object (engine sound, horn, lamp ticks, music, clicks).
// Plays through the runtime's AudioService; see AudioPlayer for the fields and calls.
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Component.h"

namespace kemudi {

class AudioSource : public Behaviour, public AudioPlayer {
public:
    AudioSource();

    // Starts clip on the first frame and whenever the source is enabled again (the first
    // frame, not creation, so that code building the object can set the clip first).
    bool playOnAwake = true;

    Vec3 WorldPosition() const override;

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;  // a switched-off source falls silent
};

}  // namespace kemudi
