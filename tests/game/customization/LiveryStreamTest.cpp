// The texture chunk stream byte for byte, the assembler against hostile chunks, and the
// bounded codecs under it.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "game/customization/LiveryCodec.h"
#include "game/customization/LiveryStream.h"
#include "game/customization/TextureHelper.h"

namespace kemudi::test {
namespace {

using LiveryStream::Assembler;
using LiveryStream::Bytes;
using Result = Assembler::Result;

// Fills n bytes with a pattern that repeats after 256 bytes. As 1400 is no multiple of 256, chunks
// begin with different values, 3 at byte 0, 75 at byte 1400 and 147 at byte 2800, so a misplaced
// chunk shows up.
Bytes Payload(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// Builds the 15-byte header by hand, low byte first: label in bytes 0 and 1, frame in 2 and 3,
// total in 4 to 7, offset in 8 to 11, the gzip flag in 12, then two zeros. Being independent of
// LiveryStream, it can also carry values that Chunk would not produce.
Bytes Header(std::uint16_t label, std::uint16_t frame, std::int32_t total, std::int32_t offset,
             std::uint8_t gzip) {
    Bytes h(15, 0);
    // Going through unsigned makes the shifts of negative values well defined: -1 becomes FF FF FF
    // FF.
    auto u32 = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const std::uint8_t bytes[15] = {std::uint8_t(label),
                                    std::uint8_t(label >> 8),
                                    std::uint8_t(frame),
                                    std::uint8_t(frame >> 8),
                                    std::uint8_t(u32(total)),
                                    std::uint8_t(u32(total) >> 8),
                                    std::uint8_t(u32(total) >> 16),
                                    std::uint8_t(u32(total) >> 24),
                                    std::uint8_t(u32(offset)),
                                    std::uint8_t(u32(offset) >> 8),
                                    std::uint8_t(u32(offset) >> 16),
                                    std::uint8_t(u32(offset) >> 24),
                                    gzip,
                                    0,
                                    0};
    std::memcpy(h.data(), bytes, 15);
    return h;
}

// Appends n filler bytes without looking at the header, so the real payload length can contradict
// the total and offset stated there.
Bytes WithPayload(Bytes header, std::size_t n) {
    header.resize(header.size() + n, 0xAB);
    return header;
}

TEST(LiveryChunks, HeadersMatchHandComputedBytes) {
    // label 1001 = E9 03; frame 1024 = 00 04; total 2801 = F1 0A 00 00; offset 2800 = F0 0A 00 00.
    const auto chunks = LiveryStream::Chunk(Payload(2801), 1024, true);
    ASSERT_EQ(chunks.size(), 3u);
    const Bytes lastHeader(chunks[2].begin(), chunks[2].begin() + 15);
    EXPECT_EQ(lastHeader, (Bytes{0xE9, 0x03, 0x00, 0x04, 0xF1, 0x0A, 0x00, 0x00, 0xF0, 0x0A, 0x00,
                                 0x00, 0x01, 0x00, 0x00}));
    // The middle chunk: offset 1400 = 78 05 00 00, and its payload is bytes 1400..2799.
    const Bytes midHeader(chunks[1].begin(), chunks[1].begin() + 15);
    EXPECT_EQ(midHeader, (Bytes{0xE9, 0x03, 0x00, 0x04, 0xF1, 0x0A, 0x00, 0x00, 0x78, 0x05, 0x00,
                                0x00, 0x01, 0x00, 0x00}));
    // Byte 15 is the first after the header, so it has to equal the payload byte at the chunk's
    // offset.
    EXPECT_EQ(chunks[1][15], Payload(2801)[1400]);
    EXPECT_EQ(chunks[2][15], Payload(2801)[2800]);
    // The first chunk of an ungzipped frame 0.
    const auto plain = LiveryStream::Chunk(Payload(10), 0, false);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(Bytes(plain[0].begin(), plain[0].begin() + 15),
              (Bytes{0xE9, 0x03, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00}));
}

TEST(LiveryChunks, ChunkCountsAndSizes) {
    // A payload length with the chunk sizes, headers included, and the offsets it must give.
    struct Case {
        std::size_t payload;
        std::vector<std::size_t> sizes;
        std::vector<std::int32_t> offsets;
    };
    // A full chunk is 15 + 1400 = 1415 bytes. One byte more than two full chunks, 2801, adds a
    // third chunk of 15 + 1 = 16, while an exact multiple adds no empty one. An empty payload
    // gives no chunk at all.
    const Case cases[] = {
        {2800, {1415, 1415}, {0, 1400}},
        {2801, {1415, 1415, 16}, {0, 1400, 2800}},
        {1400, {1415}, {0}},
        {1, {16}, {0}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        const auto chunks = LiveryStream::Chunk(Payload(c.payload), 5, false);
        // Fatal on purpose, since the loop below uses the chunk index to read the expected sizes
        // and offsets.
        ASSERT_EQ(chunks.size(), c.sizes.size()) << c.payload;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].size(), c.sizes[i]) << c.payload << " chunk " << i;
            EXPECT_EQ(LiveryStream::ReadHeader(chunks[i])->offset, c.offsets[i]);
            EXPECT_EQ(LiveryStream::ReadHeader(chunks[i])->total,
                      static_cast<std::int32_t>(c.payload));
        }
    }
    // Unchunked output: one chunk for the whole image.
    EXPECT_EQ(LiveryStream::Chunk(Payload(5000), 0, false, LiveryStream::kUnchunkedSize).size(),
              1u);
}

TEST(LiveryChunks, FrameIdsWrapAfter1024) {
    std::uint16_t id = 0;
    // Ids 0 to 1024 are 1025 different values, so that many steps lead back to the start.
    for (int i = 0; i < 1025; ++i) id = LiveryStream::NextFrameId(id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(LiveryStream::NextFrameId(1023), 1024);
    EXPECT_EQ(LiveryStream::NextFrameId(1024), 0);
}

// An assembler holds one frame at a time. A chunk with another frame id discards what was
// gathered, so chunks of two frames are not mixed.
TEST(LiveryAssembler, ReassemblesAFrameAndStartsANewOneOnANewFrameId) {
    const Bytes payload = Payload(3000);
    // 3000 bytes make three chunks, of which the first assembler gets two, so frame 0 is still
    // open when frame 1 begins. The 1500 bytes of frame 1 make chunks of 1400 and 100.
    const auto frame0 = LiveryStream::Chunk(payload, 0, false);
    const auto frame1 = LiveryStream::Chunk(Payload(1500), 1, true);
    Assembler a;
    EXPECT_EQ(a.Add(frame0[0]), Result::Accepted);
    EXPECT_EQ(a.Add(frame0[1]), Result::Accepted);
    EXPECT_EQ(a.Add(frame1[0]), Result::Accepted);  // frame 0 given up
    // Only frame 1's bytes count; the 2800 received for frame 0 are gone.
    EXPECT_EQ(a.Received(), 1400);
    EXPECT_EQ(a.Total(), 1500);
    EXPECT_TRUE(a.Gzip());
    EXPECT_EQ(a.Add(frame1[1]), Result::Complete);
    EXPECT_EQ(a.Buffer(), Payload(1500));

    Assembler b;
    // The index test expects Complete for the last chunk alone and Accepted before it.
    for (std::size_t i = 0; i < frame0.size(); ++i)
        EXPECT_EQ(b.Add(frame0[i]), i + 1 == frame0.size() ? Result::Complete : Result::Accepted);
    EXPECT_EQ(b.Buffer(), payload);
}

// Ignored is the answer to data that is not a chunk of this stream, by a label other than 1001 or
// fewer than 15 bytes. Dropped, tested below, is for chunks of this stream with impossible
// numbers.
TEST(LiveryAssembler, IgnoresForeignAndShortChunksAndAcceptsAnEmptyPayload) {
    Assembler a;
    EXPECT_EQ(a.Add(WithPayload(Header(1000, 0, 10, 0, 0), 10)), Result::Ignored);
    EXPECT_EQ(a.Add(Bytes(14, 0)), Result::Ignored);
    EXPECT_EQ(a.Add(Bytes{}), Result::Ignored);
    EXPECT_EQ(a.Add(Header(1001, 0, 10, 0, 0)), Result::Accepted);  // 15 bytes: adds nothing
    EXPECT_EQ(a.Received(), 0);
    // The header-only chunk before it left frame 0 open with nothing received, so the same frame
    // can still be completed.
    EXPECT_EQ(a.Add(WithPayload(Header(1001, 0, 10, 0, 0), 10)), Result::Complete);
}

// Chunks come from other players, so their numbers are checked before they size or index the
// buffer. Each case sends the same bad chunk twice under frame id 3, and the second must not warn
// again.
TEST(LiveryAssembler, DropsHostileChunksWithOneWarningPerFrame) {
    struct Case {
        const char* what;
        Bytes chunk;
    };
    // With 4 payload bytes, offset 98 would end at 102 in a total of 100. Near INT_MAX, offset
    // plus length leaves the 32-bit range, so a plain signed sum could turn negative and slip past
    // the bound.
    const Case cases[] = {
        {"negative total", WithPayload(Header(1001, 3, -1, 0, 0), 4)},
        {"total above 16 MiB", WithPayload(Header(1001, 3, LiveryStream::kMaxTotal + 1, 0, 0), 4)},
        {"negative offset", WithPayload(Header(1001, 3, 100, -4, 0), 4)},
        {"offset past the end", WithPayload(Header(1001, 3, 100, 98, 0), 4)},
        {"offset that overflows", WithPayload(Header(1001, 3, 100, INT_MAX - 1, 0), 4)},
        {"offset at INT_MIN", WithPayload(Header(1001, 3, 100, INT_MIN, 0), 4)},
        {"payload longer than the total", WithPayload(Header(1001, 3, 3, 0, 0), 4)},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Assembler a;
        EXPECT_EQ(a.Add(c.chunk), Result::Dropped) << c.what;
        EXPECT_EQ(a.Add(c.chunk), Result::Dropped) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.what;
        // 100 is the largest acceptable total among these cases, so a bigger buffer would mean
        // that a refused total had been allocated.
        EXPECT_LE(a.Buffer().size(), 100u) << c.what;
    }
    // A total that changes within a frame cannot complete it from the wrong buffer.
    Assembler a;
    EXPECT_EQ(a.Add(WithPayload(Header(1001, 0, 100, 0, 0), 50)), Result::Accepted);
    // Judged by its own total this chunk would finish the frame, as 50 + 10 = 60, but the buffer
    // was laid out for 100 bytes.
    EXPECT_EQ(a.Add(WithPayload(Header(1001, 0, 60, 50, 0), 10)), Result::Dropped);
}

// A picture with different gradients in x and y and a 16-pixel checkerboard in blue, whose squares
// are 60 or 180. Width and height must both be at least 2, because of the divisions by w - 1 and h
// - 1.
Bitmap TestPicture(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.At(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));  // bright at the top
            p[2] = static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) * 120 + 60);
            p[3] = 255;
        }
    return b;
}

