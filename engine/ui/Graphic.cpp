/*
 * Carries a graphic's local geometry to the screen draw list and supplies the default graphic, a
 * plain rectangle. Both Quad forms end in Triangles, the one place where transform, alpha and mask
 * culling are applied. Paint and HitTest read the same rect, so by default what is drawn is also
 * what can be hit.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

// Adds the component when the object has none, so the reference is valid but a const call may
// change the object.
RectTransform& UiBehaviour::rectTransform() const {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) rt = &gameObject().AddComponent<RectTransform>();
    return *rt;
}

void UiPainter::Triangles(const UiVertex* v, std::size_t n, const std::uint32_t* idx, std::size_t m,
                          const UiImageHandle& image, const std::shared_ptr<Texture>& texture) {
    if (n == 0 || m == 0 || alpha_ <= 0.0f) return;
    static thread_local std::vector<UiVertex> out;  // reused: painting runs every frame
    out.assign(v, v + n);
    for (auto& o : out) {
        const Vec4 p = m_ * Vec4(o.position, 0.0f, 1.0f);
        if (camera_) {
            const Vec3 s = camera_->WorldToScreenPoint(Vec3(p));
            // One vertex at or before the near plane drops the whole call; triangles are not cut
            // at the plane.
            if (s.z <= camera_->nearClipPlane) return;
            o.position = Vec2(s);
        } else {
            o.position = Vec2(p);
        }
        o.color.a *= alpha_;
    }
    if (clip_) {
        // Wholly outside the mask (a long chat log's hidden lines): nothing to draw.
        Vec2 lo = out[0].position, hi = lo;
        for (const auto& o : out) {
            lo = glm::min(lo, o.position);
            hi = glm::max(hi, o.position);
        }
        // Compares bounding boxes only. Geometry that partly overlaps the mask goes on whole, with
        // clip_ passed along to the list.
        if (hi.x < clip_->x || hi.y < clip_->y || lo.x > clip_->x + clip_->width ||
            lo.y > clip_->y + clip_->height)
            return;
    }
    list_.AddTriangles(out.data(), out.size(), idx, m, image, clip_, texture);
}

void UiPainter::Quad(const UiRect& r, const Color& c, const UiImageHandle& image, Vec2 uv0,
                     Vec2 uv1) {
    const Vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    Quad(corners, uvs, c, image);
}

void UiPainter::Quad(const Vec2 corners[4], const Vec2 uvs[4], const Color& c,
                     const UiImageHandle& image, const std::shared_ptr<Texture>& texture) {
    const UiVertex v[4] = {{corners[0], uvs[0], c},
                           {corners[1], uvs[1], c},
                           {corners[2], uvs[2], c},
                           {corners[3], uvs[3], c}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    Triangles(v, 4, idx, 6, image, texture);
}

// Keeping tint apart lets a state change be undone without losing the colour that was set.
Color Graphic::DrawColor() const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
}

void Graphic::Awake() { rectTransform(); }

void Graphic::Paint(UiPainter& painter) { painter.Quad(rectTransform().Rect(), DrawColor()); }

// All four edges count as inside, so a point on the border shared by two touching rects hits both.
bool Graphic::HitTest(Vec2 p) const {
    const UiRect r = rectTransform().Rect();
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace kemudi
