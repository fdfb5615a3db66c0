#pragma once
// Scales a picture by bilinear sampling: destination pixel (x, y) takes the source at
// the normalized point (x / W, y / H), (0, 0) being the bottom-left corner.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Bitmap.h"

namespace kemudi {

class Texture;

namespace TextureHelper {
Bitmap ScaleBitmap(const Bitmap& source, int targetWidth, int targetHeight);
// A new texture without mipmaps; the source's CPU copy is read.
std::shared_ptr<Texture> ScaleTexture(const Texture& source, int targetWidth, int targetHeight);
// A PNG or JPEG file as a new texture named after the file; nothing when the file is
// missing ("File not found") or not a picture ("Failed to load texture from file."),
// errors logged when asked.
std::shared_ptr<Texture> LoadFile(const std::string& path, bool logErrors = true);

// A picture file from the player's folders, bounded before anything is decoded, as the
// online decoder bounds what other players send: only a regular file, at most
// kMaxPictureBytes, and at most kMaxPictureSide pixels a side by its header. On failure
// `why` says what was wrong, for the player.
inline constexpr std::uintmax_t kMaxPictureBytes = 16u * 1024 * 1024;
inline constexpr int kMaxPictureSide = 4096;
std::optional<Bitmap> LoadPicture(const std::string& path, std::string* why = nullptr);
// The centred square of a picture (the picture itself when it is square).
Bitmap SquareCrop(const Bitmap& picture);
}  // namespace TextureHelper

}  // namespace kemudi
