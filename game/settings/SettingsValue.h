#pragma once
// Small helpers the settings panels share: reading a stored number that must be finite
// and in range, and the texts the panels show.
#include <string>
#include <string_view>

#include "game/prefs/GamePrefs.h"

namespace kemudi::SettingsValue {

// The stored float under key when it is finite and in [lo, hi]; otherwise one warning
// naming the key, and `fallback`.
float StoredFloat(std::string_view key, float lo, float hi, float fallback);
// The same for an int.
int StoredInt(std::string_view key, int lo, int hi, int fallback);
// A key's stored value held to its bounds, its default otherwise.
inline float StoredFloat(const prefs::FloatKey& k) {
    return StoredFloat(k.name, k.lo, k.hi, k.def);
}
// A number as the panels show it: whole numbers without a fraction ("250"), others
// with up to two decimals ("0.75").
std::string Number(float v);
// Linear volume 0..1 to decibels; 0 (or less) is silence, -80 dB, never log10(0).
float ToDecibels(float linear);

}  // namespace kemudi::SettingsValue
