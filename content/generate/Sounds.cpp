#include "content/generate/Sounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace kemudi::content {

namespace {
constexpr int kRate = 22050;
constexpr float kTau = 6.28318530718f;

// Each clip is made once, and its samples only when it is first played or read.
std::shared_ptr<AudioClip> Cache(const std::string& name, int frames, auto make) {
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    auto& c = cache[name];
    // A known name returns the stored clip and ignores frames and make, so anything that changes
    // the sound has to be part of the name.
    if (!c) c = AudioClip::Deferred(name, frames, 1, kRate, std::move(make));
    return c;
}
// Steps a linear congruential generator, relying on unsigned overflow to wrap. The top 24 bits fit
// a float exactly and map to -1 up to just under 1; a fixed starting state repeats the same noise.
float Noise(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
}
// A short fade at both ends so a clip never clicks.
void Fade(std::vector<float>& s, int frames) {
    // The first and last samples become 0. The size test keeps the mirrored index from running
    // below zero in a clip shorter than the fade.
    for (int i = 0; i < frames && i < int(s.size()); ++i) {
        const float g = float(i) / frames;
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}
}  // namespace

std::shared_ptr<AudioClip> EngineClip(bool interior) {
    return Cache(interior ? "EngineInterior" : "EngineExterior", kRate, [interior] {
        // Whole cycles of every partial in one second, so the loop is seamless.
        std::vector<float> s(kRate);
        const float base = 36.0f;  // Hz: a diesel at idle
        const float partials[][2] = {{1, 0.5f},  {2, 0.35f}, {3, 0.22f},
                                     {4, 0.15f}, {6, 0.08f}, {8, 0.05f}};
        unsigned seed = interior ? 7u : 3u;
        float lp = 0;
        for (int i = 0; i < kRate; ++i) {
            const float t = float(i) / kRate;
            float v = 0;
            for (auto& p : partials) {
                // Higher partials are damped more inside the cabin: partial 1 drops from 0.5 to
                // 0.33, partial 8 from 0.05 to 0.01.
                const float amp = interior ? p[1] / (1 + p[0] * 0.5f) : p[1];
                v += amp * std::sin(kTau * base * p[0] * t);
            }
            // Combustion pulses: noise gated at the firing rate.
            const float gate = 0.5f + 0.5f * std::sin(kTau * base * 2 * t);
            // A one-pole low-pass: lp moves a fraction of the way to each new noise value, so the
            // smaller interior fraction gives a duller rumble.
            lp += (Noise(seed) - lp) * (interior ? 0.05f : 0.2f);
            v += lp * gate * 0.25f;
            // The exterior partials sum to 1.35 and the noise adds at most 0.25, so this scale
            // limits the peak to 0.72.
            s[i] = v * 0.45f;
        }
        return s;
    });
}

std::shared_ptr<AudioClip> HornClip(float baseHz) {
    constexpr int n = int(kRate * 0.9f);
    // The name holds baseHz cut to a whole number, so 392.0 and 392.7 share one clip, made at
    // whichever pitch was asked for first.
    return Cache("Horn" + std::to_string(int(baseHz)), n, [baseHz] {
        std::vector<float> s(n);
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            auto sq = [&](float f) { return std::sin(kTau * f * t) > 0 ? 1.0f : -1.0f; };
            s[i] =
                0.18f * (sq(baseHz) + sq(baseHz * 1.26f)) + 0.1f * std::sin(kTau * baseHz * 2 * t);
        }
        Fade(s, 400);
        return s;
    });
}

std::shared_ptr<AudioClip> SirenClip() {
    constexpr int n = kRate * 2;
    return Cache("Siren", n, [] {
        std::vector<float> s(n);
        float phase = 0;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            const float f = 650.0f + 450.0f * (0.5f - 0.5f * std::cos(kTau * t / 2.0f));
            // The phase is summed sample by sample because the pitch changes; sin(kTau * f * t)
            // would bend it wrongly. The pitch goes from 650 to 1100 Hz and back, averaging 875,
            // so two seconds hold 1750 whole cycles and the ends meet. A Fade here would dip at
            // every repeat.
            phase += kTau * f / kRate;
            s[i] = 0.35f * std::sin(phase) + 0.1f * std::sin(phase * 3);
        }
        return s;
    });
}

