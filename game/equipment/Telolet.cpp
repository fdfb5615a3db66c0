/*
 * Plays a chosen clip on the object's own AudioSource, stopping whatever it was playing first.
 */
#include "game/equipment/Telolet.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace kemudi {

void Telolet::Start() { audioSource = GetComponent<AudioSource>(); }

void Telolet::Horn(const std::shared_ptr<AudioClip>& clip) {
    if (!audioSource) return;
    audioSource->Stop();
    // An empty slot still silences the previous horn.
    if (clip) audioSource->PlayOneShot(clip, 1.0f);
}

}  // namespace kemudi
