/*
 * Sets up one horn button from its object's name and plays its clip. Start takes the audio source
 * from the parent, turns the name into a track number and loads the matching clip; TombolPlay then
 * uses both.
 */
#include "game/equipment/Basuri.h"

#include <charconv>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"

namespace kemudi {

namespace {
// The text to remove must not be empty: an empty one is found every time and the loop would never
// end.
void RemoveAll(std::string& s, std::string_view what) {
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what))
        s.erase(at, what.size());
}
}  // namespace

void Basuri::Start() {
    if (Transform* parent = transform().Parent()) {
        audioSource = parent->gameObject().GetComponent<AudioSource>();
        parentName = parent->gameObject().name;
    }
    std::string digits = gameObject().name;
    for (std::string_view what : {"Bel", " ", "(", ")"}) RemoveAll(digits, what);
    // An object named just "Bel" has no number and hides itself.
    if (digits.empty()) {
        gameObject().SetActive(false);
        return;
    }
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), trackID);
    // The whole remainder must be a number. "Bel (12)" leaves "12" and loads "V3/12"; "Bel 12a" is
    // logged and gets no clip.
    if (err != std::errc() || end != digits.data() + digits.size()) {
        Log::Error("Basuri: " + gameObject().name + " is not \"Bel\" and a number");
        return;
    }
    if (NoTrack) NoTrack->text = digits;
    clip = Resources::Load<AudioClip>("V3/" + std::to_string(trackID));
}

void Basuri::TombolPlay() {
    if (!audioSource) return;
    // Silences the horn still sounding on the parent's source, so presses do not overlap.
    audioSource->Stop();
    if (clip) audioSource->PlayOneShot(clip, 1.0f);
}

void Basuri::Describe(StateWriter& w) const {
    w.Field("trackID", trackID);
    w.Field("clip", clip ? std::string_view(clip->name()) : std::string_view());
}

}  // namespace kemudi
