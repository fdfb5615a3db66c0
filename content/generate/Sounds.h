#pragma once
// Sounds made by code: engine recordings (inside and outside the cabin), horn, siren,
// bell, clicks and ticks, and the background music loop. Made once and shared.
#include <memory>

namespace kemudi {
class AudioClip;
}

namespace kemudi::content {

// One second that loops seamlessly; its pitch is the engine's idle note, and the game
// raises the pitch with engine speed.
std::shared_ptr<AudioClip> EngineClip(bool interior);
std::shared_ptr<AudioClip> HornClip(float baseHz = 392.0f);  // a two-tone car horn
std::shared_ptr<AudioClip> SirenClip();                      // two seconds, loops
std::shared_ptr<AudioClip> BellClip();
std::shared_ptr<AudioClip> ClickClip();  // the interface click
std::shared_ptr<AudioClip> TickClip();   // a turn-signal relay tick
std::shared_ptr<AudioClip> BeepClip();   // the reverse beeper
std::shared_ptr<AudioClip> CrashClip();  // a body hitting something: a thump and rattling metal
std::shared_ptr<AudioClip> MusicClip();  // a gentle 16-second loop

}  // namespace kemudi::content