// Compares the colour bytes over the shorter of the two images and skips alpha, which JPEG does
// not store. It does not notice different dimensions, so the caller checks width and height first.
double Psnr(const Bitmap& a, const Bitmap& b) {
    double se = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        se += d * d;
        ++n;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (se / double(n) + 1e-9));
}

TEST(LiveryCodec, JpegKeepsThePictureUprightAndClose) {
    const Bitmap picture = TestPicture(128, 64);
    const auto jpeg = LiveryCodec::EncodeJpeg(picture);
    ASSERT_GT(jpeg.size(), 100u);
    // FF D8 is the marker that opens a JPEG file.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const auto back = LiveryCodec::DecodeJpeg(jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 128);
    EXPECT_EQ(back->height, 64);
    EXPECT_GT(Psnr(picture, *back), 30.0);
    // Green is 255 in row 63 and 0 in row 0 of the source. The margins allow for JPEG loss, while
    // an upside-down image would swap the two values and fail both checks.
    EXPECT_GT(back->At(5, 63)[1], 200);  // the top row stays on top
    EXPECT_LT(back->At(5, 0)[1], 50);
}

// A print picture (CMYK, inks stored inverted as print software writes them) arrives as
// colour: the top half has no ink (white), the bottom full cyan (no red).
TEST(LiveryCodec, ACmykJpegIsTurnedIntoColour) {
    const int w = 32, h = 32;
    std::vector<unsigned char> cmyk(std::size_t(w) * h * 4, 255);
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < w; ++x) cmyk[(std::size_t(y) * w + x) * 4] = 0;
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(tj, cmyk.data(), w, 0, h, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0), 0);
    const Bytes jpeg(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    const auto back = LiveryCodec::DecodeJpeg(jpeg);
    ASSERT_TRUE(back);
    const auto near = [](int v, int want) { return std::abs(v - want) <= 8; };
    const auto* top = back->At(4, h - 4);  // rows run bottom-up
    const auto* bottom = back->At(4, 4);
    EXPECT_TRUE(near(top[0], 255) && near(top[1], 255) && near(top[2], 255));
    EXPECT_TRUE(near(bottom[0], 0) && near(bottom[1], 255) && near(bottom[2], 255));
    EXPECT_EQ(bottom[3], 255);
}

