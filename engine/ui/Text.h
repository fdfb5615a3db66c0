#pragma once
// A text label: FreeType glyphs from a font family (DejaVu Sans by default), aligned
// in the rect, wrapped at its width, with rich-text tags (colour, size, bold, italic,
// inline sprites from a sprite set) unless `richText` is off.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace kemudi {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A laid-out text in local units.
struct TextLayout {
    struct Quad {
        UiRect rect;
        Vec2 uv0{0.0f}, uv1{1.0f};
        std::optional<Color> color;  // a colour tag's; none: the text's colour
        UiImageHandle image;
        bool sprite = false;
    };
    std::vector<Quad> quads;
    float width = 0, height = 0;  // of the lines shown
    int lineCount = 0;
    UiRect caret;  // where typing continues
};

class Text : public Graphic {
public:
    std::string text;
    std::shared_ptr<Font> font;  // null: the default font
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool richText = true;
    std::shared_ptr<SpriteAsset> spriteAsset;  // null: SpriteAsset::Default()
    bool showCaret = false;                    // input fields draw a caret after the text

    Text() { color = {0.196f, 0.196f, 0.196f, 1.0f}; }

    // The layout as drawn now.
    const TextLayout& Layout();
    // Size the text wants: its widest line unwrapped, and its height wrapped at the
    // rect's current width.
    float PreferredWidth();
    float PreferredHeight();

    void Paint(UiPainter& painter) override;
    void Describe(StateWriter& w) const override;
    void AddLayoutInputs(LayoutInputs& in) const override;

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        std::uint64_t generation = 0;
        const SpriteAsset* sprites = nullptr;
        int fontSize = 0;
        FontStyle style = FontStyle::Normal;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = true, truncate = true, rich = true;
        float lineSpacing = 1, width = 0, height = 0, pixelScale = 1;
        bool operator==(const Key&) const = default;
    };
    Key MakeKey(bool wrap, bool truncate, float width);
    const TextLayout& Cached(int slot, const Key& key);

    Key keys_[3];
    TextLayout layouts_[3];
    bool valid_[3] = {false, false, false};
};

// Lays text out without a component (tests, measuring).
struct TextSettings {
    std::shared_ptr<Font> font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true, truncate = true, richText = true;
    float lineSpacing = 1.0f;
    float pixelScale = 1.0f;  // screen pixels per local unit, for crisp glyphs
    std::shared_ptr<SpriteAsset> spriteAsset;
};
TextLayout LayoutText(std::string_view text, const TextSettings& settings, const UiRect& rect);

}  // namespace kemudi
