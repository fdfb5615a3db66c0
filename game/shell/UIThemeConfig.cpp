/*
 * Turns theme text into a UIThemeConfig, one trimmed row at a time. Parse starts from a
 * default-built theme and looks each key up in four tables that pair a field name with a pointer
 * into that theme; the table that matches decides which helper reads the value. A helper writes
 * its output only when the value is good and otherwise returns false. The first row that fails
 * ends the parse, so the caller gets a complete theme or nothing.
 */
#include "game/shell/UIThemeConfig.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace kemudi {

namespace {
std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    // A blank string must leave here: passing npos to substr as the start would throw.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

bool ParseSprite(const std::string& v, SpriteHandle& out) {
    std::istringstream in(v);
    std::string kind;
    in >> kind;
    // The comma operator does the assignment first and then yields true, so a handle set to null
    // still counts as a successful parse.
    if (kind == "none") return out = nullptr, true;
    if (kind == "circle") return out = Sprites::Circle(64), true;
    int size = 0, radius = 0;
    // The corner diameter has to fit the side: "rounded 32 16" passes because 16 * 2 is 32, while
    // "rounded 32 17" is refused.
    if (kind == "rounded" && (in >> size >> radius) && size >= 8 && size <= 256 && radius >= 0 &&
        radius * 2 <= size)
        return out = Sprites::RoundedRect(size, radius), true;
    return false;
}

bool ParseFont(const std::string& v, std::shared_ptr<Font>& out) {
    // A file of the system's font folder, never a path elsewhere.
    if (v.empty() || v.find('/') != std::string::npos || v.find("..") != std::string::npos)
        return false;
    auto font = Font::Load(v, "/usr/share/fonts/truetype/dejavu/" + v);
    if (!font->Loaded()) return false;
    // Assigned only after the load has succeeded, so a bad file name leaves the field as it was.
    out = font;
    return true;
}

bool ParseSize(const std::string& v, float& out) {
    char* end = nullptr;
    const float f = std::strtof(v.c_str(), &end);
    // An end pointer still at the start means no number was read, and one short of the terminator
    // means trailing text, so "24px" fails. NaN would slip through both range comparisons, which
    // is why finiteness is tested separately.
    if (end == v.c_str() || *end != '\0' || !std::isfinite(f) || f < 4 || f > 200) return false;
    out = f;
    return true;
}

bool ParseColor(const std::string& v, Color& out) {
    const auto c = ColorUtil::ParseHtml(v);
    if (!c) return false;
    out = *c;
    return true;
}
}  // namespace

std::optional<UIThemeConfig> UIThemeConfig::Parse(std::string_view text, std::string& error) {
    UIThemeConfig t;
    int lineNo = 0;
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        const std::string line = Trim(raw);
        // Only a '#' that opens the trimmed row marks a comment, so the one in "MainColor =
        // #FF0000" reaches the colour parser.
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        // Without '=' the whole row becomes the key and the value is empty, which the size, sprite
        // and font helpers refuse.
        const std::string key = eq == std::string::npos ? line : Trim(line.substr(0, eq));
        const std::string value =
            eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        const std::pair<const char*, Color*> colors[] = {
            {"NavbarColor", &t.NavbarColor},     {"MainColor", &t.MainColor},
            {"buttonColorNo", &t.buttonColorNo}, {"PanelColor", &t.PanelColor},
            {"ShadeColor", &t.ShadeColor},       {"TextColor", &t.TextColor},
            {"AccentColor", &t.AccentColor},     {"IconColor", &t.IconColor},
            {"FieldColor", &t.FieldColor},       {"FieldTextColor", &t.FieldTextColor},
            {"TrackColor", &t.TrackColor}};
        const std::pair<const char*, SpriteHandle*> sprites[] = {
            {"NavbarButtonImage", &t.NavbarButtonImage},
            {"SidebarButtonImage", &t.SidebarButtonImage},
            {"MainButtonImage", &t.MainButtonImage},
            {"modalButtonImage", &t.modalButtonImage},
            {"PanelImage", &t.PanelImage}};
        const std::pair<const char*, std::shared_ptr<Font>*> fonts[] = {
            {"buttonFont", &t.buttonFont},
            {"headerFont", &t.headerFont},
            {"textFont", &t.textFont}};
        const std::pair<const char*, float*> sizes[] = {{"buttonFontSize", &t.buttonFontSize},
                                                        {"headerFontSize", &t.headerFontSize},
                                                        {"textFontSize", &t.textFontSize}};
        // Stays false when no table knows the key, so a misspelt field is reported just like a bad
        // value. A key given twice is parsed twice and the later value wins.
        bool ok = false;
        for (auto [name, field] : colors)
            if (key == name) ok = ParseColor(value, *field);
        for (auto [name, field] : sprites)
            if (key == name) ok = ParseSprite(value, *field);
        for (auto [name, field] : fonts)
            if (key == name) ok = ParseFont(value, *field);
        for (auto [name, field] : sizes)
            if (key == name) ok = ParseSize(value, *field);
        if (!ok) {
            error = "line " + std::to_string(lineNo) + ": " + line;
            return std::nullopt;
        }
    }
    return t;
}

}  // namespace kemudi
