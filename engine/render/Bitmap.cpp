#include "engine/render/Bitmap.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kemudi {

// Negative sizes become 0, which gives an empty picture. The size_t cast comes first so the
// product is not computed in int. A fill channel of 0.5 is stored as 128 (127.5 + 0.5, truncated).
Bitmap::Bitmap(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(std::size_t(width) * height * 4);
    const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], px, 4);
}

Color Bitmap::GetPixel(int x, int y) const {
    // Clamping needs at least one pixel: with width 0 the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (Empty()) return {0, 0, 0, 0};
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const auto* p = At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Bitmap::FlipVertically() {
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows pairwise from the outside in. With height 5 it swaps 0 with 4 and 1 with 3, and
    // the middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        auto* a = &pixels[std::size_t(y) * row];
        auto* b = &pixels[std::size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

std::optional<Bitmap> Bitmap::Decode(std::span<const std::uint8_t> bytes) {
    // stb takes the length as an int, so a longer buffer is refused before the casts below.
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, comp = 0;
    // Check the header first so a hostile size never reaches the allocator.
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp)) return std::nullopt;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp, 4);
    if (!data) return std::nullopt;
    Bitmap img;
    img.width = w;
    img.height = h;
    img.pixels.assign(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    img.FlipVertically();  // files list the top row first
    return img;
}

bool Bitmap::Fits(std::span<const std::uint8_t> bytes, int maxSide) {
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp)) return false;
    return w > 0 && h > 0 && w <= maxSide && h <= maxSide;
}

std::optional<Bitmap> Bitmap::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return Decode(bytes);
}

std::vector<std::uint8_t> Bitmap::EncodePng() const {
    std::vector<std::uint8_t> out;
    // Also refuses a pixel vector shorter than the public width and height claim, since stb would
    // read past its end.
    if (Empty() || pixels.size() < std::size_t(width) * height * 4) return out;
    // Write the top row first: start at the last stored row and walk backwards.
    const int stride = width * 4;
    const auto* last = pixels.data() + std::size_t(height - 1) * stride;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            auto* p = static_cast<std::uint8_t*>(data);
            v->insert(v->end(), p, p + size);
        },
        &out, width, height, 4, last, -stride);
    return out;
}

bool Bitmap::SavePng(const std::string& path) const {
    const auto bytes = EncodePng();
    // Encoding comes before opening, so a picture that cannot be encoded does not truncate an
    // existing file.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace kemudi
