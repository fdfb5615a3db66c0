/*
 * Reads stored numbers through a range check and turns numbers into display text and decibels.
 * Both readers ask the store with a fallback that cannot pass their own check, so a missing key
 * and a bad value take the same path: one warning, then the caller's default.
 */
#include "game/settings/SettingsValue.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace kemudi::SettingsValue {

float StoredFloat(std::string_view key, float lo, float hi, float fallback) {
    const float v = Prefs::GetFloat(key, NAN);
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    Log::Warning(std::string(key) + " is not a usable value; the default " + Number(fallback) +
                 " is used");
    return fallback;
}

int StoredInt(std::string_view key, int lo, int hi, int fallback) {
    // lo - 1 is the out-of-range mark, so lo must be above the smallest int.
    const int v = Prefs::GetInt(key, lo - 1);
    if (v >= lo && v <= hi) return v;
    Log::Warning(std::string(key) + " is not a usable value; the default " +
                 std::to_string(fallback) + " is used");
    return fallback;
}

std::string Number(float v) {
    if (!std::isfinite(v)) return "0";
    if (std::abs(v - std::round(v)) < 1e-4f && std::abs(v) < 1e9f)
        return std::to_string(long(std::lround(v)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    return s;
}

float ToDecibels(float linear) {
    if (!(linear > 0.0001f)) return -80.0f;  // NaN too
    // Half volume, 0.5, gives about -6 dB.
    return std::max(-80.0f, 20.0f * std::log10(linear));
}

}  // namespace kemudi::SettingsValue
