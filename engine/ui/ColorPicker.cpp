/*
 * Holds one colour both as RGBA and as hue, saturation and value, and lets the user edit it in a
 * square and a hue bar. Presses and drags go through Pick to SetHSV, colours given by code go
 * through Set, and both notify only when the RGBA result differs. The second form is stored
 * because a grey or black RGBA cannot give back the hue it was picked with. Paint and Pick share
 * SquareRect and HueRect, so what is drawn is what is hit.
 */
#include "engine/ui/ColorPicker.h"

#include "engine/core/StateWriter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace kemudi {

// With the default shares, a width of 200 gives a square of 164, a gap of 8 and a hue bar of 28.
// Shares adding up to more than 1 leave a square of zero width, not a negative one.
UiRect ColorPicker::SquareRect() const {
    const UiRect r = rectTransform().Rect();
    return {r.x, r.y, r.width * std::max(0.0f, 1.0f - hueBarWidth - gap), r.height};
}

UiRect ColorPicker::HueRect() const {
    const UiRect r = rectTransform().Rect();
    const float w = r.width * Mathf::Clamp01(hueBarWidth);
    return {r.x + r.width - w, r.y, w, r.height};
}

void ColorPicker::SetColor(const Color& c) { Set(c, true); }
void ColorPicker::SetColorWithoutNotify(const Color& c) { Set(c, false); }

void ColorPicker::Set(const Color& in, bool notify) {
    const Color c{Mathf::Clamp01(in.r), Mathf::Clamp01(in.g), Mathf::Clamp01(in.b),
                  Mathf::Clamp01(in.a)};
    float h = h_, s = s_, v = v_;
    ColorUtil::ToHSV(c, h, s, v);
    // Greys and black carry no hue (or saturation): keep the ones shown.
    if (v <= 0.0f) {
        h = h_;
        s = s_;
    } else if (s <= 0.0f) {
        h = h_;
    }
    h_ = h;
    s_ = s;
    v_ = v;
    const bool changed = !(c == current_);
    // Stored before the event, so a listener that reads the picker back sees the new colour.
    current_ = c;
    if (notify && changed) onValueChanged.Invoke(current_);
}

// Alpha is carried over, as the three inputs say nothing about it. Moving the hue of a grey
// updates h_ but yields the same RGBA, so listeners hear nothing.
void ColorPicker::SetHSV(float h, float s, float v) {
    h_ = Mathf::Clamp01(h);
    s_ = Mathf::Clamp01(s);
    v_ = Mathf::Clamp01(v);
    Color c = ColorUtil::FromHSV(h_, s_, v_);
    c.a = current_.a;
    const bool changed = !(c == current_);
    current_ = c;
    if (changed) onValueChanged.Invoke(current_);
}

unsigned ColorPicker::HandledEvents() const {
    // The potential-drag event is taken so that its handler can switch off the drag threshold; the
    // first movement then already drags.
    return kUiPointerDown | kUiInitializePotentialDrag | kUiDrag;
}

void ColorPicker::OnPointerDown(PointerEventData& d) {
    const Vec2 p = rectTransform().ScreenToLocal(d.position);
    const UiRect hue = HueRect();
    // Chosen once per press, so a drag that strays out of its area keeps editing the same values,
    // clamped at the edge. A press in the gap counts as the square at full saturation.
    part_ = p.x >= hue.x ? Part::Hue : Part::Square;
    Pick(d.position);
}

void ColorPicker::OnDrag(PointerEventData& d) { Pick(d.position); }

void ColorPicker::Pick(Vec2 screen) {
    const Vec2 p = rectTransform().ScreenToLocal(screen);
    if (part_ == Part::Hue) {
        const UiRect r = HueRect();
        // A rect without height is skipped, which avoids dividing by zero.
        if (r.height > 0) SetHSV(Mathf::Clamp01((p.y - r.y) / r.height), s_, v_);
    } else if (part_ == Part::Square) {
        const UiRect r = SquareRect();
        if (r.width > 0 && r.height > 0)
            SetHSV(h_, Mathf::Clamp01((p.x - r.x) / r.width),
                   Mathf::Clamp01((p.y - r.y) / r.height));
    }
}

