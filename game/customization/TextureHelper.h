#pragma once
// Scales a picture by bilinear sampling: destination pixel (x, y) takes the source at
// the normalized point (x / W, y / H), (0, 0) being the bottom-left corner.
#include <memory>

#include "engine/render/Bitmap.h"

namespace kemudi {

class Texture;

namespace TextureHelper {
Bitmap ScaleBitmap(const Bitmap& source, int targetWidth, int targetHeight);
// A new texture without mipmaps; the source's CPU copy is read.
std::shared_ptr<Texture> ScaleTexture(const Texture& source, int targetWidth, int targetHeight);
}  // namespace TextureHelper

}  // namespace kemudi
