// Livery chunks come from other players: any bytes, in any order, must neither crash the
// assembler or the decoders nor make them allocate past their bounds. The input is a
// series of records, each a little-endian u16 length and that many bytes of one chunk.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Log.h"
#include "game/customization/LiveryCodec.h"
#include "game/customization/LiveryStream.h"

using namespace kemudi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log::SetConsole(false);
    LiveryStream::Assembler assembler;
    std::span<const std::uint8_t> rest(data, size);
    while (rest.size() >= 2) {
        const std::size_t n = std::min<std::size_t>(rest[0] | (rest[1] << 8), rest.size() - 2);
        const auto chunk = rest.subspan(2, n);
        rest = rest.subspan(2 + n);
        if (assembler.Add(chunk) != LiveryStream::Assembler::Result::Complete) continue;
        const auto& payload = assembler.Buffer();
        if (assembler.Gzip()) {
            if (auto jpeg = LiveryCodec::Gunzip(payload, LiveryStream::kMaxTotal))
                (void)LiveryCodec::DecodeJpeg(*jpeg);
        } else {
            (void)LiveryCodec::DecodeJpeg(payload);
        }
    }
    // The whole input as one JPEG and one gzip stream too.
    (void)LiveryCodec::DecodeJpeg(std::span<const std::uint8_t>(data, size));
    (void)LiveryCodec::Gunzip(std::span<const std::uint8_t>(data, size), 1 << 20);
    return 0;
}
