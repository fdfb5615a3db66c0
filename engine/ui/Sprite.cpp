/*
 * Maps sprites to pixel rectangles and UVs, looks them up in ordered sets, and generates simple
 * shapes as images. Each shape is given as a signed distance function, which Make samples per
 * pixel and Coverage turns into alpha. Generated sprites leave their rect empty, so PixelRect
 * resolves it to the whole image.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>

namespace kemudi {

UiRect Sprite::PixelRect() const {
    if (rect.width > 0 && rect.height > 0) return rect;
    if (!image) return {0, 0, 0, 0};
    return {0, 0, float(image->width), float(image->height)};
}

Vec2 Sprite::Uv0() const {
    if (!image || image->width <= 0 || image->height <= 0) return {0, 0};
    const UiRect r = PixelRect();
    return {r.x / image->width, r.y / image->height};
}

Vec2 Sprite::Uv1() const {
    // Without a usable image the two corners fall back to 0 and 1, which also avoids dividing by
    // zero.
    if (!image || image->width <= 0 || image->height <= 0) return {1, 1};
    const UiRect r = PixelRect();
    return {(r.x + r.width) / image->width, (r.y + r.height) / image->height};
}

std::shared_ptr<Sprite> Sprite::FromImage(UiImageHandle image, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->image = std::move(image);
    return s;
}

const Sprite* SpriteAsset::At(int index) const {
    // Out-of-range indices give null, which lets Named pass on the -1 of a failed IndexOf. An
    // empty slot in the set also gives null.
    if (index < 0 || index >= static_cast<int>(sprites.size())) return nullptr;
    return sprites[std::size_t(index)].get();
}

const Sprite* SpriteAsset::Named(std::string_view name) const { return At(IndexOf(name)); }

int SpriteAsset::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < sprites.size(); ++i)
        if (sprites[i] && sprites[i]->name == name) return static_cast<int>(i);
    return -1;
}

// Returned by reference, so assigning to it replaces the set for later callers.
std::shared_ptr<SpriteAsset>& SpriteAsset::Default() {
    static std::shared_ptr<SpriteAsset> set = std::make_shared<SpriteAsset>();
    return set;
}

namespace Sprites {
namespace {
// Coverage of a pixel by a shape given as a signed distance (negative inside).
std::uint8_t Coverage(float distance) {
    // The edge is one pixel wide: distance -0.5 gives 255, 0 gives 128 and 0.5 gives 0.
    return static_cast<std::uint8_t>(std::clamp(0.5f - distance, 0.0f, 1.0f) * 255.0f + 0.5f);
}

template <class F> SpriteHandle Make(int w, int h, const char* name, F&& distanceAt) {
    auto img = UiImage::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img->pixels[(std::size_t(y) * w + x) * 4];
            // The colour is white throughout and the shape lives in alpha alone, so a tint colours
            // it evenly. Distances are taken at pixel centres, hence the 0.5.
            p[0] = p[1] = p[2] = 255;
            p[3] = Coverage(distanceAt(x + 0.5f, y + 0.5f));
        }
    return Sprite::FromImage(img, name);
}
}  // namespace

SpriteHandle White() {
    static SpriteHandle s = Make(4, 4, "White", [](float, float) { return -1.0f; });
    return s;
}

SpriteHandle Circle(int d) {
    d = std::clamp(d, 2, 1024);
    const float r = d * 0.5f;
    return Make(d, d, "Circle", [r](float x, float y) { return std::hypot(x - r, y - r) - r; });
}

SpriteHandle Ring(int d, float thickness) {
    d = std::clamp(d, 2, 1024);
    const float r = d * 0.5f;
    const float inner = r * (1.0f - std::clamp(thickness, 0.01f, 1.0f));
    return Make(d, d, "Ring", [r, inner](float x, float y) {
        const float len = std::hypot(x - r, y - r);
        // The larger distance keeps only what is inside the outer circle and outside the inner
        // one.
        return std::max(len - r, inner - len);
    });
}

SpriteHandle RoundedRect(int size, int radius) {
    size = std::clamp(size, 4, 1024);
    radius = std::clamp(radius, 0, size / 2);
    const float half = size * 0.5f, rr = float(radius);
    auto s = Make(size, size, "RoundedRect", [half, rr](float x, float y) {
        // Measured from the inner box whose corners are the arc centres. For size 48 and radius
        // 12, the pixel at (0.5, 24.5) has qx 11.5 and qy -11.5, so its distance is -0.5: fully
        // covered.
        const float qx = std::abs(x - half) - (half - rr), qy = std::abs(y - half) - (half - rr);
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - rr;
    });
    s->border = Vec4(float(radius));
    return s;
}
}  // namespace Sprites

}  // namespace kemudi
