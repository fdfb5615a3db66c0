#pragma once
// Rich text as the game writes it: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>,
// <size=N> (units), <size=N%> (of the text's own size), <b>, <i>, their closing tags,
// inline sprites <sprite=N>, <sprite index=N>, <sprite name="x">, and <noparse>..</noparse>
// for text shown as typed. A closing tag ends the innermost open one of its kind; a
// tag that is not one of these, or is malformed, is shown as text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

struct RichRun {
    std::string text;            // UTF-8; empty for a sprite
    std::optional<Color> color;  // none: the text's own colour
    float size = 14.0f;
    bool bold = false;
    bool italic = false;
    // An inline sprite instead of text: by index, or by name when the index is -1.
    bool isSprite = false;
    int spriteIndex = -1;
    std::string spriteName;
};

// Sizes are clamped to this range, so a line typed by a player cannot ask for glyphs
// the size of the screen.
inline constexpr float kMinRichSize = 1.0f;
inline constexpr float kMaxRichSize = 300.0f;

// Splits text into runs of one style. With `parseTags` false the whole text is one run.
std::vector<RichRun> ParseRichText(std::string_view text, float baseSize, bool parseTags = true);
// The text without its tags, as a reader sees it (sprites dropped).
std::string StripRichText(std::string_view text);
// Text that shows exactly as given when put into a rich-text label.
std::string EscapeRichText(std::string_view text);

namespace Utf8 {
// Invalid bytes decode as U+FFFD.
std::u32string Decode(std::string_view text);
void Append(std::string& out, char32_t cp);
std::size_t Length(std::string_view text);
// Removes the last code point.
void PopBack(std::string& text);
// The first `count` code points.
std::string Prefix(std::string_view text, std::size_t count);
}  // namespace Utf8

}  // namespace kemudi
