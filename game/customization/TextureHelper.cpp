#include "game/customization/TextureHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace kemudi::TextureHelper {

Bitmap ScaleBitmap(const Bitmap& source, int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) return {};
    Bitmap out(targetWidth, targetHeight);
    if (source.Empty()) return out;
    const int sw = source.width, sh = source.height;
    for (int y = 0; y < targetHeight; ++y) {
        // Texel centres sit at (i + 0.5) / size, edges clamp.
        const float fy = std::clamp(static_cast<float>(y) / targetHeight * sh - 0.5f, 0.0f, float(sh - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
        const float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < targetWidth; ++x) {
            const float fx = std::clamp(static_cast<float>(x) / targetWidth * sw - 0.5f, 0.0f, float(sw - 1));
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
            const float tx = fx - static_cast<float>(x0);
            const std::uint8_t *a = source.At(x0, y0), *b = source.At(x1, y0), *c = source.At(x0, y1),
                               *d = source.At(x1, y1);
            std::uint8_t* o = out.At(x, y);
            for (int k = 0; k < 4; ++k) {
                const float top = a[k] + (b[k] - a[k]) * tx, bottom = c[k] + (d[k] - c[k]) * tx;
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

}  // namespace kemudi::TextureHelper
