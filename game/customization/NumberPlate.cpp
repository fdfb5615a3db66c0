/*
 * Paints a label's text into a small texture and puts it on the plate's renderer. LateUpdate
 * compares the label with the last text it handled, so the texture is rebuilt only after a change,
 * and it strips the markup before PlateTexture draws. PlateTexture decodes the text, sizes the
 * picture by the character count and sets the pixels glyph by glyph.
 */
#include "game/customization/NumberPlate.h"

#include <algorithm>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace kemudi {

namespace {

// 3 x 5 glyphs, rows top to bottom.
const std::map<char32_t, const char*>& Glyphs() {
    static const std::map<char32_t, const char*> g = {
        {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},
        {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
        {'6', "111100111101111"}, {'7', "111001001001001"}, {'8', "111101111101111"},
        {'9', "111101111001111"}, {'A', "010101111101101"}, {'B', "110101110101110"},
        {'C', "011100100100011"}, {'D', "110101101101110"}, {'E', "111100110100111"},
        {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
        {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"},
        {'L', "100100100100111"}, {'M', "101111111101101"}, {'N', "110101101101101"},
        {'O', "010101101101010"}, {'P', "110101110100100"}, {'Q', "010101101110011"},
        {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
        {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"},
        {'X', "101101010101101"}, {'Y', "101101010010010"}, {'Z', "111001010100111"},
        {'-', "000000111000000"}, {'.', "000000000000010"}, {'_', "000000000000111"},
        {'!', "010010010000010"}, {'?', "110001010000010"}, {'<', "001010100010001"},
        {'>', "100010001010100"},
    };
    return g;
}

}  // namespace

std::shared_ptr<Texture> PlateTexture(std::string_view text) {
    std::u32string chars = Utf8::Decode(text);
    // Cutting after decoding counts characters instead of bytes, so a multi-byte character is not
    // split.
    if (chars.size() > NumberPlate::kMaxCharacters) chars.resize(NumberPlate::kMaxCharacters);
    const int cells = std::max<int>(int(chars.size()), 10);
    // Each cell is three glyph columns and a gap; ten cells make 45 pixels, the full sixteen 69.
    const int w = cells * 4 + 5, h = 11;
    auto t = std::make_shared<Texture>(w, h, Color{0.05f, 0.05f, 0.06f, 1});
    const Color white{0.95f, 0.95f, 0.95f, 1};
    for (int x = 0; x < w; ++x) {
        t->SetPixel(x, 0, white);
        t->SetPixel(x, h - 1, white);
    }
    for (int y = 0; y < h; ++y) {
        t->SetPixel(0, y, white);
        t->SetPixel(w - 1, y, white);
    }
    // An unused cell is 4 pixels, so 2 of them go to the left. Three characters start at 3 + 7 * 2
    // = 17 and end at column 27, leaving 17 pixels on both sides of a width of 45.
    const int x0 = 3 + (cells - int(chars.size())) * 2;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        // Space has no glyph and would turn into '?' without this.
        if (c == ' ') continue;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        auto it = Glyphs().find(c);
        // The '?' entry must stay in the table, since the iterator is used without another check.
        if (it == Glyphs().end()) it = Glyphs().find('?');
        // Row 0 lands at y 7 and row 4 at y 3, which leaves three pixel rows above and below,
        // border included.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (it->second[row * 3 + col] == '1')
                    t->SetPixel(x0 + int(i) * 4 + col, h - 4 - row, white);  // bottom-up rows
    }
    t->name = "Plate " + std::string(text);
    t->filterMode = FilterMode::Point;
    return t;
}

void NumberPlate::LateUpdate() {
    if (!label || label->text == shown) return;
    // The raw text is stored, tags included, because the test above compares raw text.
    shown = label->text;
    if (auto* r = GetComponent<Renderer>())
        r->MaterialInstance()->mainTexture = PlateTexture(StripRichText(shown));
}

void NumberPlate::Describe(StateWriter& w) const { w.Field("text", StripRichText(shown)); }

}  // namespace kemudi
