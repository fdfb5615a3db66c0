/*
 * Turns WAV and Ogg Vorbis bytes, or samples made by code, into clips of interleaved floats, and
 * writes clips back out as WAV. Load reads a file and hands it to FromMemory, which picks a
 * decoder; both decoders end in Create, where the layout is checked and non-finite samples are
 * zeroed. Deferred bypasses Create: it fixes the layout at once and leaves the samples to MakeNow,
 * run by the first reader. A failed load or decode comes back as null.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "engine/core/Log.h"

#include <vorbis/vorbisfile.h>

namespace kemudi {

namespace {

// Returns false so that a check can end in "return Fail(...)"; with a null error the text is
// dropped.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Building the value from single bytes gives little-endian order on any host and needs no
// alignment. The caller must have checked that the bytes are there.
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Writes the low 16 bits, low byte first, and ignores the rest.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}

// Zero frames pass. The frame limit of 2^24 with at most two channels keeps a clip within 2^25
// samples, so later size arithmetic does not overflow.
bool CheckLayout(int channels, int frequency, std::int64_t frames, std::string* error) {
    if (channels < 1 || channels > 2)
        return Fail(error, "unsupported channel count " + std::to_string(channels));
    if (frequency < AudioClip::kMinFrequency || frequency > AudioClip::kMaxFrequency)
        return Fail(error, "unsupported sample rate " + std::to_string(frequency));
    if (frames < 0 || frames > AudioClip::kMaxFrames) return Fail(error, "clip too long");
    return true;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples,
                                             int channels, int frequency, std::string* error) {
    // The channel range is tested before the remainder, because a channel count of 0 would divide
    // by zero.
    if (channels < 1 || channels > 2 || samples.size() % std::size_t(channels) != 0) {
        Fail(error, "sample count does not fit the channel count");
        return nullptr;
    }
    const auto frames = std::int64_t(samples.size() / std::size_t(channels));
    if (!CheckLayout(channels, frequency, frames, error)) return nullptr;
    // A single NaN or infinity would spread into everything it is summed with in a mix.
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.0f;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->data_ = std::move(samples);
    clip->frames_ = frames;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, std::int64_t frames, int channels,
                                               int frequency,
                                               std::function<std::vector<float>()> make,
                                               std::string* error) {
    if (!CheckLayout(channels, frequency, frames, error) || !make) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->frames_ = frames;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->make_ = std::move(make);
    // made_ starts out true for ordinary clips; clearing it here, before the clip is handed out,
    // sends the first reader into MakeNow.
    clip->made_.store(false, std::memory_order_release);
    return clip;
}

// Readers that found made_ false queue on the mutex. The first makes the samples; the others see
// the flag on the second look and leave. A relaxed load is enough there because the mutex already
// orders it.
void AudioClip::MakeNow() const {
    std::lock_guard lock(making_);
    if (made_.load(std::memory_order_relaxed)) return;
    // Taking the function out of make_ releases whatever it captured as soon as the call is over.
    std::vector<float> samples = std::exchange(make_, nullptr)();
    const auto want = std::size_t(frames_ * channels_);
    if (samples.size() != want) {
        Log::Error("AudioClip '" + name_ + "': made " + std::to_string(samples.size()) +
                   " samples, not the " + std::to_string(want) + " it was given");
        // Readers index by frames_ and channels_, so the buffer must match them exactly: a short
        // result is padded with silence and a long one is cut.
        samples.resize(want, 0.0f);
    }
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.0f;
    data_ = std::move(samples);
    // Must come after data_ is filled: the release store pairs with the acquire load in Made(), so
    // a reader that sees true also sees the finished samples.
    made_.store(true, std::memory_order_release);
}

float AudioClip::Sample(std::int64_t frame, int channel) const {
    // Tested before Made(), so an out-of-range read does not cause a deferred clip to be made.
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
    // In a stereo clip, frame 3 of channel 1 is at index 3 * 2 + 1 = 7.
    return Made()[std::size_t(frame * channels_ + channel)];
}

// Walks the chunks first, noting the format and where the data lies, then validates and converts.
// The two chunks may therefore come in either order, and unknown ones are stepped over.
std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error) {
    const std::uint8_t* p = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        Fail(error, "not a RIFF/WAVE file");
        return nullptr;
    }
    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;

    std::size_t pos = 12;
    // pos stays at or below size, since a step past the end leaves the loop, so the subtractions
    // below cannot wrap.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = p + pos;
        // Writers that stream leave the size unknown (0 or all ones): take what is there.
        const std::size_t left = size - pos - 8;
        // A declared size that runs past the buffer is cut to the bytes left, which keeps every
        // read of the body inside it.
        const std::size_t chunkSize = std::min<std::size_t>(U32(chunk + 4), left);
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) {
                Fail(error, "format chunk too short");
                return nullptr;
            }
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            if (format == kFormatExtensible) {
                // The sub-format code sits at offset 24 and takes two bytes, hence 26.
                if (chunkSize < 26) {
                    Fail(error, "extensible format chunk too short");
                    return nullptr;
                }
                format = U16(body + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = body;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even size.
        const std::size_t advance = 8 + chunkSize + (chunkSize & 1);
        // An odd last chunk may lack its padding byte: with 5 data bytes the step is 14 but 13
        // remain. The chunk has been noted by then, so the walk just ends.
        if (advance > size - pos) break;
        pos += advance;
    }
    if (!haveFormat) {
        Fail(error, "no format chunk");
        return nullptr;
    }
    if (!data) {
        Fail(error, "no data chunk");
        return nullptr;
    }
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!pcm && !flt) {
        Fail(error, "unsupported sample format " + std::to_string(format) + "/" +
                        std::to_string(bits) + " bit");
        return nullptr;
    }
    const std::size_t bytesPerSample = bits / 8u;
    // Samples must be tightly packed: 16-bit stereo needs an alignment of 4. Passing this also
    // proves blockAlign is not zero, which the division below relies on.
    if (channels == 0 || blockAlign != channels * bytesPerSample) {
        Fail(error, "inconsistent block alignment");
        return nullptr;
    }
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
    const std::int64_t frames = std::int64_t(dataSize / blockAlign);
    // The rate is capped before the cast so that a huge value cannot turn negative; the cap is
    // still above kMaxFrequency and is refused. Checking here, ahead of Create, comes before the
    // buffer is allocated.
    if (!CheckLayout(channels, int(std::min<std::uint32_t>(rate, 1u << 30)), frames, error))
        return nullptr;

    std::vector<float> samples(std::size_t(frames) * channels);
    const std::uint8_t* s = data;
    for (float& out : samples) {
        switch (bits) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255 becomes
            // about 0.992.
            case 8: out = (float(*s) - 128.0f) / 128.0f; break;
            case 16: out = float(std::int16_t(U16(s))) / 32768.0f; break;
            case 24: {
                // The three bytes go to the top of a 32-bit word so that their sign bit becomes
                // its sign bit, and the shift back carries the sign down. FF FF FF becomes
                // 0xFFFFFF00, then -1.
                std::int32_t v = std::int32_t(std::uint32_t(s[0]) << 8 | std::uint32_t(s[1]) << 16 |
                                              std::uint32_t(s[2]) << 24) >>
                                 8;
                out = float(v) / 8388608.0f;
                break;
            }
            case 32:
                if (flt) {
                    // Copying the bits through an integer avoids reading a float from an unaligned
                    // address.
                    std::uint32_t u = U32(s);
                    std::memcpy(&out, &u, 4);
                } else {
                    out = float(double(std::int32_t(U32(s))) / 2147483648.0);
                }
                break;
            case 64: {
                std::uint64_t u = std::uint64_t(U32(s)) | (std::uint64_t(U32(s + 4)) << 32);
                double d;
                std::memcpy(&d, &u, 8);
                out = float(d);
                break;
            }
        }
        s += bytesPerSample;
    }
    return Create(std::move(name), std::move(samples), channels, int(rate), error);
}

namespace {
// Xiph's own decoder reads the stream from memory through these.
struct OggMemory {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};
// Follows fread: returns the number of whole items copied, 0 at the end. OggSeek keeps the
// position within the buffer, so the subtraction cannot wrap.
std::size_t OggRead(void* out, std::size_t size, std::size_t count, void* source) {
    auto& m = *static_cast<OggMemory*>(source);
    if (size == 0) return 0;
    const std::size_t n = std::min(count, (m.bytes.size() - m.at) / size);
    std::memcpy(out, m.bytes.data() + m.at, n * size);
    m.at += n * size;
    return n;
}
// Follows fseek: 0 on success, -1 with the position unchanged on failure. The end itself is a
// valid target, as the decoder seeks there to learn the length.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<OggMemory*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(m.at)
                                                  : ogg_int64_t(m.bytes.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    const ogg_int64_t to = base + offset;
    if (offset > ogg_int64_t(m.bytes.size()) || to < 0 || to > ogg_int64_t(m.bytes.size()))
        return -1;
    m.at = std::size_t(to);
    return 0;
}
long OggTell(void* source) { return long(static_cast<OggMemory*>(source)->at); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromOgg(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error) {
    // The upper limit also keeps OggTell's result within a 32-bit long.
    if (bytes.size() < 4 || bytes.size() > std::size_t(1) << 30) {
        Fail(error, "not an Ogg Vorbis stream");
        return nullptr;
    }
    OggMemory memory{bytes};
    OggVorbis_File file;
    // There is no close callback because the bytes belong to the caller. memory must outlive file,
    // which reads through its address.
    const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    if (const int rc = ov_open_callbacks(&memory, &file, nullptr, 0, callbacks); rc != 0) {
        Fail(error, "not an Ogg Vorbis stream (decoder error " + std::to_string(rc) + ")");
        return nullptr;
    }
    // Once the stream is open, each way out of this function has to call ov_clear.
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? std::min(info->channels, 2) : 0;  // more are cut to the first two
    const long rate = info ? info->rate : 0;
    // The length is not known yet, so 0 is passed here and the frame limit is enforced while
    // decoding.
    if (!CheckLayout(std::max(channels, 0), int(std::clamp<long>(rate, 0, 1L << 30)), 0, error)) {
        ov_clear(&file);
        return nullptr;
    }
    std::vector<float> samples;
    for (int section = 0;;) {
        float** pcm = nullptr;
        // The decoder owns the buffers behind pcm and reuses them on the next call, so the samples
        // are copied out in each round.
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: the decoder goes on after it
        if (got < 0) {
            ov_clear(&file);
            Fail(error, "damaged Ogg Vorbis stream (decoder error " + std::to_string(got) + ")");
            return nullptr;
        }
        if (got == 0) break;
        // A chained stream must keep the first part's layout.
        const vorbis_info* now = ov_info(&file, section);
        // Channel counts are compared after the cut to two, so a part with six channels may follow
        // one with two.
        if (!now || std::min(now->channels, 2) != channels || now->rate != rate) {
            ov_clear(&file);
            Fail(error, "Ogg Vorbis stream changes its channels or rate");
            return nullptr;
        }
        // Tested before the append, so the buffer does not grow past the limit. CheckLayout has
        // ruled out zero channels.
        if (std::int64_t(samples.size() / channels) + got > kMaxFrames) {
            ov_clear(&file);
            Fail(error, "clip too long");
            return nullptr;
        }
        // The decoder gives one array per channel; this interleaves them.
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c) samples.push_back(pcm[c][i]);
    }
    ov_clear(&file);
    return Create(std::move(name), std::move(samples), channels, int(rate), error);
}

std::shared_ptr<AudioClip> AudioClip::FromMemory(std::span<const std::uint8_t> bytes,
                                                 std::string name, std::string* error) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return FromWav(bytes, std::move(name), error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return FromOgg(bytes, std::move(name), error);
    Fail(error, "unknown audio format");
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    constexpr std::streamoff kMaxFileBytes = std::streamoff(256) << 20;
    // Opening at the end makes tellg give the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Log::Error("AudioClip: cannot open " + path);
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileBytes) {
        Log::Error("AudioClip: file too large " + path);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    // An empty file skips the read and is then refused by FromMemory as an unknown format.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        Log::Error("AudioClip: cannot read " + path);
        return nullptr;
    }
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // The directory is already gone, so a dot in it cannot match. "sounds/engine.loop.wav" gives
    // "engine.loop", while ".ogg" keeps its name.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    std::string error;
    auto clip = FromMemory(bytes, std::move(name), &error);
    if (!clip) Log::Error("AudioClip: " + path + ": " + error);
    return clip;
}

std::vector<std::uint8_t> AudioClip::EncodeWav(bool floatSamples) const {
    const std::vector<float>& samples = Made();
    const std::uint32_t bytesPerSample = floatSamples ? 4 : 2;
    // Fits in 32 bits: at most 2^25 samples of 4 bytes make 2^27.
    const std::uint32_t dataBytes = std::uint32_t(samples.size()) * bytesPerSample;
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8, plus the
    // data.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, floatSamples ? kFormatFloat : kFormatPcm);
    Put16(out, std::uint32_t(channels_));
    Put32(out, std::uint32_t(frequency_));
    Put32(out, std::uint32_t(frequency_) * std::uint32_t(channels_) * bytesPerSample);
    Put16(out, std::uint32_t(channels_) * bytesPerSample);
    Put16(out, bytesPerSample * 8);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : samples) {
        if (floatSamples) {
            std::uint32_t u;
            std::memcpy(&u, &s, 4);
            Put32(out, u);
        } else {
            // Uses the same scale as the decoder, so 16-bit audio survives a round trip unchanged.
            // 1.0 scales to 32768, one too many, and is held at 32767.
            const long v = std::clamp(std::lround(double(s) * 32768.0), -32768L, 32767L);
            Put16(out, std::uint16_t(std::int16_t(v)));
        }
    }
    return out;
}

}  // namespace kemudi
