/*
 * Keeps a texture's pixels in memory with its size and a version stamp, renewed by SetImage() and
 * by resizing a render texture. A deferred texture knows its size at once but has no pixels until
 * MakeNow() runs its maker. Sizes asked for are clamped to 1..Bitmap::kMaxSide, and a picture with
 * too few pixels is replaced by a white one.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"

namespace kemudi {

Texture::Texture() : Texture(2, 2) {}

Texture::Texture(int width, int height, Color fill)
    : image_(std::clamp(width, 1, Bitmap::kMaxSide), std::clamp(height, 1, Bitmap::kMaxSide), fill),
      width_(image_.width),
      height_(image_.height) {}

Texture::Texture(Bitmap image) { SetImage(std::move(image)); }

std::shared_ptr<Texture> Texture::FromImage(Bitmap image) {
    return std::make_shared<Texture>(std::move(image));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
    auto img = Bitmap::LoadFile(path);
    if (!img) return nullptr;
    auto t = FromImage(std::move(*img));
    t->name = path;
    return t;
}

std::shared_ptr<Texture> Texture::Deferred(int width, int height, std::function<Bitmap()> make) {
    auto t = std::make_shared<Texture>();
    t->image_ = Bitmap();
    t->width_ = std::clamp(width, 1, Bitmap::kMaxSide);
    t->height_ = std::clamp(height, 1, Bitmap::kMaxSide);
    t->make_ = std::move(make);
    return t;
}

void Texture::MakeNow() const {
    // make_ must be set here. It is emptied before the call, so the maker runs once and what it
    // captured is then freed.
    Bitmap image = std::exchange(make_, nullptr)();
    // The size was promised when the texture was deferred, so the picture has to match it; 64 x 64
    // needs at least 16384 bytes, four a pixel.
    if (image.width != width_ || image.height != height_ ||
        image.pixels.size() < std::size_t(width_) * height_ * 4) {
        Log::Error("texture '" + name + "': its picture was made at " +
                   std::to_string(image.width) + " x " + std::to_string(image.height) +
                   ", not the " + std::to_string(width_) + " x " + std::to_string(height_) +
                   " it was given; left blank");
        image = Bitmap(width_, height_, {1, 1, 1, 1});
    }
    image_ = std::move(image);
}

void Texture::SetImage(Bitmap image) {
    if (image.Empty() || image.pixels.size() < std::size_t(image.width) * image.height * 4)
        image = Bitmap(2, 2, {1, 1, 1, 1});
    // A maker still waiting would otherwise replace this picture later.
    make_ = nullptr;
    image_ = std::move(image);
    width_ = image_.width;
    height_ = image_.height;
    version_ = NextAssetStamp();
}

bool Texture::LoadImage(std::span<const std::uint8_t> bytes) {
    auto img = Bitmap::Decode(bytes);
    if (!img) return false;
    SetImage(std::move(*img));
    return true;
}

RenderTexture::RenderTexture(int width, int height, int depthBits) : depthBits_(depthBits) {
    // Drops the 2 x 2 picture the base constructor made; only the size is kept here.
    image_ = Bitmap();
    width_ = std::clamp(width, 1, Bitmap::kMaxSide);
    height_ = std::clamp(height, 1, Bitmap::kMaxSide);
    mipmaps = false;
    wrapMode = WrapMode::Clamp;
}

void RenderTexture::Resize(int width, int height) {
    width_ = std::clamp(width, 1, Bitmap::kMaxSide);
    height_ = std::clamp(height, 1, Bitmap::kMaxSide);
    version_ = NextAssetStamp();
}

}  // namespace kemudi
