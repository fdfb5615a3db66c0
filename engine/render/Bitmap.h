#pragma once
// An RGBA8 picture in memory, rows stored bottom-up (row 0 is the bottom row, as GL reads
// and samples them). PNG and JPEG decoding and PNG encoding go through stb. (Named
// Bitmap because the UI's Image is a widget.)
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    // Largest side we accept from outside bytes; a bigger picture is refused, not allocated.
    static constexpr int kMaxSide = 8192;

    Bitmap() = default;
    Bitmap(int w, int h, Color fill = {0, 0, 0, 0});

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* At(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
    Color GetPixel(int x, int y) const;  // clamped to the picture
    // Outside the picture nothing is written. Inline: generators call it for every pixel.
    void SetPixel(int x, int y, const Color& c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        auto* p = At(x, y);
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = ToByte(c.a);
    }
    // A channel in 0..1 as a byte, rounded half away from zero as lround does (exact in
    // double); NaN and below 0 give 0.
    static std::uint8_t ToByte(float v) {
        if (!(v > 0.0f)) return 0;
        if (v >= 1.0f) return 255;
        return std::uint8_t(int(double(v * 255.0f) + 0.5));
    }
    void FlipVertically();

    // PNG or JPEG bytes; nothing when the bytes are not a picture or it is too large.
    static std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes);
    // Whether the bytes start like a picture Decode reads, at most maxSide a side (the
    // header only: nothing is decoded).
    static bool Fits(std::span<const std::uint8_t> bytes, int maxSide);
    static std::optional<Bitmap> LoadFile(const std::string& path);
    std::vector<std::uint8_t> EncodePng() const;
    bool SavePng(const std::string& path) const;
};

}  // namespace kemudi
