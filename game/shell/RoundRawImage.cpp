/*
 * Draws the texture as a triangle fan: one centre vertex, then a ring of segments vertices.
 */
#include "game/shell/RoundRawImage.h"

#include <cmath>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace kemudi {

void RoundRawImage::Paint(UiPainter& p) {
    if (!texture || segments < 3) return;
    const UiRect r = rectTransform().Rect();
    const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    const float radius = std::min(r.width, r.height) * 0.5f;
    const Color color = DrawColor();
    std::vector<UiVertex> v;
    std::vector<std::uint32_t> idx;
    v.reserve(size_t(segments) + 1);
    v.push_back({c, {0.5f, 0.5f}, color});
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / float(segments);
        const Vec2 d{std::cos(a), std::sin(a)};
        // Texture coordinates shrink with the shorter side, so the image isn't squeezed: a 200 by
        // 100 rect has radius 50 and samples 0.25 to 0.75.
        v.push_back({c + d * radius,
                     Vec2(0.5f) + d * 0.5f * (radius * 2 / std::max(r.width, r.height)), color});
        // The modulo closes the ring: with 64 segments the last triangle returns to vertex 1.
        idx.insert(idx.end(), {0u, std::uint32_t(1 + i), std::uint32_t(1 + (i + 1) % segments)});
    }
    p.Triangles(v.data(), v.size(), idx.data(), idx.size(), nullptr, texture);
}

}  // namespace kemudi
