/*
 * Ties a player to the component lifecycle: it takes its engine at construction, starts its clip
 * on Start or a later enable, and falls silent when disabled.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioService.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

AudioSource::AudioSource() : AudioPlayer(AudioService::CurrentEngine()) {}

Vec3 AudioSource::WorldPosition() const { return transform().Position(); }

void AudioSource::Start() {
    // A clip already started by other code is left running, not restarted.
    if (playOnAwake && clip && !IsPlaying()) Play();
}

void AudioSource::OnEnable() {
    // Before Start has run, playing is left to Start, so the first enable does not trigger the
    // clip twice.
    if (HasStarted() && playOnAwake && clip) Play();
}

// This ends one-shots too, and enabling again plays the clip from the beginning.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Describe(StateWriter& w) const {
    w.Field("clip", clip ? std::string_view(clip->name()) : std::string_view());
    w.Field("isPlaying", IsPlaying());
    w.Field("loop", loop);
    w.Field("volume", volume);
    w.Field("pitch", pitch);
}

}  // namespace kemudi
