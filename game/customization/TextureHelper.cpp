#include "game/customization/TextureHelper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

#include "engine/render/Texture.h"

namespace kemudi::TextureHelper {

Bitmap ScaleBitmap(const Bitmap& source, int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) return {};
    Bitmap out(targetWidth, targetHeight);
    // An empty source still yields a bitmap of the requested size; sampling it would clamp against
    // an upper bound of -1.
    if (source.Empty()) return out;
    const int sw = source.width, sh = source.height;
    for (int y = 0; y < targetHeight; ++y) {
        // Texel centres sit at (i + 0.5) / size, edges clamp.
        const float fy =
            std::clamp(static_cast<float>(y) / targetHeight * sh - 0.5f, 0.0f, float(sh - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
        const float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < targetWidth; ++x) {
            // Example: 4 columns scaled to 2. x = 0 gives -0.5, clamped to 0; x = 1 gives 1.5, so
            // columns 1 and 2 are mixed half and half.
            const float fx =
                std::clamp(static_cast<float>(x) / targetWidth * sw - 0.5f, 0.0f, float(sw - 1));
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
            const float tx = fx - static_cast<float>(x0);
            const std::uint8_t *a = source.At(x0, y0), *b = source.At(x1, y0),
                               *c = source.At(x0, y1), *d = source.At(x1, y1);
            std::uint8_t* o = out.At(x, y);
            for (int k = 0; k < 4; ++k) {
                const float top = a[k] + (b[k] - a[k]) * tx, bottom = c[k] + (d[k] - c[k]) * tx;
                // A blend of four bytes stays within 0 to 255, so the rounded value fits the cast.
                o[k] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    return out;
}

std::shared_ptr<Texture> ScaleTexture(const Texture& source, int targetWidth, int targetHeight) {
    auto t = Texture::FromImage(ScaleBitmap(source.GetImage(), targetWidth, targetHeight));
    t->mipmaps = false;
    return t;
}

std::optional<Bitmap> LoadPicture(const std::string& path, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<Bitmap> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return fail("Bukan file gambar biasa");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail("File tidak bisa dibaca");
    if (size > kMaxPictureBytes) return fail("File terlalu besar (maks. 16 MB)");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("File tidak bisa dibaca");
    // Read no more than the size said, whatever the file does meanwhile.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (!Bitmap::Fits(bytes, kMaxPictureSide)) {
        if (!Bitmap::Fits(bytes, Bitmap::kMaxSide * 64)) return fail("Bukan gambar PNG atau JPEG");
        return fail("Gambar terlalu besar (sisi maks. 4096 px)");
    }
    auto picture = Bitmap::Decode(bytes);
    if (!picture) return fail("Gambar rusak atau terpotong");
    return picture;
}

std::shared_ptr<Texture> LoadFile(const std::string& path, bool logErrors) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        if (logErrors) Log::Error("File not found");
        return nullptr;
    }
    std::string why;
    auto picture = LoadPicture(path, &why);
    if (!picture) {
        if (logErrors) Log::Error("Failed to load texture from file: " + why);
        return nullptr;
    }
    auto texture = Texture::FromImage(std::move(*picture));
    texture->name = std::filesystem::path(path).filename().string();
    return texture;
}

Bitmap SquareCrop(const Bitmap& picture) {
    const int side = std::min(picture.width, picture.height);
    if (side <= 0 || picture.width == picture.height) return picture;
    // Integer division leaves an odd spare pixel on the far side: a 5 x 2 picture has x0 = 1 and
    // keeps columns 1 and 2.
    const int x0 = (picture.width - side) / 2, y0 = (picture.height - side) / 2;
    Bitmap out(side, side);
    for (int y = 0; y < side; ++y)
        std::copy_n(picture.At(x0, y0 + y), std::size_t(side) * 4, out.At(0, y));
    return out;
}

}  // namespace kemudi::TextureHelper
