#pragma once
// One sound source: a clip played (and looped) with a volume and a pitch, plus any
// number of one-shots summed on top. The fields are read by the engine once per frame
// (AudioEngine::Update) and at every Play, so setting them costs nothing.
// AudioSource is this plus the component lifecycle.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

namespace kemudi {

class AudioEngine;

class AudioPlayer {
public:
    explicit AudioPlayer(AudioEngine* engine = nullptr);  // null: AudioEngine::Current()
    virtual ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    std::shared_ptr<AudioClip> clip;  // giving it another clip stops the one playing
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;     // 0..1
    float pitch = 1.0f;      // playback speed, 0..3; 2 plays an octave up in half the time
    int outputGroup = -1;    // mixer group index; -1 (or unknown) plays through Master
    float panStereo = 0.0f;  // -1 left .. 1 right
    // 0 plays the same everywhere; 1 fades with distance from the listener (full level
    // within minDistance, inversely with distance up to maxDistance, steady beyond) and
    // pans toward the side it is on.
    float spatialBlend = 0.0f;
    float minDistance = 1.0f, maxDistance = 500.0f;
    Vec3 position{0, 0, 0};  // world position of a spatial sound

    // Starts clip from the beginning (restarts it when already playing).
    void Play();
    // Plays another clip once at volume * volumeScale on top of whatever plays here;
    // Play and a change of clip leave it running, Stop ends it.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // Ends the clip and every one-shot of this source.
    void Stop();
    // True while the clip or a one-shot of this source is sounding.
    bool IsPlaying() const;
    // Playback position of the clip in seconds (0 when it is not playing).
    float GetTime() const;
    void SetTime(float seconds);

    AudioEngine* Engine() const { return engine_; }
    // Where the sound is (AudioSource answers with its object's position).
    virtual Vec3 WorldPosition() const { return position; }

private:
    friend class AudioEngine;
    AudioEngine* engine_ = nullptr;
    int slot_ = -1;
};

}  // namespace kemudi
