// Ogg Vorbis decoding through a stream written here bit by bit: no encoder is
// installed, so the test builds the smallest valid stream (every block's floor marked
// unused, which decodes to silence) and checks what comes out of the clip loader.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

using namespace kemudi;

namespace {

// Vorbis packs fields least significant bit first.
class Bits {
public:
    void Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0) bytes.push_back(0);
            bytes.back() |= std::uint8_t(((value >> i) & 1u) << used_);
            used_ = (used_ + 1) & 7;
        }
    }
    void Byte(std::uint8_t b) { Put(b, 8); }
    void Header(std::uint8_t type) {
        Byte(type);
        for (char c : std::string("vorbis")) Byte(std::uint8_t(c));
    }
    std::vector<std::uint8_t> bytes;

private:
    int used_ = 0;
};

std::vector<std::uint8_t> Identification(int channels, std::uint32_t rate) {
    Bits b;
    b.Header(1);
    b.Put(0, 32);  // version
    b.Byte(std::uint8_t(channels));
    b.Put(rate, 32);
    b.Put(0, 32);
    b.Put(0, 32);
    b.Put(0, 32);  // bitrates
    b.Put(8, 4);   // short blocks of 256
    b.Put(8, 4);   // long blocks of 256
    b.Put(1, 1);   // framing
    return b.bytes;
}

std::vector<std::uint8_t> Comment() {
    Bits b;
    b.Header(3);
    b.Put(4, 32);
    for (char c : std::string("test")) b.Byte(std::uint8_t(c));
    b.Put(0, 32);  // no comments
    b.Put(1, 1);
    return b.bytes;
}

std::vector<std::uint8_t> Setup() {
    Bits b;
    b.Header(5);
    b.Put(0, 8);          // one codebook:
    b.Put(0x564342, 24);  //   sync
    b.Put(1, 16);         //   dimensions
    b.Put(2, 24);         //   entries
    b.Put(0, 1);          //   not ordered
    b.Put(0, 1);          //   not sparse
    b.Put(0, 5);          //   both codewords one bit long
    b.Put(0, 5);
    b.Put(0, 4);  //   no lookup
    b.Put(0, 6);  // one time-domain placeholder
    b.Put(0, 16);
    b.Put(0, 6);  // one floor, type 1, no partitions
    b.Put(1, 16);
    b.Put(0, 5);
    b.Put(0, 2);  //   multiplier 1
    b.Put(8, 4);  //   range bits
    b.Put(0, 6);  // one residue, type 0, empty
    b.Put(0, 16);
    b.Put(0, 24);
    b.Put(0, 24);
    b.Put(0, 24);
    b.Put(0, 6);  //   one classification
    b.Put(0, 8);  //   class book 0
    b.Put(0, 3);  //   no cascade
    b.Put(0, 1);
    b.Put(0, 6);  // one mapping, type 0
    b.Put(0, 16);
    b.Put(0, 1);  //   one submap
    b.Put(0, 1);  //   no coupling
    b.Put(0, 2);  //   reserved
    b.Put(0, 8);  //   submap: unused, floor 0, residue 0
    b.Put(0, 8);
    b.Put(0, 8);
    b.Put(0, 6);  // one mode: short block, mapping 0
    b.Put(0, 1);
    b.Put(0, 16);
    b.Put(0, 16);
    b.Put(0, 8);
    b.Put(1, 1);  // framing
    return b.bytes;
}

std::uint32_t OggCrc(const std::vector<std::uint8_t>& data) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : data) {
        crc ^= std::uint32_t(byte) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void Page(std::vector<std::uint8_t>& out, std::uint8_t flags, std::uint64_t granule,
          std::uint32_t sequence, const std::vector<std::vector<std::uint8_t>>& packets) {
    std::vector<std::uint8_t> page = {'O', 'g', 'g', 'S', 0, flags};
    for (int i = 0; i < 8; ++i) page.push_back(std::uint8_t(granule >> (8 * i)));
    for (std::uint32_t v : {0x4B454D55u, sequence, 0u})
        for (int i = 0; i < 4; ++i) page.push_back(std::uint8_t(v >> (8 * i)));
    std::vector<std::uint8_t> lacing, body;
    for (const auto& p : packets) {
        std::size_t left = p.size();
        for (; left >= 255; left -= 255) lacing.push_back(255);
        lacing.push_back(std::uint8_t(left));
        body.insert(body.end(), p.begin(), p.end());
    }
    page.push_back(std::uint8_t(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), body.begin(), body.end());
    const std::uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i) page[22 + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
    out.insert(out.end(), page.begin(), page.end());
}

// Silence of `samples` frames in blocks of 256 (each block adds 128 frames).
std::vector<std::uint8_t> SilentVorbis(int channels, std::uint32_t rate, std::uint64_t samples) {
    std::vector<std::uint8_t> out;
    Page(out, 0x02, 0, 0, {Identification(channels, rate)});
    Page(out, 0x00, 0, 1, {Comment(), Setup()});
    std::vector<std::vector<std::uint8_t>> audio(std::size_t((samples + 127) / 128 + 1),
                                                 std::vector<std::uint8_t>{0});
    Page(out, 0x04, samples, 2, audio);
    return out;
}

}  // namespace

TEST(AudioClip, OggVorbisDecodesToTheStreamsLengthAndLayout) {
    struct Case {
        int channels;
        std::uint32_t rate;
        std::uint64_t samples;
    };
    const Case cases[] = {{2, 22050, 1280}, {1, 44100, 1200}, {2, 48000, 4096}};
    for (const Case& c : cases) {
        const auto bytes = SilentVorbis(c.channels, c.rate, c.samples);
        std::string error;
        auto clip = AudioClip::FromMemory(bytes, "silence", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), int(c.rate));
        EXPECT_EQ(clip->samples(), std::int64_t(c.samples)) << c.channels << " " << c.rate;
        EXPECT_EQ(clip->data().size(), std::size_t(clip->samples()) * std::size_t(c.channels));
        for (float s : clip->data()) ASSERT_EQ(s, 0.0f);
    }

    // Every cut of a valid stream is refused or decodes to no more than the whole.
    const auto whole = SilentVorbis(2, 22050, 1280);
    for (std::size_t n = 0; n < whole.size(); n += 7) {
        auto clip = AudioClip::FromOgg(std::span(whole.data(), n), "cut");
        if (clip) {
            EXPECT_LE(clip->samples(), 1280);
        }
    }
}
