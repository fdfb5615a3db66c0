#include "engine/render/Texture.h"

#include <algorithm>

namespace kemudi {

Texture::Texture() : Texture(2, 2) {}

Texture::Texture(int width, int height, Color fill)
    : image_(std::clamp(width, 1, Image::kMaxSide), std::clamp(height, 1, Image::kMaxSide), fill),
      width_(image_.width), height_(image_.height) {}

Texture::Texture(Image image) { SetImage(std::move(image)); }

std::shared_ptr<Texture> Texture::FromImage(Image image) {
    return std::make_shared<Texture>(std::move(image));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
    auto img = Image::LoadFile(path);
    if (!img) return nullptr;
    auto t = FromImage(std::move(*img));
    t->name = path;
    return t;
}

void Texture::SetImage(Image image) {
    if (image.Empty() || image.pixels.size() < std::size_t(image.width) * image.height * 4)
        image = Image(2, 2, {1, 1, 1, 1});
    image_ = std::move(image);
    width_ = image_.width;
    height_ = image_.height;
    version_ = NextAssetStamp();
}

bool Texture::LoadImage(std::span<const std::uint8_t> bytes) {
    auto img = Image::Decode(bytes);
    if (!img) return false;
    SetImage(std::move(*img));
    return true;
}

RenderTexture::RenderTexture(int width, int height, int depthBits) : depthBits_(depthBits) {
    image_ = Image();
    width_ = std::clamp(width, 1, Image::kMaxSide);
    height_ = std::clamp(height, 1, Image::kMaxSide);
    mipmaps = false;
    wrapMode = WrapMode::Clamp;
}

void RenderTexture::Resize(int width, int height) {
    width_ = std::clamp(width, 1, Image::kMaxSide);
    height_ = std::clamp(height, 1, Image::kMaxSide);
    version_ = NextAssetStamp();
}

}  // namespace kemudi
