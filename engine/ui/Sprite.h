#pragma once
// A sprite: a rectangle of a CPU RGBA image, with an optional border for nine-slice
// drawing. Sprite sets name the inline sprites of rich text ("<sprite=3>").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/UiDraw.h"

namespace kemudi {

struct Sprite {
    std::string name;
    UiImageHandle image;
    UiRect rect;        // pixels in the image; empty means the whole image
    Vec4 border{0.0f};  // left, bottom, right, top in pixels (nine-slice)

    UiRect PixelRect() const;
    Vec2 Size() const {
        const UiRect r = PixelRect();
        return {r.width, r.height};
    }
    // UVs of the sprite's corners in its image.
    Vec2 Uv0() const;
    Vec2 Uv1() const;

    static std::shared_ptr<Sprite> FromImage(UiImageHandle image, std::string name = {});
};
using SpriteHandle = std::shared_ptr<Sprite>;

// An ordered set of sprites, addressed by index or by name.
struct SpriteAsset {
    std::vector<SpriteHandle> sprites;
    const Sprite* At(int index) const;
    const Sprite* Named(std::string_view name) const;
    int IndexOf(std::string_view name) const;

    // The set used by texts that name none.
    static std::shared_ptr<SpriteAsset>& Default();
};

// Small generated sprites for code-built screens.
namespace Sprites {
SpriteHandle White();                    // 4x4 white
SpriteHandle Circle(int diameter = 64);  // filled, antialiased
SpriteHandle Ring(int diameter = 64,
                  float thickness = 0.18f);                // thickness as a share of the radius
SpriteHandle RoundedRect(int size = 48, int radius = 12);  // nine-slice border = radius
}  // namespace Sprites

}  // namespace kemudi
