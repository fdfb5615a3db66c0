// The horn families, made by code: sirens ("Sirene/") and the multi-tone bus horns
// ("V3/" three trumpets, "V4/" four), each clip a short tune. The trumpets are built from
// harmonics that fall off with their order, with a little vibrato and a soft attack, so
// a tune sounds like brass rather than a buzzer.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/equipment/EquipmentContent.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"

namespace kemudi::content {

namespace {
constexpr int kRate = 22050;
constexpr float kTau = 6.28318530718f;

float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// One trumpet: harmonics 1..8 at 1/n^1.4, a 5 Hz vibrato, phase kept across the clip.
struct Trumpet {
    float phase = 0;
    float Next(float hz, float vibrato) {
        static const auto weights = [] {
            std::array<float, 9> w{};
            for (int n = 1; n <= 8; ++n) w[n] = 0.42f / std::pow(float(n), 1.4f);
            return w;
        }();
        phase += kTau * hz * vibrato / kRate;
        if (phase > kTau) phase -= kTau;
        // sin(n p) by the angle-sum recurrence: two trig calls per sample, not eight.
        const float s1 = std::sin(phase), c1 = std::cos(phase);
        float sn = s1, cn = c1, v = 0;
        for (int n = 1; n <= 8; ++n) {
            v += sn * weights[n];
            const float next = sn * c1 + cn * s1;
            cn = cn * c1 - sn * s1;
            sn = next;
        }
        return v;
    }
};

// A tune: steps of chords (semitones from A4, one per trumpet) held for a time.
struct Step {
    std::vector<int> chord;
    float seconds;
};

// Its length in frames: the steps and a tenth of a second to ring out.
int TuneFrames(const std::vector<Step>& tune) {
    float total = 0;
    for (auto& s : tune) total += s.seconds;
    return int(total * kRate) + kRate / 10;
}

std::vector<float> PlayTune(const std::vector<Step>& tune) {
    const int n = TuneFrames(tune);
    std::vector<float> out(n, 0.0f);
    std::vector<Trumpet> voices(4);
    int at = 0;
    for (const Step& step : tune) {
        const int len = int(step.seconds * kRate);
        const float voicesGain = 0.6f / std::max<std::size_t>(1, step.chord.size());
        std::vector<float> hz;
        for (int note : step.chord) hz.push_back(Note(note));
        for (int i = 0; i < len && at + i < n; ++i) {
            const float t = float(at + i) / kRate, ts = float(i) / kRate;
            // Soft attack and release on every note, so steps join without clicks.
            const float env = std::min({1.0f, ts * 40.0f, (step.seconds - ts) * 30.0f});
            const float vibrato = 1.0f + 0.006f * std::sin(kTau * 5.0f * t);
            float v = 0;
            for (std::size_t k = 0; k < step.chord.size(); ++k) v += voices[k].Next(hz[k], vibrato);
            out[at + i] = std::tanh(v * voicesGain * std::max(0.0f, env) * 1.3f) * 0.75f;
        }
        at += len;
    }
    return out;
}

int SirenFrames(float seconds) { return int(seconds * kRate); }

std::vector<float> Siren(float seconds, auto&& pitchAt) {
    const int n = SirenFrames(seconds);
    std::vector<float> s(n);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        phase += kTau * pitchAt(t) / kRate;
        const float env = std::min({1.0f, t * 30.0f, (seconds - t) * 20.0f});
        s[i] = env * (0.42f * std::sin(phase) + 0.12f * std::sin(phase * 2) +
                      0.05f * std::sin(phase * 3));
    }
    return s;
}

using Clips = std::vector<std::shared_ptr<AudioClip>>;

// Every clip's samples are made when it is first played.
Clips MakeHornClips() {
    Clips clips;
    auto AddSiren = [&](const std::string& path, float seconds, float (*pitchAt)(float)) {
        clips.push_back(AudioClip::Deferred(path, SirenFrames(seconds), 1, kRate,
                                            [=] { return Siren(seconds, pitchAt); }));
    };
    auto AddTune = [&](const std::string& path, const std::vector<Step>& tune) {
        clips.push_back(AudioClip::Deferred(path, TuneFrames(tune), 1, kRate,
                                            [tune] { return PlayTune(tune); }));
    };
    // Sirens: wail, yelp, hi-lo and a rising whoop.
    AddSiren("Sirene/1", 3.0f,
             [](float t) { return 600.0f + 500.0f * (0.5f - 0.5f * std::cos(kTau * t / 3.0f)); });
    AddSiren("Sirene/2", 2.0f,
             [](float t) { return 700.0f + 450.0f * std::fabs(std::fmod(t * 3.0f, 2.0f) - 1.0f); });
    AddSiren("Sirene/3", 2.4f, [](float t) { return std::fmod(t, 0.8f) < 0.4f ? 960.0f : 720.0f; });
    AddSiren("Sirene/4", 1.6f,
             [](float t) { return 420.0f + 700.0f * std::pow(std::fmod(t, 0.8f) / 0.8f, 0.7f); });

    // V3: three trumpets.
    const std::vector<std::vector<Step>> v3 = {
        {{{0, 4, 7}, 0.35f}, {{2, 5, 9}, 0.35f}, {{4, 7, 12}, 0.7f}},
        {{{7}, 0.2f}, {{4}, 0.2f}, {{0}, 0.2f}, {{0, 4, 7}, 0.8f}},
        {{{-5, 0, 4}, 0.3f}, {{0, 4, 7}, 0.3f}, {{-5, 0, 4}, 0.3f}, {{0, 4, 7}, 0.6f}},
        {{{0}, 0.18f}, {{2}, 0.18f}, {{4}, 0.18f}, {{5}, 0.18f}, {{7, 12}, 0.7f}},
        {{{12, 7}, 0.3f}, {{11, 7}, 0.3f}, {{9, 5}, 0.3f}, {{7, 4, 0}, 0.8f}},
        {{{0, 7}, 0.25f}, {{0, 7}, 0.12f}, {{3, 10}, 0.25f}, {{5, 12}, 0.8f}},
    };
    for (std::size_t i = 0; i < v3.size(); ++i) AddTune("V3/" + std::to_string(i + 1), v3[i]);

    // V4: four trumpets, fuller chords.
    const std::vector<std::vector<Step>> v4 = {
        {{{-12, 0, 4, 7}, 0.4f},
         {{-7, 0, 5, 9}, 0.4f},
         {{-5, 2, 7, 11}, 0.4f},
         {{-12, 0, 4, 12}, 0.8f}},
        {{{0, 4, 7, 11}, 0.3f}, {{2, 5, 9, 12}, 0.3f}, {{4, 7, 11, 14}, 0.9f}},
        {{{7}, 0.15f}, {{9}, 0.15f}, {{11}, 0.15f}, {{12}, 0.15f}, {{0, 4, 7, 12}, 0.9f}},
        {{{-3, 0, 4, 9}, 0.35f},
         {{-5, -1, 2, 7}, 0.35f},
         {{-7, -3, 0, 5}, 0.35f},
         {{-5, 0, 4, 7}, 0.8f}},
        {{{0, 7, 12, 16}, 0.2f},
         {{}, 0.08f},
         {{0, 7, 12, 16}, 0.2f},
         {{}, 0.08f},
         {{2, 9, 14, 17}, 0.9f}},
        {{{5, 9, 12, 17}, 0.5f},
         {{4, 7, 12, 16}, 0.5f},
         {{2, 5, 9, 14}, 0.5f},
         {{0, 4, 7, 12}, 0.9f}},
    };
    for (std::size_t i = 0; i < v4.size(); ++i) AddTune("V4/" + std::to_string(i + 1), v4[i]);
    return clips;
}
}  // namespace

// Made once per run; every runtime gets the same clips under their paths.
void RegisterHornClips() {
    static const Clips clips = MakeHornClips();
    for (const auto& clip : clips) Resources::Add<AudioClip>(clip->name(), clip);
}

}  // namespace kemudi::content
