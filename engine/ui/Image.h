#pragma once
// An image: a colour, optionally a sprite, drawn simple (stretched), sliced (nine-slice
// by the sprite's border) or filled (horizontal, vertical, or radial 360 for a
// progress circle, by `fillAmount` 0..1).
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace kemudi {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial 360: 0 bottom, 1 right, 2 top, 3 left.
    enum Origin { kOriginBottom = 0, kOriginRight = 1, kOriginTop = 2, kOriginLeft = 3 };

    SpriteHandle sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = kOriginBottom;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // Sizes the rect to the sprite's pixels.
    void SetNativeSize();

    void Paint(UiPainter& painter) override;
    void Describe(StateWriter& w) const override;

private:
    void PaintSliced(UiPainter& painter, const UiRect& r, const Color& c);
    void PaintFilled(UiPainter& painter, const UiRect& r, const Color& c);
};

// The radial fill as a triangle fan in a rect: vertices (first the centre) with UVs
// mapped from uv0..uv1 across the rect. Exposed for tests and other shapes.
void RadialFill360(const UiRect& rect, Vec2 uv0, Vec2 uv1, float amount, int origin, bool clockwise,
                   const Color& color, std::vector<UiVertex>& vertices,
                   std::vector<std::uint32_t>& indices);

}  // namespace kemudi
