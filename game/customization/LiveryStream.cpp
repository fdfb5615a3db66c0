/*
 * Cuts an image payload into chunks that each carry their own header, and rebuilds the image from
 * them on the receiving side. Every header repeats the total length, so whichever chunk of a frame
 * arrives first can size the buffer, and the offset places a chunk without regard to order. The
 * assembler holds one frame at a time: a different frame id abandons the bytes gathered so far.
 */
#include "game/customization/LiveryStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace kemudi::LiveryStream {

namespace {
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::int32_t v) {
    // Shifting the unsigned form gives the low byte first; 1400 (0x578) is stored as 78 05 00 00.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::int32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t(b[at + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}
}  // namespace

std::vector<Bytes> Chunk(std::span<const std::uint8_t> payload, std::uint16_t frameId, bool gzip,
                         int chunkSize, std::uint16_t label) {
    std::vector<Bytes> chunks;
    if (chunkSize <= 0 || payload.size() > static_cast<std::size_t>(INT32_MAX)) return chunks;
    const auto total = static_cast<std::int32_t>(payload.size());
    // A 64-bit offset keeps the last step from overflowing when chunkSize is close to the int32
    // limit. 3000 bytes at 1400 give offsets 0, 1400 and 2800, the last with 200 bytes.
    for (std::int64_t offset = 0; offset < total; offset += chunkSize) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(chunkSize, total - offset));
        // Zero filling also sets bytes 13 and 14, which are not written below.
        Bytes c(kHeaderSize + n, 0);
        Put16(c, 0, label);
        Put16(c, 2, frameId);
        Put32(c, 4, total);
        Put32(c, 8, static_cast<std::int32_t>(offset));
        c[12] = gzip ? 1 : 0;
        std::memcpy(c.data() + kHeaderSize, payload.data() + offset, n);
        chunks.push_back(std::move(c));
    }
    return chunks;
}

std::uint16_t NextFrameId(std::uint16_t id, std::uint16_t maxFrameId) {
    // 1023 gives 1024, and 1024 or a larger id gives 0 with the default maximum.
    return id >= maxFrameId ? 0 : static_cast<std::uint16_t>(id + 1);
}

std::optional<Header> ReadHeader(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < kHeaderSize) return std::nullopt;
    Header h;
    h.label = Get16(chunk, 0);
    h.frameId = Get16(chunk, 2);
    h.total = Get32(chunk, 4);
    h.offset = Get32(chunk, 8);
    h.gzip = chunk[12] == 1;
    h.colourReduction = chunk[13];
    return h;
}

Assembler::Result Assembler::Add(std::span<const std::uint8_t> chunk) {
    // Anything under 15 bytes ends here, so ReadHeader below surely returns a value.
    if (chunk.size() <= kHeaderSize - 1) return Result::Ignored;
    const Header h = *ReadHeader(chunk);
    if (h.label != label_) return Result::Ignored;
    // A first frame with id 0 matches the initial frameId_ and skips this, but received_ is
    // already 0 then and the buffer is still sized below.
    if (h.frameId != frameId_) {  // a new image starts
        received_ = 0;
        warned_ = false;
    }
    frameId_ = h.frameId;
    auto drop = [&](const char* why) {
        if (!warned_)
            Log::Warning(std::string("Livery chunk dropped: ") + why + " (frame " +
                         std::to_string(frameId_) + ")");
        warned_ = true;
        return Result::Dropped;
    };
    if (h.total < 0 || h.total > kMaxTotal) return drop("total length out of bounds");
    if (received_ > 0 && h.total != total_) return drop("total length changed within the frame");
    if (received_ == 0) {
        buffer_.assign(static_cast<std::size_t>(h.total), 0);
        total_ = h.total;
    }
    gzip_ = h.gzip;
    colourReduction_ = h.colourReduction;
    const std::int64_t n = static_cast<std::int64_t>(chunk.size()) - kHeaderSize;
    // Subtracting in 64 bits keeps a huge offset from wrapping. With a total of 3000 and offset
    // 2800, 200 bytes fit and 201 are dropped.
    if (h.offset < 0 || n > std::int64_t(total_) - h.offset)
        return drop("offset or length outside the image");
    if (n > 0)
        std::memcpy(buffer_.data() + h.offset, chunk.data() + kHeaderSize,
                    static_cast<std::size_t>(n));
    received_ += n;
    return received_ == total_ ? Result::Complete : Result::Accepted;
}

}  // namespace kemudi::LiveryStream