void ColorPicker::Paint(UiPainter& painter) {
    // Only the alpha of DrawColor is used; it fades all parts alike without tinting the colours
    // shown.
    const float a = DrawColor().a;
    auto with = [a](Color c, float alpha = 1.0f) { return Color{c.r, c.g, c.b, alpha * a}; };
    static const std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    const UiRect sq = SquareRect();
    const Color hue = ColorUtil::FromHSV(h_, 1, 1);
    const Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    // White to the pure hue across, then black rising from the bottom: v * lerp(white, hue, s).
    const UiVertex across[4] = {{{sq.x, sq.y}, {0, 0}, with(white)},
                                {{sq.x + sq.width, sq.y}, {1, 0}, with(hue)},
                                {{sq.x + sq.width, sq.y + sq.height}, {1, 1}, with(hue)},
                                {{sq.x, sq.y + sq.height}, {0, 1}, with(white)}};
    painter.Triangles(across, 4, quad, 6, nullptr);
    const UiVertex down[4] = {{{sq.x, sq.y}, {0, 0}, with(black)},
                              {{sq.x + sq.width, sq.y}, {1, 0}, with(black)},
                              {{sq.x + sq.width, sq.y + sq.height}, {1, 1}, with(black, 0)},
                              {{sq.x, sq.y + sq.height}, {0, 1}, with(black, 0)}};
    painter.Triangles(down, 4, quad, 6, nullptr);

    const UiRect hr = HueRect();
    // Between neighbouring sixths of the hue circle RGB changes linearly, so six gradient quads
    // show the hues exactly. Segment 1, for example, runs from yellow at 1/6 to green at 2/6.
    for (int i = 0; i < 6; ++i) {
        const float y0 = hr.y + hr.height * i / 6.0f, y1 = hr.y + hr.height * (i + 1) / 6.0f;
        const Color c0 = ColorUtil::FromHSV(i / 6.0f, 1, 1),
                    c1 = ColorUtil::FromHSV((i + 1) / 6.0f, 1, 1);
        const UiVertex seg[4] = {{{hr.x, y0}, {0, 0}, with(c0)},
                                 {{hr.x + hr.width, y0}, {1, 0}, with(c0)},
                                 {{hr.x + hr.width, y1}, {1, 1}, with(c1)},
                                 {{hr.x, y1}, {0, 1}, with(c1)}};
        painter.Triangles(seg, 4, quad, 6, nullptr);
    }

    // Markers: a ring at the picked saturation and value, a bar at the hue.
    static const SpriteHandle ring = Sprites::Ring(32, 0.3f);
    // The ring is 8% of the square's shorter side but at least 8 units: a side of 200 gives 16, a
    // side of 60 gives 8.
    const float m = std::max(8.0f, std::min(sq.width, sq.height) * 0.08f);
    const Vec2 at{sq.x + s_ * sq.width, sq.y + v_ * sq.height};
    // The larger dark ring goes underneath, so the white one stays visible on pale colours.
    painter.Quad({at.x - m * 0.6f, at.y - m * 0.6f, m * 1.2f, m * 1.2f}, with(black, 0.6f),
                 ring->image);
    painter.Quad({at.x - m * 0.5f, at.y - m * 0.5f, m, m}, with(white), ring->image);
    const float hy = hr.y + h_ * hr.height;
    painter.Quad({hr.x - 2, hy - 2.5f, hr.width + 4, 5}, with(black, 0.6f));
    painter.Quad({hr.x - 1, hy - 1.5f, hr.width + 2, 3}, with(white));
}

void ColorPicker::Describe(StateWriter& w) const {
    std::string html = "#";
    html += ColorUtil::ToHtmlRGBA(current_);
    w.Field("color", html);
}

}  // namespace kemudi