TEST(LiveryCodec, DecodingIsBounded) {
    const auto jpeg = LiveryCodec::EncodeJpeg(TestPicture(64, 16));
    // The picture is 64 wide, above the limit of 32.
    EXPECT_FALSE(LiveryCodec::DecodeJpeg(jpeg, 32));  // refused from the header alone
    EXPECT_FALSE(LiveryCodec::DecodeJpeg(Bytes(jpeg.begin(), jpeg.begin() + 20)));
    EXPECT_FALSE(LiveryCodec::DecodeJpeg(Payload(500)));

    // A mebibyte of zeros compresses to a small fraction of its size, which makes the small input
    // with a large output that the bound is for.
    const Bytes zeros(1 << 20, 0);
    const auto gz = LiveryCodec::Gzip(zeros);
    // 18 bytes are the fixed cost of gzip, a 10-byte header and an 8-byte trailer, so a valid
    // stream with data is longer.
    ASSERT_GT(gz.size(), 18u);
    EXPECT_EQ(gz[0], 0x1F);
    EXPECT_EQ(gz[1], 0x8B);
    // The bound is inclusive: output of exactly that size is accepted, and one byte less refuses
    // it.
    EXPECT_EQ(LiveryCodec::Gunzip(gz, zeros.size()), zeros);
    EXPECT_FALSE(LiveryCodec::Gunzip(gz, zeros.size() - 1));  // a bomb stops at the bound
    // The last four bytes of a gzip stream hold the uncompressed length, so the data is complete
    // here but its trailer is not.
    EXPECT_FALSE(LiveryCodec::Gunzip(Bytes(gz.begin(), gz.end() - 4), zeros.size()));
    EXPECT_FALSE(LiveryCodec::Gunzip(Payload(100), 1000));
}

TEST(TextureHelper, ScalesBilinearlyFromTheBottomLeft) {
    Bitmap two(2, 1);
    two.SetPixel(0, 0, {0, 0, 0, 1});
    two.SetPixel(1, 0, {1, 1, 1, 1});
    const Bitmap four = TextureHelper::ScaleBitmap(two, 4, 2);
    ASSERT_EQ(four.width, 4);
    // Samples at u = 0, 0.25, 0.5, 0.75: clamped at the left, then half way, then white.
    EXPECT_EQ(four.At(0, 0)[0], 0);
    EXPECT_EQ(four.At(1, 0)[0], 0);
    // The source position is u * 2 - 0.5. For u = 0.5 that is 0.5, midway between black and white,
    // so 127.5 rounds to 128. For u = 0.25 it is 0, still black, and for u = 0.75 it is 1, fully
    // white.
    EXPECT_EQ(four.At(2, 1)[0], 128);
    EXPECT_EQ(four.At(3, 1)[0], 255);
    // A target without width gives an empty bitmap instead of a failure.
    EXPECT_TRUE(TextureHelper::ScaleBitmap(two, 0, 4).Empty());
}

}  // namespace
}  // namespace kemudi::test
