#include "game/shell/UIThemeConfig.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kemudi {

namespace {
std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

bool ParseSprite(const std::string& v, SpriteHandle& out) {
    std::istringstream in(v);
    std::string kind;
    in >> kind;
    if (kind == "none") return out = nullptr, true;
    if (kind == "circle") return out = Sprites::Circle(64), true;
    int size = 0, radius = 0;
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
    out = font;
    return true;
}

bool ParseSize(const std::string& v, float& out) {
    char* end = nullptr;
    const float f = std::strtof(v.c_str(), &end);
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
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? line : Trim(line.substr(0, eq));
        const std::string value =
            eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        bool ok = false;
        if (key == "NavbarColor")
            ok = ParseColor(value, t.NavbarColor);
        else if (key == "MainColor")
            ok = ParseColor(value, t.MainColor);
        else if (key == "buttonColorNo")
            ok = ParseColor(value, t.buttonColorNo);
        else if (key == "buttonFontSize")
            ok = ParseSize(value, t.buttonFontSize);
        else if (key == "headerFontSize")
            ok = ParseSize(value, t.headerFontSize);
        else if (key == "NavbarButtonImage")
            ok = ParseSprite(value, t.NavbarButtonImage);
        else if (key == "SidebarButtonImage")
            ok = ParseSprite(value, t.SidebarButtonImage);
        else if (key == "MainButtonImage")
            ok = ParseSprite(value, t.MainButtonImage);
        else if (key == "modalButtonImage")
            ok = ParseSprite(value, t.modalButtonImage);
        else if (key == "buttonFont")
            ok = ParseFont(value, t.buttonFont);
        else if (key == "headerFont")
            ok = ParseFont(value, t.headerFont);
        if (!ok) {
            error = "line " + std::to_string(lineNo) + ": " + line;
            return std::nullopt;
        }
    }
    return t;
}

}  // namespace kemudi
