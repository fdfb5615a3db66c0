/*
 * Draws the component's rect as a single tinted quad showing the part of the texture or image that
 * uvRect selects.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace kemudi {

void RawImage::Paint(UiPainter& p) {
    const UiRect r = rectTransform().Rect();
    const Vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const float u0 = uvRect.x, v0 = uvRect.y, u1 = uvRect.x + uvRect.width,
                v1 = uvRect.y + uvRect.height;
    // Same order as corners: each UV belongs to the corner at its index.
    const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    p.Quad(corners, uvs, DrawColor(), texture ? nullptr : image, texture);
}

}  // namespace kemudi
