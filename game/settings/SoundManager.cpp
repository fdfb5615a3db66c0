/*
 * Serves music and clicks from one audio source, reached through a static reference that OnEnable
 * overwrites. The static calls look it up each time and return quietly when a piece is missing, so
 * callers need no check.
 */
#include "game/settings/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

void SoundManager::OnEnable() {
    current = this;
    audioSource = GetComponent<AudioSource>();
    if (!audioSource) {
        Log::Warning("SoundManager on " + gameObject().name + " has no AudioSource");
        return;
    }
    // Assigns the clip without starting it; the Play call is in playMusic.
    audioSource->clip = musicClip;
}

void SoundManager::playClick() {
    SoundManager* sm = current.Get();
    if (!sm || !sm->audioSource || !sm->clickClip) return;
    sm->audioSource->PlayOneShot(sm->clickClip);
}

void SoundManager::playMusic() {
    SoundManager* sm = current.Get();
    if (!sm || !sm->audioSource) return;
    sm->audioSource->clip = sm->musicClip;
    sm->audioSource->Play();
}

void SoundManager::Describe(StateWriter& w) const {
    w.Field("current", current.Get() == this);
    w.Field("musicClip", musicClip ? std::string_view(musicClip->name()) : std::string_view());
    w.Field("clickClip", clickClip ? std::string_view(clickClip->name()) : std::string_view());
    w.Field("isPlaying", audioSource && audioSource->IsPlaying());
}

}  // namespace kemudi
