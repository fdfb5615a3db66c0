/*
 * Lays out rich text as textured quads and paints them. LayoutText parses the text into runs,
 * expands them into items with advances, breaks these into lines, and places the lines from the
 * top down, with y growing upwards. Text wraps this in three cache slots, for the drawn layout,
 * the preferred width and the preferred height, so that measuring does not displace what is drawn.
 * Cached lays a slot out again only when the key from MakeKey differs from the stored one.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"

namespace kemudi {

namespace {
// Tags only add to the base style: a bold tag in an italic text gives bold italic, and no tag
// takes the base style away.
FontStyle Combine(FontStyle base, bool bold, bool italic) {
    const bool b = bold || base == FontStyle::Bold || base == FontStyle::BoldItalic;
    const bool i = italic || base == FontStyle::Italic || base == FontStyle::BoldItalic;
    return b && i ? FontStyle::BoldItalic
           : b    ? FontStyle::Bold
           : i    ? FontStyle::Italic
                  : FontStyle::Normal;
}

// One glyph, line break or inline sprite. It points into the parsed runs, which must outlive the
// items.
struct Item {
    char32_t cp = 0;
    const RichRun* run = nullptr;
    FontStyle style = FontStyle::Normal;
    float size = 14;    // local units
    float advance = 0;  // local units
    const Sprite* sprite = nullptr;
    bool spriteMissing = false;
};

struct Line {
    std::size_t begin = 0, end = 0;  // items [begin, end)
    float width = 0, ascent = 0, descent = 0, height = 0;
};

// Whole pixels for a size in local units: size 14 at scale 1.5 gives 21. The minimum of 1 keeps
// later divisions by it valid.
int RasterSize(float size, float scale) {
    return std::clamp(int(std::lround(size * scale)), 1, Font::kMaxRasterSize * 4);
}
}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& st, const UiRect& rect) {
    TextLayout out;
    Font& font = st.font ? *st.font : *Font::Default();
    const SpriteAsset& sprites = st.spriteAsset ? *st.spriteAsset : *SpriteAsset::Default();
    const float scale =
        st.pixelScale > 1e-4f && std::isfinite(st.pixelScale) ? st.pixelScale : 1.0f;
    const float baseSize = std::clamp(float(st.fontSize), kMinRichSize, kMaxRichSize);
    const auto runs = ParseRichText(text, baseSize, st.richText);

    // Metrics in local units for a size and style.
    auto metrics = [&](float size, FontStyle style) {
        const int px = RasterSize(size, scale);
        FontMetrics m = font.Metrics(px, style);
        // Dividing by the rounded pixel size brings the metrics back to the exact local size. Size
        // 14 at scale 1.3 is measured at 18 pixels and scaled by 14/18.
        const float k = size / float(px);
        return FontMetrics{m.ascender * k, m.descender * k, m.lineHeight * k};
    };

    std::vector<Item> items;
    for (const auto& run : runs) {
        const FontStyle style = Combine(st.fontStyle, run.bold, run.italic);
        if (run.isSprite) {
            Item it;
            it.run = &run;
            it.size = run.size;
            it.sprite =
                run.spriteIndex >= 0 ? sprites.At(run.spriteIndex) : sprites.Named(run.spriteName);
            // The run's size sets the sprite's height, and its width follows the aspect ratio:
            // 32x16 at size 20 advances 40. An unknown sprite counts as square, so it leaves a gap
            // but draws nothing.
            const Vec2 sz = it.sprite ? it.sprite->Size() : Vec2(1.0f);
            it.advance = sz.y > 0 ? run.size * sz.x / sz.y : run.size;
            items.push_back(it);
            continue;
        }
        for (char32_t cp : Utf8::Decode(run.text)) {
            // Dropping the carriage return makes "\r\n" a single break. A tab becomes one space,
            // and a newline stays as an item with no advance for the line breaker to find.
            if (cp == '\r') continue;
            Item it;
            it.cp = cp == '\t' ? U' ' : cp;
            it.run = &run;
            it.style = style;
            it.size = run.size;
            if (it.cp != '\n') {
                const int px = RasterSize(run.size, scale);
                const GlyphInfo& g = font.Glyph(it.cp, px, style);
                // Glyph measurements are taken as being at no more than kMaxRasterSize pixels, so
                // larger text is scaled up from there. The placement code below must use the same
                // factor, or glyphs and advances drift apart.
                const int rpx = std::min(px, Font::kMaxRasterSize);
                it.advance = g.advance * (run.size / float(rpx));
            }
            items.push_back(it);
        }
    }

    // Greedy line breaking at blanks; a word longer than the line breaks anywhere.
    const float maxWidth = st.wrap ? std::max(rect.width, 0.0f) : 1e30f;
    std::vector<Line> lines;
    // Closes a line over items [b, e). Trailing blanks are left out of its width so that centred
    // and right-aligned lines are not shifted, but they stay in the range, so the pen still
    // crosses them.
    auto finish = [&](std::size_t b, std::size_t e) {
        Line l;
        l.begin = b;
        l.end = e;
        std::size_t last = e;
        while (last > b && items[last - 1].cp == U' ' && !items[last - 1].sprite) --last;
        for (std::size_t i = b; i < last; ++i) l.width += items[i].advance;
        for (std::size_t i = b; i < e; ++i) {
            const Item& it = items[i];
            if (it.sprite || (it.run && it.run->isSprite)) {
                // The same 0.8 and 0.2 split about the baseline is used when the sprite's quad is
                // placed.
                l.ascent = std::max(l.ascent, it.size * 0.8f);
                l.descent = std::max(l.descent, it.size * 0.2f);
                l.height = std::max(l.height, it.size * 1.1f);
            } else {
                const FontMetrics m = metrics(it.size, it.style);
                l.ascent = std::max(l.ascent, m.ascender);
                l.descent = std::max(l.descent, m.descender);
                l.height = std::max(l.height, m.lineHeight);
            }
        }
        // A line without items, such as one between two newlines, takes its height from the base
        // font.
        if (l.height <= 0) {
            const FontMetrics m = metrics(baseSize, st.fontStyle);
            l.ascent = m.ascender;
            l.descent = m.descender;
            l.height = m.lineHeight;
        }
        l.height *= st.lineSpacing;
        lines.push_back(l);
    };
    std::size_t lineStart = 0;
    float x = 0;
    std::ptrdiff_t lastBlank = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.cp == U'\n' && !it.run->isSprite) {
            finish(lineStart, i);
            lineStart = i + 1;
            x = 0;
            lastBlank = -1;
            continue;
        }
        const bool blank = it.cp == U' ' && !it.run->isSprite;
        // Blanks never start a new line, and the first item of a line is always accepted, so even
        // a zero width makes progress. The small tolerance keeps rounding from wrapping a text
        // whose rect exactly fits it.
        if (!blank && i > lineStart && x + it.advance > maxWidth + 1e-3f) {
            // Take "aa bbb" with advances of 10 and a width of 45. The second b would reach 50, so
            // the line ends at the blank, index 2. The next starts at index 3, the blank is
            // dropped, and x is recounted as 10 for the b already passed.
            if (lastBlank >= std::ptrdiff_t(lineStart)) {
                finish(lineStart, std::size_t(lastBlank));
                lineStart = std::size_t(lastBlank) + 1;
            } else {
                finish(lineStart, i);
                lineStart = i;
            }
            lastBlank = -1;
            x = 0;
            for (std::size_t k = lineStart; k < i; ++k) x += items[k].advance;
        }
        x += it.advance;
        if (blank) lastBlank = std::ptrdiff_t(i);
    }
    // Runs even for empty text or after a final newline, so there is at least one line and the
    // caret has a place.
    finish(lineStart, items.size());

    float total = 0;
    for (const auto& l : lines) total += l.height;
    // Relies on TextAnchor listing its values in rows of three: MiddleRight is 5, giving column 2
    // and row 1.
    const int col = static_cast<int>(st.alignment) % 3;
    const int row = static_cast<int>(st.alignment) / 3;
    const float top = rect.y + rect.height;
    // The top of the first line. Centred in a rect at y 0 with height 100, 40 of text starts at 70
    // and ends at 30.
    float y = row == 0 ? top : row == 1 ? rect.y + (rect.height + total) * 0.5f : rect.y + total;

    float caretX = rect.x, caretBase = y;
    FontMetrics baseM = metrics(baseSize, st.fontStyle);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        // Lines that do not fit are cut off, but the first one always shows.
        if (st.truncate && li > 0 && y - l.height < rect.y - 0.5f) break;
        const float baseline = y - l.ascent;
        float pen = col == 0   ? rect.x
                    : col == 1 ? rect.x + (rect.width - l.width) * 0.5f
                               : rect.x + rect.width - l.width;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            if (it.run->isSprite) {
                if (it.sprite && it.sprite->image) {
                    TextLayout::Quad q;
                    q.rect = {pen, baseline - it.size * 0.2f, it.advance, it.size};
                    q.uv0 = it.sprite->Uv0();
                    q.uv1 = it.sprite->Uv1();
                    q.image = it.sprite->image;
                    q.sprite = true;
                    out.quads.push_back(q);
                }
            } else if (it.cp != U' ') {
                const int px = RasterSize(it.size, scale);
                const int rpx = std::min(px, Font::kMaxRasterSize);
                const float k = it.size / float(rpx);
                const GlyphInfo& g = font.Glyph(it.cp, px, it.style);
                if (g.visible) {
                    TextLayout::Quad q;
                    q.rect = {pen + g.left * k, baseline + (g.top - g.height) * k, g.width * k,
                              g.height * k};
                    q.uv0 = g.uv0;
                    q.uv1 = g.uv1;
                    q.color = it.run->color;
                    q.image = font.Atlas(it.style);
                    out.quads.push_back(q);
                }
            }
            pen += it.advance;
        }
        // The pen has crossed any trailing blanks, so the caret follows typed spaces that the
        // line's width leaves out. With truncation it stays on the last line shown.
        caretX = pen;
        caretBase = baseline;
        baseM = {l.ascent, l.descent, l.height};
        out.width = std::max(out.width, l.width);
        out.height += l.height;
        ++out.lineCount;
        y -= l.height;
    }
    out.caret = {caretX, caretBase - baseM.descender, std::max(1.0f, baseSize * 0.08f),
                 baseM.ascender + baseM.descender};
    return out;
}

// Collects the values a cached layout is compared by. A new field that affects layout must be
// added here and copied in Cached, and in AddLayoutInputs if it affects the preferred sizes.
Text::Key Text::MakeKey(bool wrap, bool truncate, float width) {
    Key k;
    k.text = text;
    const auto& f = font ? font : Font::Default();
    k.font = f.get();
    // Comparing the generation as well as the pointer rebuilds the layout when the same font
    // object reports a new one.
    k.generation = f->Generation();
    k.sprites = (spriteAsset ? spriteAsset : SpriteAsset::Default()).get();
    k.fontSize = fontSize;
    k.style = fontStyle;
    k.alignment = alignment;
    k.wrap = wrap;
    k.truncate = truncate;
    k.rich = richText;
    k.lineSpacing = lineSpacing;
    const UiRect r = rectTransform().Rect();
    k.width = width;
    k.height = r.height;
    const Vec3 s = transform().LossyScale();
    // The absolute value lets mirrored text keep its resolution, and a scale near zero falls back
    // to 1.
    k.pixelScale = std::abs(s.x) > 1e-4f ? std::abs(s.x) : 1.0f;
    // Under a world-space canvas the scale is metres per unit, not pixels: glyphs are
    // drawn at the font size in units, which reads well at the distances labels are seen.
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (const auto* c = t->gameObject().GetComponent<Canvas>(); c && c->IsWorldSpace()) {
            k.pixelScale = 1.0f;
            break;
        }
    return k;
}

// The returned reference stays with the slot, and its contents are replaced when that slot is next
// laid out with a different key.
const TextLayout& Text::Cached(int slot, const Key& key) {
    if (valid_[slot] && keys_[slot] == key) return layouts_[slot];
    TextSettings st;
    st.font = font;
    st.fontSize = fontSize;
    st.fontStyle = fontStyle;
    st.alignment = alignment;
    st.wrap = key.wrap;
    st.truncate = key.truncate;
    st.richText = richText;
    st.lineSpacing = lineSpacing;
    st.pixelScale = key.pixelScale;
    st.spriteAsset = spriteAsset;
    UiRect r = rectTransform().Rect();
    // The key's width replaces the rect's, which is how PreferredWidth measures without the real
    // width.
    r.width = key.width;
    layouts_[slot] = LayoutText(text, st, r);
    keys_[slot] = key;
    valid_[slot] = true;
    return layouts_[slot];
}

const TextLayout& Text::Layout() {
    return Cached(
        0, MakeKey(horizontalOverflow == HorizontalWrapMode::Wrap,
                   verticalOverflow == VerticalWrapMode::Truncate, rectTransform().Rect().width));
}

// What the preferred sizes read besides the rect and the scale.
void Text::AddLayoutInputs(LayoutInputs& in) const {
    in.Text(text);
    const auto& f = font ? font : Font::Default();
    in.Pointer(f.get());
    in.Wide(f->Generation());
    in.Pointer(spriteAsset.get());
    in.Word(static_cast<std::uint32_t>(fontSize));
    in.Word(static_cast<std::uint32_t>(fontStyle) << 16 | static_cast<std::uint32_t>(alignment));
    // Each setting has its own bit, so two different combinations cannot give the same word.
    in.Word(static_cast<std::uint32_t>(horizontalOverflow) |
            static_cast<std::uint32_t>(verticalOverflow) << 1 | richText << 2);
    in.Float(lineSpacing);
    in.Float(transform().LossyScale().x);  // the glyphs' pixel scale
}

float Text::PreferredWidth() { return Cached(1, MakeKey(false, false, 0.0f)).width; }

// Truncation is off so that every line counts. Otherwise a rect that is too short would limit the
// height asked for.
float Text::PreferredHeight() {
    return Cached(2, MakeKey(horizontalOverflow == HorizontalWrapMode::Wrap, false,
                             rectTransform().Rect().width))
        .height;
}

void Text::Paint(UiPainter& painter) {
    const TextLayout& l = Layout();
    const Color base = DrawColor();
    for (const auto& q : l.quads) {
        // Sprites keep their own colours and take only the alpha of the base colour. For glyphs a
        // tag's colour replaces the text's, and the tint multiplies either.
        Color c = q.sprite ? Color{1, 1, 1, base.a} : q.color ? *q.color : color;
        if (!q.sprite) c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        painter.Quad(q.rect, c, q.image, q.uv0, q.uv1);
    }
    if (showCaret) {
        // Blinks twice a second on real time, so a paused game still shows it.
        const float t = Runtime::Current().clock.unscaledElapsed;
        // Shown in the first half of each second: at 3.2 it is drawn, at 3.7 it is not.
        if (std::fmod(t, 1.0f) < 0.5f) painter.Quad(l.caret, base);
    }
}

void Text::Describe(StateWriter& w) const { w.Field("text", text); }

}  // namespace kemudi
