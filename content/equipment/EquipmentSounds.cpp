/*
 * Synthesises the brake and wiper sounds from seeded noise. Each function keeps its clip in a
 * static, so later calls return the same one, and its lambda fills exactly the n mono frames
 * declared.
 */
#include <cmath>
#include <string>
#include <vector>

#include "content/equipment/EquipmentContent.h"
#include "engine/audio/AudioClip.h"

namespace kemudi::content {

namespace {
constexpr int kRate = 22050;
constexpr float kTau = 6.28318530718f;

// Ramps both ends linearly, with the very first and last samples at zero.
void FadeEnds(std::vector<float>& s, int frames) {
    for (int i = 0; i < frames && i < int(s.size()); ++i) {
        const float g = float(i) / frames;
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}
}  // namespace

std::shared_ptr<AudioClip> BrakeClip() {
    static const int n = int(kRate * 0.6f);
    static const auto clip = AudioClip::Deferred("Brake", n, 1, kRate, [] {
        std::vector<float> s(n);
        unsigned seed = 5;
        float lp = 0, hp = 0;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            seed = seed * 1664525u + 1013904223u;
            // The seed's top 24 bits map to [-1, 1).
            const float noise = float(seed >> 8) / 8388608.0f - 1.0f;
            lp += (noise - lp) * 0.35f;  // a hiss without the harshest top
            hp = lp - hp * 0.2f;
            // The attack ends at 25 ms; by 0.6 s the decay is near 5%, which FadeEnds takes to
            // zero.
            s[i] = 0.35f * hp * std::exp(-t * 5.0f) * std::min(1.0f, t * 40.0f);
        }
        FadeEnds(s, 200);
        return s;
    });
    return clip;
}

std::shared_ptr<AudioClip> WiperClip() {
    // Rubber over glass: soft filtered noise swelling twice per loop.
    constexpr int n = kRate * 2;
    static const auto clip = AudioClip::Deferred("Wiper", n, 1, kRate, [] {
        std::vector<float> s(n);
        unsigned seed = 9;
        float lp = 0;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            seed = seed * 1664525u + 1013904223u;
            lp += (float(seed >> 8) / 8388608.0f - 1.0f - lp) * 0.08f;
            // Zero at 0, 1 and 2 s, peaking at 0.5 and 1.5 s, so the loop joins in silence without
            // FadeEnds.
            const float sweep = std::pow(std::sin(kTau * t / 2.0f), 2.0f);
            s[i] = 0.5f * lp * sweep + 0.02f * std::sin(kTau * 90.0f * t) * sweep;
        }
        return s;
    });
    return clip;
}

}  // namespace kemudi::content
