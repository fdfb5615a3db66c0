#include "content/generate/Textures.h"

#include <cmath>
#include <map>

#include "engine/math/Scatter.h"
#include "engine/render/Texture.h"

namespace kemudi::content {

namespace {
// Repeatable hash noise in 0..1.
float Hash(int x, int y, int seed) {
    // The casts to unsigned make overflow and negative coordinates wrap in a defined way; signed
    // multiplication could overflow.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 static_cast<unsigned>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// Smooth value noise that wraps at `period` cells, so textures tile.
float Noise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto h = [&](int i, int j) {
        // The double modulo keeps negative cells in range: with period 8, cell -1 becomes 7 and
        // cell 8 becomes 0, so opposite edges use the same values.
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    // Smoothstep weights flatten the slope at the cell borders, which hides the grid that plain
    // linear blending would show.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * sx;
    const float b = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}
// Adds four octaves of Noise, with u and v in pixels. The cell count starts at 8 across the
// picture and doubles while the weight halves, so at size 256 the cells are 32, 16, 8 and 4 pixels
// wide. The weights sum to 0.9375, the upper limit of the result. Each octave uses its own seed,
// from seed to seed + 3.
float Fbm(float u, float v, int size, int seed) {
    float sum = 0, amp = 0.5f;
    int period = 8;
    for (int o = 0; o < 4; ++o) {
        sum += amp * Noise(u * period / size, v * period / size, period, seed + o);
        amp *= 0.5f;
        period *= 2;
    }
    return sum;
}
Color Mix(const Color& a, const Color& b, float t) { return ColorUtil::Lerp(a, b, t); }

// The picture is painted when the texture is first drawn or read.
std::shared_ptr<Texture> Make(const std::string& name, int size, auto pixel) {
    // The pixel function is copied into the deferred painter and runs after the caller has
    // returned, so it must not capture the caller's locals by reference.
    auto t = Texture::Deferred(size, size, [size, pixel] {
        Bitmap img(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) img.SetPixel(x, y, pixel(x, y));
        return img;
    });
    t->name = name;
    return t;
}
// Returns the slot itself, null on first use, for the caller to fill. References into a std::map
// stay valid when other keys are added.
std::shared_ptr<Texture>& Cached(const std::string& key) {
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    return cache[key];
}
}  // namespace

std::shared_ptr<Texture> AsphaltTexture() {
    auto& t = Cached("Asphalt");
    if (!t)
        t = Make("Asphalt", 256, [](int x, int y) {
            const float n = Fbm(float(x), float(y), 256, 11);
            const float grit = Hash(x, y, 5) * 0.08f;
            // Brightness stays between 0.22 and about 0.41: at most 0.11 from the broad noise and
            // 0.08 from the per-pixel grit.
            const float g = 0.22f + n * 0.12f + grit;
            return Color{g, g, g * 1.03f, 1};
        });
    return t;
}

std::shared_ptr<Texture> SidewalkTexture() {
    auto& t = Cached("Sidewalk");
    if (!t)
        t = Make("Sidewalk", 128, [](int x, int y) {
            // Joints are two pixels wide and repeat every 64, so the 128-pixel picture holds two
            // by two slabs and still tiles.
            const bool joint = (x % 64) < 2 || (y % 64) < 2;
            const float n = Fbm(float(x), float(y), 128, 21) * 0.1f;
            const float g = joint ? 0.45f : 0.66f + n;
            return Color{g, g * 0.98f, g * 0.94f, 1};
        });
    return t;
}

std::shared_ptr<Texture> GrassTexture() {
    auto& t = Cached("Grass");
    if (!t)
        t = Make("Grass", 256, [](int x, int y) {
            const float n = Fbm(float(x), float(y), 256, 31);
            const float blade = Hash(x, y, 7) * 0.1f;
            return Mix(Color{0.18f, 0.36f, 0.12f, 1}, Color{0.34f, 0.52f, 0.2f, 1}, n + blade);
        });
    return t;
}

std::shared_ptr<Texture> MudTexture() {
    auto& t = Cached("Mud");
    if (!t)
        t = Make("Mud", 256, [](int x, int y) {
            const float n = Fbm(float(x), float(y), 256, 41);
            // Only the peaks of the noise become puddles, darkened to 60 percent: red is 0.41 at n
            // = 0.6 but about 0.26 at n = 0.7.
            const float puddle = n > 0.62f ? 0.6f : 1.0f;
            return Color{(0.32f + n * 0.15f) * puddle, (0.22f + n * 0.1f) * puddle,
                         (0.12f + n * 0.05f) * puddle, 1};
        });
    return t;
}

std::shared_ptr<Texture> FacadeTexture(int style) {
    // Wraps any style into 0..3, negative ones too: 5 becomes 1 and -1 becomes 3. This must come
    // before the key and the wall colour are chosen.
    style = ((style % 4) + 4) % 4;
    auto& t = Cached("Facade" + std::to_string(style));
    static const Color walls[] = {{0.78f, 0.72f, 0.62f, 1},
                                  {0.62f, 0.66f, 0.72f, 1},
                                  {0.82f, 0.55f, 0.45f, 1},
                                  {0.9f, 0.88f, 0.8f, 1}};
    const Color wall = walls[style];
    if (!t)
        t = Make("Facade" + std::to_string(style), 128, [=](int x, int y) {
            // One texture repeat is a 4 m x 4 m wall patch with one window.
            const int wx = x % 128, wy = y % 128;
            // The pane covers columns 29 to 99 and rows 37 to 103; the frame test below adds a
            // border six pixels wide on each side.
            const bool window = wx > 28 && wx < 100 && wy > 36 && wy < 104;
            const bool frame = !window && wx > 22 && wx < 106 && wy > 30 && wy < 110;
            const float n = Hash(x, y, style) * 0.05f;
            if (window) {
                // The hash is taken per 128-pixel tile, not per pixel, so the whole pane gets one
                // brightness.
                const float lit = Hash(x / 128, y / 128, 99) > 0.7f ? 0.35f : 0.0f;
                return Color{0.2f + lit, 0.28f + lit, 0.36f + lit * 0.5f, 1};
            }
            if (frame) return Color{0.3f, 0.3f, 0.32f, 1};
            return Color{wall.r - n, wall.g - n, wall.b - n, 1};
        });
    return t;
}

std::shared_ptr<Texture> FacadeNightTexture(int style) {
    style = ((style % 4) + 4) % 4;
    auto& t = Cached("FacadeNight" + std::to_string(style));
    // Warm rooms, cool offices, and some rooms dark: the facade's own layout at night.
    static const Color lights[] = {{1.0f, 0.8f, 0.5f, 1},
                                   {0.78f, 0.86f, 1.0f, 1},
                                   {1.0f, 0.72f, 0.42f, 1},
                                   {0.95f, 0.9f, 0.72f, 1}};
    const Color light = lights[style];
    if (!t)
        t = Make("FacadeNight" + std::to_string(style), 128, [=](int x, int y) {
            const bool window = x > 28 && x < 100 && y > 36 && y < 104;
            const bool frame = !window && x > 22 && x < 106 && y > 30 && y < 110;
            if (window) {
                const float k = 0.6f + 0.4f * float(y - 36) / 68.0f;  // brighter at the ceiling
                return Color{light.r * k, light.g * k, light.b * k, 1};
            }
            if (frame) return Color{0.04f, 0.04f, 0.05f, 1};
            const float n = Hash(x, y, style) * 0.02f;
            return Color{0.07f - n, 0.075f - n, 0.1f - n, 1};
        });
    return t;
}

std::shared_ptr<Texture> RoadMarkingTexture() {
    auto& t = Cached("RoadMarking");
    if (!t)
        t = Make("RoadMarking", 64, [](int, int y) {
            const bool paint = (y % 64) < 32;
            // The gap keeps the paint's colour and only drops alpha to 0, so texture filtering at
            // a dash's edge does not blend in a dark fringe.
            return paint ? Color{0.95f, 0.95f, 0.9f, 1} : Color{0.95f, 0.95f, 0.9f, 0};
        });
    return t;
}

std::shared_ptr<Texture> CrosswalkTexture() {
    auto& t = Cached("Crosswalk");
    if (!t)
        t = Make("Crosswalk", 64, [](int x, int) {
            return (x % 32) < 16 ? Color{0.95f, 0.95f, 0.92f, 1} : Color{0.95f, 0.95f, 0.92f, 0};
        });
    return t;
}

// Paints a livery with v rising from row 0. The result is opaque whatever alpha the colours have,
// and size must be at least 32, or the check pattern divides by zero.
Bitmap LiveryImage(const Color& base, const Color& stripe, int pattern, int size) {
    Bitmap img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / size, v = float(y) / size;
            Color c = base;
            switch (pattern % 4) {
                case 0:  // one broad belt line
                    if (v > 0.42f && v < 0.5f) c = stripe;
                    break;
                case 1:  // a rising swoosh
                    // The band's centre climbs from v = 0.25 at the left edge to 0.75 at the
                    // right, reaching 0.06 to either side.
                    if (std::fabs(v - (0.25f + u * 0.5f)) < 0.06f) c = stripe;
                    break;
                case 2:  // two thin stripes and a lower skirt
                    if ((v > 0.55f && v < 0.58f) || (v > 0.61f && v < 0.64f) || v < 0.2f)
                        c = stripe;
                    break;
                default:  // checks along the belt
                    // At size 256 a check is 16 pixels wide and 8 high. Pixel (20, 110) lies in
                    // column 1, row 13; the sum 14 is even, so it takes the stripe colour.
                    if (v > 0.4f && v < 0.52f && ((x / (size / 16)) + (y / (size / 32))) % 2 == 0)
                        c = stripe;
                    break;
            }
            const float n = Hash(x, y, pattern) * 0.03f;
            img.SetPixel(x, y, {c.r - n, c.g - n, c.b - n, 1});
        }
    }
    return img;
}

