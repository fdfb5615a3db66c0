#pragma once
// A font family (regular, bold, italic, bold italic faces) rasterized by FreeType into
// glyph atlases, one CPU image per face. Glyphs are made on first use at the pixel
// size asked for; when an atlas fills up it is cleared and Generation() changes, so
// texts lay themselves out again.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/UiDraw.h"

namespace kemudi {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

struct GlyphInfo {
    float advance = 0;        // pixels at the size asked for
    float left = 0, top = 0;  // bitmap offset from the pen: right, and up from the baseline
    float width = 0, height = 0;
    Vec2 uv0{0.0f}, uv1{0.0f};  // in the face's atlas (uv0 bottom-left)
    bool visible = false;
};

struct FontMetrics {
    float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender positive down
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // DejaVu Sans from the system's font folder.
    static std::shared_ptr<Font> Default();
    // Missing files leave that style falling back to the regular face.
    static std::shared_ptr<Font> Load(std::string name, std::string regular, std::string bold = {},
                                      std::string italic = {}, std::string boldItalic = {});

    const std::string& Name() const { return name_; }
    const GlyphInfo& Glyph(char32_t cp, int pixelSize, FontStyle style);
    FontMetrics Metrics(int pixelSize, FontStyle style);
    UiImageHandle Atlas(FontStyle style);
    std::uint64_t Generation() const { return generation_; }
    bool Loaded() const;

    // Largest size glyphs are rasterized at; bigger text is drawn scaled.
    static constexpr int kMaxRasterSize = 160;

private:
    struct Face;
    Font() = default;
    Face* FaceFor(FontStyle style);
    void Reset();

    std::string name_;
    std::unique_ptr<Face> faces_[4];
    std::uint64_t generation_ = 1;
};

}  // namespace kemudi
