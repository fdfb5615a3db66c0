/*
 * Draws the driving screen's pictures from small shape functions that turn a point into a colour.
 * Paint maps each pixel to that point and stores the colour as RGBA bytes, the first time the
 * picture is needed. The named sprite functions keep their handles in function statics, so each
 * picture is set up once, while PaintSprite makes a new sprite on every call. Edge softens
 * outlines given as signed distances; shapes tested with plain comparisons have hard borders.
 */
#include "content/generate/UiArt.h"

#include <cmath>

#include "engine/render/UiDraw.h"

namespace kemudi::content {

namespace {
// Paints a picture by a coverage function over -1..1 on both axes (y up), when it is
// first drawn.
SpriteHandle Paint(int size, const char* name, auto shade) {
    auto img = UiImage::Deferred(size, size, [size, shade](UiImage& img) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Samples at pixel centres, so the picture is symmetric about 0: at size 256, u
                // runs from -0.996 to 0.996.
                const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
                const Color c = shade(u, v);
                std::uint8_t* p = &img.pixels[(std::size_t(y) * size + x) * 4];
                // Clamping comes first because converting an out-of-range float to a byte is
                // undefined.
                p[0] = std::uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255);
                p[1] = std::uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255);
                p[2] = std::uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255);
                p[3] = std::uint8_t(std::clamp(c.a, 0.0f, 1.0f) * 255);
            }
    });
    return Sprite::FromImage(img, name);
}
// Takes a signed distance, negative inside the shape: full coverage at -width / 2, half on the
// outline, none from width / 2 outward.
float Edge(float d, float width = 0.02f) { return std::clamp(0.5f - d / width, 0.0f, 1.0f); }
}  // namespace

SpriteHandle SteeringWheelSprite() {
    static SpriteHandle s = Paint(256, "Setir", [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        // A ring from radius 0.76 to 0.96. The spokes run to 0.8, overlapping it so that no gap
        // shows where they meet.
        const float rim = Edge(std::fabs(r - 0.86f) - 0.1f);
        const float hub = Edge(r - 0.22f);
        // Three spokes: left, right and down.
        const float spokeH = (std::fabs(v) < 0.07f && r < 0.8f) ? 1.0f : 0.0f;
        const float spokeV = (std::fabs(u) < 0.07f && v < 0 && r < 0.8f) ? 1.0f : 0.0f;
        const float a = std::max({rim, hub, spokeH, spokeV});
        const float marker = (std::fabs(u) < 0.06f && v > 0.74f && v < 0.97f) ? 1.0f : 0.0f;
        if (marker > 0) return Color{0.95f, 0.6f, 0.1f, 1};
        return Color{0.15f, 0.15f, 0.17f, a};
    });
    return s;
}

SpriteHandle PedalSprite(bool brake) {
    static SpriteHandle gas = nullptr, stop = nullptr;
    // Each pedal has its own static slot, since the two pictures differ in width and name.
    SpriteHandle& s = brake ? stop : gas;
    if (!s)
        s = Paint(128, brake ? "Rem" : "Gas", [brake](float u, float v) {
            const float w = brake ? 0.8f : 0.55f;
            // Signed distance to the pedal's rectangle, negative inside; the ridges below use it
            // to stay 0.08 away from the border.
            const float inside = std::max(std::fabs(u) - w, std::fabs(v) - 0.9f);
            const float a = Edge(inside, 0.05f);
            const bool ridge = std::fmod(std::fabs(v) * 5.0f, 1.0f) < 0.25f && inside < -0.08f;
            const float g = ridge ? 0.35f : 0.22f;
            return Color{g, g, g + 0.02f, a * 0.95f};
        });
    return s;
}

SpriteHandle ArrowSprite(bool right) {
    static SpriteHandle l = nullptr, r = nullptr;
    SpriteHandle& s = right ? r : l;
    if (!s)
        s = Paint(128, right ? "Kanan" : "Kiri", [right](float u, float v) {
            // Mirroring u lets one right-pointing shape serve both directions.
            if (!right) u = -u;
            const float head =
                (u > 0.1f && u < 0.8f && std::fabs(v) < (0.8f - u) * 1.1f) ? 1.0f : 0.0f;
            const float shaft = (u > -0.7f && u <= 0.1f && std::fabs(v) < 0.22f) ? 1.0f : 0.0f;
            return Color{1, 1, 1, std::max(head, shaft) * 0.9f};
        });
    return s;
}

SpriteHandle GaugeSprite(float startAngle, float endAngle, int divisions) {
    static SpriteHandle s = nullptr;
    // The first call fixes the dial; the arguments of later calls are ignored, so every caller has
    // to want the same scale.
    if (s) return s;
    s = Paint(256, "Speedometer", [=](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        if (r > 0.98f) return Color{0, 0, 0, 0};
        if (r > 0.92f) return Color{0.75f, 0.76f, 0.8f, 1};  // bezel
        // Ticks along the needle's sweep (angles counter-clockwise from straight up): a
        // long one at each numeral, a short one halfway between.
        const float a = std::atan2(-u, v) * 57.29578f;
        // One step is half a division, negative for a clockwise sweep. From 120 to -120 degrees in
        // 12 divisions it is -10, so a point at 90 degrees gives k = 3, an odd number and
        // therefore a short tick. divisions must not be 0.
        const float step = (endAngle - startAngle) / float(divisions * 2);
        const float k = (a - startAngle) / step;
        const float nearest = std::round(k);
        if (nearest >= 0 && nearest <= divisions * 2) {
            const bool major = int(nearest) % 2 == 0;
            // Multiplying by the radius keeps a tick equally wide along its length instead of a
            // wedge.
            const float off = std::fabs(k - nearest) * std::fabs(step) * r;  // in degrees x radius
            if (r < 0.9f && r > (major ? 0.76f : 0.83f) && off < (major ? 1.6f : 1.0f))
                return Color{1, 1, 1, 1};
        }
        return Color{0.06f, 0.07f, 0.09f, 0.9f};
    });
    return s;
}

SpriteHandle NeedleSprite() {
    static SpriteHandle s = Paint(64, "Needle", [](float u, float v) {
        // Points up (+y) from the centre of the picture.
        const bool needle = v > -0.15f && std::fabs(u) < 0.06f * (1.0f - v * 0.5f);
        return needle ? Color{0.95f, 0.2f, 0.1f, 1} : Color{0, 0, 0, 0};
    });
    return s;
}

SpriteHandle PaintSprite(int size, const char* name,
                         const std::function<Color(float u, float v)>& shade) {
    // The function is copied and called later, so whatever it captured by reference must still
    // exist when the picture is first drawn.
    return Paint(size, name, shade);
}

}  // namespace kemudi::content
