#pragma once
// The menus' one theme: colours, sprites, fonts and font sizes of the navigation bar,
// side bar, main buttons, arrow buttons and dialog headers. The default one is the
// resource "UIThemeConfig"; editing it re-skins every menu.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"

namespace kemudi {

struct UIThemeConfig {
    Color NavbarColor{0, 0, 1, 1};
    std::shared_ptr<Font> buttonFont;
    float buttonFontSize = 16;
    SpriteHandle NavbarButtonImage;
    Color MainColor{0, 0, 1, 1};
    SpriteHandle SidebarButtonImage;
    SpriteHandle MainButtonImage;
    std::shared_ptr<Font> headerFont;
    float headerFontSize = 24;
    SpriteHandle modalButtonImage;
    Color buttonColorNo{0.5f, 0.5f, 0.5f, 1};
    // The rest of every screen: panels, labels, fields and the driving screen's pictures.
    Color PanelColor{0.08f, 0.09f, 0.11f, 0.85f};
    SpriteHandle PanelImage;           // none: the builder's rounded box
    Color ShadeColor{0, 0, 0, 0.55f};  // behind an open dialog
    Color TextColor{1, 1, 1, 1};
    Color AccentColor{0.98f, 0.72f, 0.12f, 1};  // progress, readouts, markers
    Color IconColor{1, 1, 1, 1};                // pads, pedals, dials drawn in white
    Color FieldColor{1, 1, 1, 0.95f};
    Color FieldTextColor{0.1f, 0.1f, 0.12f, 1};
    Color TrackColor{0.25f, 0.27f, 0.3f, 1};  // a slider's groove
    std::shared_ptr<Font> textFont;           // none: the default font
    float textFontSize = 24;                  // the body size; every other label grows with it

    // Reads "field = value" lines (a line starting with '#' is a comment): colours as
    // "#RRGGBB[AA]", sizes as numbers, sprites as "rounded SIZE RADIUS", "circle" or "none", fonts
    // as a font file in the system's font folder (a plain file name). Fields not named keep their
    // defaults. Nothing on error, with the line said in `error`.
    static std::optional<UIThemeConfig> Parse(std::string_view text, std::string& error);
};

}  // namespace kemudi