std::shared_ptr<Texture> LiveryTexture(const std::string& name, const Color& base,
                                       const Color& stripe, int pattern) {
    // Only the name is in the key: a second call with the same name but other colours or pattern
    // returns the first livery.
    auto& t = Cached("Livery:" + name);
    if (!t) {
        // The default size of LiveryImage has to match the 256 by 256 announced here.
        t = Texture::Deferred(256, 256, [=] { return LiveryImage(base, stripe, pattern); });
        t->name = name;
    }
    return t;
}

std::shared_ptr<Texture> WindscreenDropsTexture() {
    static const auto tex = [] {
        constexpr int n = 128;
        auto t = std::make_shared<Texture>(n, n, Color{0.7f, 0.75f, 0.8f, 0});
        for (int i = 0; i < 90; ++i) {
            const float cx = float(ScatterBits(i * 5 + 11) % n),
                        cy = float(ScatterBits(i * 5 + 12) % n);
            const float r = 1.0f + float(ScatterBits(i * 5 + 13) % 30) / 10.0f;
            for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
                for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
                    const float d = std::hypot(float(x) - cx, float(y) - cy) / r;
                    if (d > 1.0f) continue;
                    // Dark rim, light centre: a drop bending the light behind it.
                    const float a = d > 0.7f ? 0.55f : 0.25f;
                    const float l = d > 0.7f ? 0.3f : 0.85f;
                    t->SetPixel((x + n) % n, (y + n) % n, {l, l, l * 1.05f, a});
                }
        }
        t->name = "Windscreen Drops";
        return t;
    }();
    return tex;
}

}  // namespace kemudi::content
