/*
 * Draws a sprite, or a plain coloured rect without one, in simple, sliced or filled form. Paint
 * first fits the rect to the sprite's aspect if asked, then passes that rect and the draw colour
 * to the code for the type. Filled images crop the quad and its texture range together, or build a
 * triangle fan through RadialFill360, so the picture is uncovered rather than squeezed.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StateWriter.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

namespace {
// The point where a ray from the centre of the square [-1,1]^2 at `angle` meets its edge.
Vec2 OnSquare(float angle) {
    // Dividing by the larger component puts that one at 1 or -1: 45 degrees gives (1, 1), and 30
    // degrees gives about (1, 0.58). The divisor cannot be zero, as sine and cosine never vanish
    // together.
    const float c = std::cos(angle), s = std::sin(angle);
    const float m = std::max(std::abs(c), std::abs(s));
    return {c / m, s / m};
}
}  // namespace

// Builds a fan round the centre: start point, corners passed, end point. With amount 0.25, origin
// 2 and clockwise, it starts at the top (0, 1), passes (1, 1) and ends at (1, 0), which covers the
// top right quarter in two triangles. Old contents of verts and idx are dropped, and both stay
// empty for a zero, negative or NaN amount.
void RadialFill360(const UiRect& r, Vec2 uv0, Vec2 uv1, float amount, int origin, bool clockwise,
                   const Color& color, std::vector<UiVertex>& verts,
                   std::vector<std::uint32_t>& idx) {
    verts.clear();
    idx.clear();
    if (!(amount > 0.0f)) return;
    // Work in the unit square, so a quarter fill covers a quarter of any rect.
    std::vector<Vec2> pts;
    // The first corner is repeated at the end so that the fan closes with a fourth triangle.
    if (amount >= 1.0f) {
        pts = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    } else {
        constexpr float kQuarter = Mathf::PI * 0.5f;
        // Origins 0 to 3 start at the bottom, right, top and left; other values are clamped to
        // these.
        static const float kStart[4] = {-kQuarter, 0.0f, kQuarter, Mathf::PI};
        const float a0 = kStart[std::clamp(origin, 0, 3)];
        const float dir = clockwise ? -1.0f : 1.0f;
        const float sweep = amount * 2.0f * Mathf::PI;
        pts.push_back(OnSquare(a0));
        // Corners passed on the way, in sweep order.
        std::vector<std::pair<float, Vec2>> corners;
        for (int k = 0; k < 4; ++k) {
            const float c = Mathf::PI * 0.25f + k * kQuarter;
            float off = std::fmod(dir > 0 ? c - a0 : a0 - c, 2.0f * Mathf::PI);
            // fmod keeps the sign, so a corner behind the start is moved on by a full turn to its
            // true distance along the sweep.
            if (off <= 0) off += 2.0f * Mathf::PI;
            if (off < sweep) corners.push_back({off, OnSquare(c)});
        }
        // The loop visits corners in a fixed order, while the fan needs them in the order the
        // sweep meets them.
        std::sort(corners.begin(), corners.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& c : corners) pts.push_back(c.second);
        pts.push_back(OnSquare(a0 + dir * sweep));
    }
    auto vertex = [&](Vec2 p) {
        // Maps -1..1 to 0..1 and uses the same fraction for position and texture, which keeps the
        // picture in place as the fill grows.
        const Vec2 t = (p + Vec2(1.0f)) * 0.5f;
        return UiVertex{{r.x + t.x * r.width, r.y + t.y * r.height}, uv0 + (uv1 - uv0) * t, color};
    };
    verts.push_back(vertex({0, 0}));
    for (const Vec2& p : pts) verts.push_back(vertex(p));
    for (std::uint32_t i = 1; i + 1 < verts.size(); ++i) {
        idx.push_back(0);
        // Counter-clockwise winding either way.
        if (clockwise && amount < 1.0f) {
            // Clockwise points are swapped to turn the triangle round. A full square is listed
            // counter-clockwise already, hence the test on amount.
            idx.push_back(i + 1);
            idx.push_back(i);
        } else {
            idx.push_back(i);
            idx.push_back(i + 1);
        }
    }
}

void Image::SetNativeSize() {
    if (!sprite) return;
    const Vec2 s = sprite->Size();
    auto& rt = rectTransform();
    // Both anchors are brought to the same point before the sprite's size is set as the size
    // delta.
    rt.SetAnchors(rt.AnchorMin(), rt.AnchorMin());
    rt.SetSizeDelta(s);
}

void Image::Paint(UiPainter& p) {
    UiRect r = rectTransform().Rect();
    const Color c = DrawColor();
    if (preserveAspect && sprite && type != Type::Sliced) {
        const Vec2 s = sprite->Size();
        if (s.x > 0 && s.y > 0 && r.width > 0 && r.height > 0) {
            // The smaller ratio makes the sprite fit both ways: a 50 x 50 sprite in a 200 x 100
            // rect gets k 2, so it is drawn 100 x 100 with 50 free on each side.
            const float k = std::min(r.width / s.x, r.height / s.y);
            const float w = s.x * k, h = s.y * k;
            r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
        }
    }
    switch (type) {
        case Type::Simple:
            p.Quad(r, c, sprite ? sprite->image : nullptr, sprite ? sprite->Uv0() : Vec2(0.0f),
                   sprite ? sprite->Uv1() : Vec2(1.0f));
            break;
        case Type::Sliced: PaintSliced(p, r, c); break;
        case Type::Filled: PaintFilled(p, r, c); break;
    }
}

// Draws up to nine cells: corners keep their border size, edges stretch one way and the middle
// both ways. Without an image or a border there is nothing to slice, so one quad is drawn.
void Image::PaintSliced(UiPainter& p, const UiRect& r, const Color& c) {
    if (!sprite || !sprite->image || sprite->border == Vec4(0.0f)) {
        p.Quad(r, c, sprite ? sprite->image : nullptr, sprite ? sprite->Uv0() : Vec2(0.0f),
               sprite ? sprite->Uv1() : Vec2(1.0f));
        return;
    }
    const Vec2 s = sprite->Size();
    const Vec2 uv0 = sprite->Uv0(), uv1 = sprite->Uv1();
    float l = sprite->border.x, b = sprite->border.y, rt = sprite->border.z, t = sprite->border.w;
    // A rect smaller than its borders shrinks them alike.
    const float kx = l + rt > r.width && l + rt > 0 ? r.width / (l + rt) : 1.0f;
    const float ky = b + t > r.height && b + t > 0 ? r.height / (b + t) : 1.0f;
    // Borders of 10 and 20 in a width of 15 give kx 0.5 and edges at 0, 5, 5 and 15, so the middle
    // column is empty.
    const float xs[4] = {r.x, r.x + l * kx, r.x + r.width - rt * kx, r.x + r.width};
    const float ys[4] = {r.y, r.y + b * ky, r.y + r.height - t * ky, r.y + r.height};
    // Texture cuts use the unshrunk borders, so a shrunken border shows its whole art, scaled
    // down.
    const float us[4] = {uv0.x, uv0.x + (uv1.x - uv0.x) * (l / s.x),
                         uv1.x - (uv1.x - uv0.x) * (rt / s.x), uv1.x};
    const float vs[4] = {uv0.y, uv0.y + (uv1.y - uv0.y) * (b / s.y),
                         uv1.y - (uv1.y - uv0.y) * (t / s.y), uv1.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            p.Quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, c, sprite->image,
                   {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
        }
}

void Image::PaintFilled(UiPainter& p, const UiRect& r, const Color& c) {
    // The finite test comes first so that NaN or infinity draws nothing.
    const float amount = Mathf::IsFinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 0.0f;
    if (amount <= 0.0f) return;
    const UiImageHandle img = sprite ? sprite->image : nullptr;
    Vec2 uv0 = sprite ? sprite->Uv0() : Vec2(0.0f), uv1 = sprite ? sprite->Uv1() : Vec2(1.0f);
    if (fillMethod == FillMethod::Radial360) {
        std::vector<UiVertex> v;
        std::vector<std::uint32_t> idx;
        RadialFill360(r, uv0, uv1, amount, fillOrigin, fillClockwise, c, v, idx);
        p.Triangles(v.data(), v.size(), idx.data(), idx.size(), img);
        return;
    }
    UiRect q = r;
    if (fillMethod == FillMethod::Horizontal) {
        const float w = r.width * amount, du = (uv1.x - uv0.x) * amount;
        // With width 200 and amount 0.25, origin 1 draws x from 150 to 200 using the last quarter
        // of the texture; any other origin draws 0 to 50 using the first.
        if (fillOrigin == 1) {
            q.x = r.x + r.width - w;
            uv0.x = uv1.x - du;
        } else {
            uv1.x = uv0.x + du;
        }
        q.width = w;
    } else {
        const float h = r.height * amount, dv = (uv1.y - uv0.y) * amount;
        // Origin 1 fills down from the top edge; other values fill up from the bottom.
        if (fillOrigin == 1) {
            q.y = r.y + r.height - h;
            uv0.y = uv1.y - dv;
        } else {
            uv1.y = uv0.y + dv;
        }
        q.height = h;
    }
    p.Quad(q, c, img, uv0, uv1);
}

void Image::Describe(StateWriter& w) const {
    // Writes the raw value, without the clamping done when painting; the colour below likewise
    // leaves out the tint.
    if (type == Type::Filled) w.Field("fillAmount", fillAmount);
    std::string html = "#";
    html += ColorUtil::ToHtmlRGBA(color);
    w.Field("color", html);
}

}  // namespace kemudi
