#pragma once
// A sound recording held in memory as interleaved float samples (mono or stereo).
// Clips are immutable once made, so the mixer thread can read them while the game
// thread hands them around; they are shared through std::shared_ptr.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kemudi {

class AudioClip {
public:
    // Longest clip accepted from any source (about 5.8 minutes at 48 kHz), so that a
    // hostile or broken file cannot make us allocate without bound.
    static constexpr std::int64_t kMaxFrames = std::int64_t{1} << 24;
    static constexpr int kMinFrequency = 1000;
    static constexpr int kMaxFrequency = 384000;

    // Samples are interleaved (L R L R ... for stereo); channels 1 or 2. Non-finite
    // samples become 0. Returns null (and says why in *error) on bad arguments.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples,
                                             int channels, int frequency,
                                             std::string* error = nullptr);

    // A clip of a known layout whose samples are made on first read (a mix that plays
    // it, Sample, EncodeWav), so a run without sound output never makes them. `make` must
    // give frames * channels samples; it may run on whichever thread reads first, so the
    // audio engine reads a clip on the game thread before a device plays it.
    static std::shared_ptr<AudioClip> Deferred(std::string name, std::int64_t frames, int channels,
                                               int frequency,
                                               std::function<std::vector<float>()> make,
                                               std::string* error = nullptr);

    // Decoders for outside bytes; every size and count is checked before use.
    static std::shared_ptr<AudioClip> FromWav(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error = nullptr);
    static std::shared_ptr<AudioClip> FromOgg(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error = nullptr);
    // Picks the decoder by the file's magic bytes ("RIFF"/"WAVE" or "OggS").
    static std::shared_ptr<AudioClip> FromMemory(std::span<const std::uint8_t> bytes,
                                                 std::string name, std::string* error = nullptr);
    // Reads a .wav or .ogg file; failures are logged as errors and return null.
    static std::shared_ptr<AudioClip> Load(const std::string& path);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Length in sample frames (one frame holds a sample per channel).
    std::int64_t samples() const { return frames_; }
    float length() const { return frequency_ > 0 ? float(double(frames_) / frequency_) : 0.0f; }
    std::span<const float> data() const { return Made(); }
    // False while a deferred clip's samples have not been made yet.
    bool IsMade() const { return made_.load(std::memory_order_acquire); }
    // Sample of one channel at a frame; out-of-range reads give 0.
    float Sample(std::int64_t frame, int channel) const;

    // 16-bit PCM or 32-bit float WAV bytes of this clip (tests, debugging dumps).
    std::vector<std::uint8_t> EncodeWav(bool floatSamples = false) const;

private:
    AudioClip() = default;
    const std::vector<float>& Made() const {
        if (!made_.load(std::memory_order_acquire)) MakeNow();
        return data_;
    }
    void MakeNow() const;

    std::string name_;
    mutable std::vector<float> data_;
    mutable std::function<std::vector<float>()> make_;
    mutable std::atomic<bool> made_{true};
    mutable std::mutex making_;
    std::int64_t frames_ = 0;
    int channels_ = 1;
    int frequency_ = 48000;
};

}  // namespace kemudi
