#pragma once
// Scales a picture by bilinear sampling: destination pixel (x, y) takes the source at
// the normalized point (x / W, y / H), (0, 0) being the bottom-left corner.
#include <memory>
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
// The centred square of a picture (the picture itself when it is square).
Bitmap SquareCrop(const Bitmap& picture);
}  // namespace TextureHelper

}  // namespace kemudi
