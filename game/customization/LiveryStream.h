#pragma once
// The texture chunk stream: how a custom livery image travels between players. One
// image (a frame) is a JPEG, optionally gzipped, cut into chunks of 1400 payload bytes,
// each behind a 15-byte header (little-endian):
//   0 u16 label (1001)   2 u16 frame id (0..1024, then 0 again)   4 i32 total length
//   8 i32 offset         12 u8 gzip flag   13 u8 colour reduction (0)   14 u8 reserved (0)
// The assembler on the receiving side checks every field before it touches memory: a
// peer's total is bounded, offsets and lengths are checked without overflow.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kemudi::LiveryStream {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kLabel = 1001;
inline constexpr std::uint16_t kMaxFrameId = 1024;
inline constexpr int kChunkSize = 1400;
inline constexpr int kHeaderSize = 15;
inline constexpr int kUnchunkedSize = 2147482623;  // one chunk per image
inline constexpr std::int32_t kMaxTotal = 16 * 1024 * 1024;

struct Header {
    std::uint16_t label = 0;
    std::uint16_t frameId = 0;
    std::int32_t total = 0;
    std::int32_t offset = 0;
    bool gzip = false;
    std::uint8_t colourReduction = 0;
};

// The chunks of one payload, in offset order (none for an empty payload).
std::vector<Bytes> Chunk(std::span<const std::uint8_t> payload, std::uint16_t frameId, bool gzip,
                         int chunkSize = kChunkSize, std::uint16_t label = kLabel);
// The frame id after this one: it follows maxFrameId with 0.
std::uint16_t NextFrameId(std::uint16_t id, std::uint16_t maxFrameId = kMaxFrameId);
// The header of a chunk longer than the header; nothing for a shorter one.
std::optional<Header> ReadHeader(std::span<const std::uint8_t> chunk);

// Reassembles the frames of one sender from its chunks, in arrival order.
class Assembler {
public:
    enum class Result {
        Ignored,   // too short or another stream's label
        Dropped,   // did not fit: bad total, offset or length (one warning per frame)
        Accepted,  // stored; the frame is not complete yet
        Complete,  // stored, and the bytes received reach the total
    };
    explicit Assembler(std::uint16_t label = kLabel) : label_(label) {}

    Result Add(std::span<const std::uint8_t> chunk);

    std::uint16_t FrameId() const { return frameId_; }
    std::int32_t Total() const { return total_; }
    std::int64_t Received() const { return received_; }
    bool Gzip() const { return gzip_; }
    std::uint8_t ColourReduction() const { return colourReduction_; }
    const Bytes& Buffer() const { return buffer_; }

private:
    std::uint16_t label_;
    std::uint16_t frameId_ = 0;
    std::int32_t total_ = 0;
    std::int64_t received_ = 0;  // duplicates count too, so it may pass the total
    bool gzip_ = false;
    std::uint8_t colourReduction_ = 0;
    bool warned_ = false;
    Bytes buffer_;
};

}  // namespace kemudi::LiveryStream
