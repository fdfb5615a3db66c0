#pragma once
// The interface sound: every button handler calls SoundManager::playClick() without a
// reference to the component. One instance sits in each scene with buttons; the one
// enabled last serves, so after a scene load the new scene's instance takes over.
// The same source also carries the scene's background music.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class SoundManager : public Behaviour {
public:
    // The most recently enabled instance; empty before any and once it is destroyed.
    static inline Ref<SoundManager> current;

    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> musicClip;
    std::shared_ptr<AudioClip> clickClip;

    // The click, once, on top of whatever the source plays. Without an instance (a scene
    // with no buttons' sound) it does nothing.
    static void playClick();
    // Puts the music back on the source and starts it from the beginning.
    static void playMusic();

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
};

}  // namespace kemudi