std::shared_ptr<AudioClip> BellClip() {
    constexpr int n = int(kRate * 1.2f);
    return Cache("Bell", n, [] {
        std::vector<float> s(n);
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            // Falls to about 0.008 at 1.2 s, and the fade takes away that remainder.
            const float env = std::exp(-t * 4.0f);
            s[i] = env *
                   (0.4f * std::sin(kTau * 1320 * t) + 0.25f * std::sin(kTau * 2640 * 1.01f * t) +
                    0.15f * std::sin(kTau * 3960 * 0.99f * t));
        }
        Fade(s, 64);
        return s;
    });
}

std::shared_ptr<AudioClip> ClickClip() {
    constexpr int n = kRate / 30;
    return Cache("Click", n, [] {
        std::vector<float> s(n);
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            // The sine starts at zero and the envelope is down to about 0.0025 after 735 samples,
            // so neither end needs a Fade.
            s[i] = 0.5f * std::exp(-t * 180.0f) * std::sin(kTau * 1800 * t);
        }
        return s;
    });
}

std::shared_ptr<AudioClip> TickClip() {
    constexpr int n = kRate / 20;
    return Cache("Tick", n, [] {
        std::vector<float> s(n);
        unsigned seed = 11;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            s[i] = 0.4f * std::exp(-t * 250.0f) *
                   (0.6f * Noise(seed) + 0.4f * std::sin(kTau * 900 * t));
        }
        return s;
    });
}

std::shared_ptr<AudioClip> BeepClip() {
    constexpr int n = int(kRate * 0.35f);
    return Cache("Beep", n, [] {
        std::vector<float> s(n);
        for (int i = 0; i < n; ++i) s[i] = 0.3f * std::sin(kTau * 1000.0f * float(i) / kRate);
        Fade(s, 200);
        return s;
    });
}

std::shared_ptr<AudioClip> CrashClip() {
    constexpr int n = int(kRate * 0.9f);
    return Cache("Crash", n, [] {
        std::vector<float> s(n);
        unsigned seed = 29;
        float low = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            const float noise = Noise(seed);
            low += (noise - low) * 0.08f;
            // The thump of the impact, then panels rattling as they settle.
            const float thump = std::exp(-t * 18.0f) * (std::sin(kTau * 55.0f * t) + 2.5f * low);
            const float rattle = std::exp(-t * 5.0f) * noise * (0.6f + 0.4f * std::sin(kTau * 13.0f * t));
            s[i] = std::clamp(0.7f * thump + 0.35f * rattle, -1.0f, 1.0f);
        }
        Fade(s, 256);
        return s;
    });
}

std::shared_ptr<AudioClip> MusicClip() {
    // Four bars of four chords, a soft arpeggio over a bass note each beat.
    constexpr float bpm = 90, beat = 60.0f / bpm;
    constexpr int n = int(kRate * beat * 16);
    return Cache("Music", n, [] {
        std::vector<float> s(n);
        const float chords[4][3] = {{261.6f, 329.6f, 392.0f},
                                    {220.0f, 261.6f, 329.6f},
                                    {174.6f, 220.0f, 261.6f},
                                    {196.0f, 246.9f, 293.7f}};
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kRate;
            // At t = 3.0 s, b is 4, which selects the second chord; tb is 0.333, in the middle
            // third of the beat, so arp is that chord's second note, 261.6 Hz.
            const int b = int(t / beat);
            const float tb = t - b * beat;
            const auto& ch = chords[(b / 4) % 4];
            const float arp = ch[(int(tb / (beat / 3))) % 3];
            const float tn = std::fmod(tb, beat / 3);
            s[i] = 0.12f * std::exp(-tn * 5.0f) * std::sin(kTau * arp * t) +
                   0.1f * std::exp(-tb * 2.0f) * std::sin(kTau * ch[0] * 0.5f * t);
        }
        Fade(s, 256);
        return s;
    });
}

}  // namespace kemudi::content
