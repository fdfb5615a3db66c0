/*
 * Loads up to four FreeType faces and turns characters into glyph boxes in their atlases. Glyph
 * looks in the face's cache; on a miss it sets the size, renders, packs the coverage into that
 * face's atlas and stores the result. Each Face has its own pen, current size and caches, while
 * the generation number belongs to the whole font. A full atlas leads to Reset, which empties
 * every face, so a reference returned by Glyph lasts only until a later call resets.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

#ifndef KEMUDI_FONT_DIR
#define KEMUDI_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace kemudi {

namespace {
constexpr int kAtlasSize = 1024;
// One empty pixel between glyphs keeps filtered sampling at a glyph's edge from picking up its
// neighbour.
constexpr int kPad = 1;

// Started once, on first use; a failure is remembered as null and not tried again, so its error is
// logged once.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("FreeType could not start; text will not show");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}
}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
    std::string path;
    UiImageHandle atlas;  // made with the face's first glyph: a face never drawn costs no 4 MB
    int penX = kPad, penY = kPad, shelfHeight = 0;  // shelf packer, bottom-up
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs;
    std::unordered_map<int, FontMetrics> metrics;
    int currentSize = 0;

    ~Face() {
        if (face) FT_Done_Face(face);
    }
    // A failed change leaves currentSize as it was, so the next call for that size tries again.
    bool SetSize(int px) {
        if (!face) return false;
        if (currentSize == px) return true;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) return false;
        currentSize = px;
        return true;
    }
    // White glyphs whose coverage is the alpha.
    UiImage& Atlas() {
        if (!atlas) {
            atlas = UiImage::Create(kAtlasSize, kAtlasSize);
            Blank();
        }
        return *atlas;
    }
    void Blank() {
        for (std::size_t i = 0; i < atlas->pixels.size(); i += 4) {
            // Colour is white even where alpha is zero, because Glyph later writes only the alpha
            // byte.
            atlas->pixels[i] = atlas->pixels[i + 1] = atlas->pixels[i + 2] = 255;
            atlas->pixels[i + 3] = 0;
        }
        atlas->MarkChanged();
    }
    // Metrics stay, since they do not depend on the atlas. The image object stays too, so handles
    // given out earlier still point at the atlas in use.
    void ClearAtlas() {
        glyphs.clear();
        if (atlas) Blank();
        penX = penY = kPad;
        shelfHeight = 0;
    }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = Load(
        "DejaVu Sans", KEMUDI_FONT_DIR "/DejaVuSans.ttf", KEMUDI_FONT_DIR "/DejaVuSans-Bold.ttf",
        KEMUDI_FONT_DIR "/DejaVuSans-Oblique.ttf", KEMUDI_FONT_DIR "/DejaVuSans-BoldOblique.ttf");
    return font;
}

std::shared_ptr<Font> Font::Load(std::string name, std::string regular, std::string bold,
                                 std::string italic, std::string boldItalic) {
    std::shared_ptr<Font> f(new Font());
    f->name_ = std::move(name);
    const std::string paths[4] = {std::move(regular), std::move(bold), std::move(italic),
                                  std::move(boldItalic)};
    for (int i = 0; i < 4; ++i) {
        if (paths[i].empty()) continue;
        std::error_code ec;
        if (!std::filesystem::exists(paths[i], ec)) {
            // The other styles may be missing without a message, because FaceFor has a fallback
            // for them.
            if (i == 0) Log::Error("font file not found: " + paths[i]);
            continue;
        }
        FT_Library lib = Library();
        if (!lib) continue;
        auto face = std::make_unique<Face>();
        if (FT_New_Face(lib, paths[i].c_str(), 0, &face->face) != 0) {
            // Null here keeps ~Face from releasing a face that was never opened.
            face->face = nullptr;
            Log::Error("font could not be read: " + paths[i]);
            continue;
        }
        face->path = paths[i];
        f->faces_[i] = std::move(face);
    }
    return f;
}

bool Font::Loaded() const { return faces_[0] != nullptr; }

Font::Face* Font::FaceFor(FontStyle style) {
    const int i = static_cast<int>(style);
    if (faces_[i]) return faces_[i].get();
    // Bold italic tries the bold face before the regular one.
    if (style == FontStyle::BoldItalic && faces_[1]) return faces_[1].get();
    return faces_[0].get();
}

UiImageHandle Font::Atlas(FontStyle style) {
    Face* f = FaceFor(style);
    if (!f) return nullptr;
    f->Atlas();
    return f->atlas;
}

void Font::Reset() {
    for (auto& f : faces_)
        if (f) f->ClearAtlas();
    ++generation_;
}

FontMetrics Font::Metrics(int px, FontStyle style) {
    px = std::clamp(px, 1, kMaxRasterSize * 4);
    Face* f = FaceFor(style);
    if (!f) return {px * 0.76f, px * 0.24f, px * 1.16f};
    if (auto it = f->metrics.find(px); it != f->metrics.end()) return it->second;
    FontMetrics m;
    // Metrics scale linearly; read them at a rasterizable size.
    const int rs = std::min(px, kMaxRasterSize);
    // At px 320, rs is 160 and k is 2, so values read at size 160 are doubled.
    const float k = float(px) / float(rs);
    if (f->SetSize(rs)) {
        const auto& sm = f->face->size->metrics;
        // FreeType gives these in 64ths of a pixel, so 704 means 11 pixels. Its descender is
        // negative below the baseline, hence the sign change.
        m.ascender = float(sm.ascender) / 64.0f * k;
        m.descender = -float(sm.descender) / 64.0f * k;
        m.lineHeight = float(sm.height) / 64.0f * k;
    } else {
        m = {px * 0.76f, px * 0.24f, px * 1.16f};
    }
    f->metrics[px] = m;
    return m;
}

const GlyphInfo& Font::Glyph(char32_t cp, int px, FontStyle style) {
    static GlyphInfo empty;
    px = std::clamp(px, 1, kMaxRasterSize);
    Face* f = FaceFor(style);
    if (!f) {
        empty = GlyphInfo{px * 0.55f};
        return empty;
    }
    // Size in the high 32 bits and code point in the low 32, so one letter at two sizes gets two
    // entries.
    const std::uint64_t key = (std::uint64_t(px) << 32) | std::uint64_t(cp);
    if (auto it = f->glyphs.find(key); it != f->glyphs.end()) return it->second;

    GlyphInfo g;
    if (f->SetSize(px) && FT_Load_Char(f->face, FT_ULong(cp), FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = f->face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = float(slot->advance.x) / 64.0f;
        g.left = float(slot->bitmap_left);
        g.top = float(slot->bitmap_top);
        g.width = float(bm.width);
        g.height = float(bm.rows);
        const int w = int(bm.width), h = int(bm.rows);
        if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // At penX 1000 a glyph 30 wide needs 1031 with its padding, more than 1024, so a new
            // shelf opens above the tallest glyph of the old one.
            if (f->penX + w + kPad > kAtlasSize) {
                f->penX = kPad;
                f->penY += f->shelfHeight + kPad;
                f->shelfHeight = 0;
            }
            if (f->penY + h + kPad > kAtlasSize) {
                // Full: start over; texts notice the new generation and lay out again.
                Reset();
                // The pen is back at the start and the cache is empty, so this call renders the
                // glyph again onto a blank atlas.
                return Glyph(cp, px, style);
            }
            UiImage& img = f->Atlas();
            // FreeType rows run top-down; the atlas's row 0 is the bottom.
            for (int r = 0; r < h; ++r) {
                const std::uint8_t* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
                // With h 10, source row 0 lands at penY + 9 and row 9 at penY.
                const int y = f->penY + (h - 1 - r);
                std::uint8_t* dst = &img.pixels[(std::size_t(y) * img.width + f->penX) * 4];
                for (int x = 0; x < w; ++x) dst[x * 4 + 3] = src[x];
            }
            img.MarkChanged();
            g.uv0 = {float(f->penX) / img.width, float(f->penY) / img.height};
            g.uv1 = {float(f->penX + w) / img.width, float(f->penY + h) / img.height};
            g.visible = true;
            f->penX += w + kPad;
            f->shelfHeight = std::max(f->shelfHeight, h);
        }
    } else {
        // A character that cannot be rendered is cached as an invisible gap, 11 pixels wide at
        // size 20, so it is not tried again.
        g.advance = px * 0.55f;
    }
    return f->glyphs.emplace(key, g).first->second;
}

}  // namespace kemudi
