#pragma once
// The codecs of the texture chunk stream: baseline JPEG (TurboJPEG) of a picture in its
// natural orientation, and gzip (zlib). Decoding outside bytes is bounded: the picture's
// size is read from the JPEG header before any pixel is made, and inflating stops at a
// byte limit.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/Bitmap.h"

namespace kemudi::LiveryCodec {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kMaxSide = 4096;

// JPEG of an RGBA picture (rows bottom-up, as a Bitmap keeps them; the JPEG's first row
// is the picture's top row); alpha is dropped. Empty on failure.
Bytes EncodeJpeg(const Bitmap& picture, int quality = 40, bool chroma420 = true);
// The picture, rows bottom-up; nothing when the bytes are not a JPEG or it is larger
// than maxSide on a side.
std::optional<Bitmap> DecodeJpeg(std::span<const std::uint8_t> jpeg, int maxSide = kMaxSide);
// The same into a picture whose memory is reused; false (the picture undefined) on failure.
bool DecodeJpegInto(std::span<const std::uint8_t> jpeg, Bitmap& out, int maxSide = kMaxSide);

Bytes Gzip(std::span<const std::uint8_t> data);
// Nothing when the bytes are not one whole gzip stream or inflate past maxBytes.
std::optional<Bytes> Gunzip(std::span<const std::uint8_t> gz, std::size_t maxBytes);

}  // namespace kemudi::LiveryCodec
