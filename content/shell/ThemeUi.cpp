/*
 * Carries one theme from parsed text to the widgets of a screen. A parsed theme is stored as a
 * shared resource; opening a build creates a manager, saves the current widget defaults and
 * overwrites them from the theme. While the build is open, buttons and headers are only collected,
 * and the outermost close styles them and restores the saved defaults. The open build lives in
 * file-level state, so each opening call needs its own close.
 */
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "content/shell/ShellUi.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/UiBuilder.h"
#include "game/shell/UIThemeManager.h"

namespace kemudi::content {

namespace {
Ref<UIThemeManager> building;
std::vector<Ref<UIHeader>> headers;  // dressed once the screen is built, open or not
int depth = 0;                       // a builder inside a scene's builder shares its theme
Ui::Theme saved;

// The builder's defaults from the theme: whatever a screen makes without naming a
// colour, sprite or font looks as the theme says.
void UseForBuilding(const UIThemeConfig& t) {
    Ui::Theme& th = Ui::DefaultTheme();
    th.panel = t.PanelColor;
    th.button = t.MainColor;
    th.buttonText = t.TextColor;
    th.text = t.TextColor;
    th.field = t.FieldColor;
    th.fieldText = t.FieldTextColor;
    // Placeholders keep the field text's hue at 60% of its alpha: 1.0 gives 0.6, 0.5 gives 0.3.
    th.placeholderText = Ui::WithAlpha(t.FieldTextColor, t.FieldTextColor.a * 0.6f);
    th.track = t.TrackColor;
    th.accent = t.AccentColor;
    th.shade = t.ShadeColor;
    th.icon = t.IconColor;
    // A ratio to the default size, not a size: a theme size of 36 over a default of 24 gives 1.5.
    th.fontScale = t.textFontSize / float(th.fontSize);
    th.font = t.textFont;
    // A theme without this sprite leaves the default one in place.
    if (t.MainButtonImage) th.buttonSprite = t.MainButtonImage;
    if (t.PanelImage) th.panelSprite = t.PanelImage;
}
}  // namespace

void RegisterUiTheme() {
    std::string error;
    auto theme = UIThemeConfig::Parse(BuiltinThemeText(), error);
    if (!theme) {
        Log::Error("built-in UI theme: " + error);
        return;
    }
    Resources::Add("UIThemeConfig", std::make_shared<UIThemeConfig>(*theme));
}

bool UseUiThemeFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto theme = UIThemeConfig::Parse(text.str(), error);
    if (!theme) {
        error = path + ": " + error;
        return false;
    }
    // Reached only after a successful parse, so a bad file leaves the registered theme untouched.
    Resources::Add("UIThemeConfig", std::make_shared<UIThemeConfig>(*theme));
    return true;
}

UIThemeManager& BeginTheme() {
    // The count rises even on this early return: a nested pair goes 1, 2, 1, and only the outer
    // close reaches 0.
    if (depth++ > 0 && building) return *building;
    auto& go = GameObject::Create("UIThemeManager");
    auto& manager = go.AddComponent<UIThemeManager>();
    manager.AutoDetectTheme();
    building = manager;
    // Must come before UseForBuilding, or the close would restore the theme's values.
    saved = Ui::DefaultTheme();
    if (manager.themeConfig) UseForBuilding(*manager.themeConfig);
    return manager;
}

Button& Themed(Button& button, ThemeRole role) {
    // With no build open, the button comes back unlisted.
    if (auto* m = building.Get()) {
        auto& list = role == ThemeRole::Navbar    ? m->navbarButtons
                     : role == ThemeRole::Sidebar ? m->sidebarButtons
                     : role == ThemeRole::Main    ? m->mainButtons
                                                  : m->ArrowButtons;
        list.emplace_back(button);
    }
    return button;
}

UIHeader& ThemedHeader(GameObject& host, Image* strip, Text* title, Button* yes, Button* no) {
    auto& header = host.AddComponent<UIHeader>();
    header.headerImage = strip;
    header.headerText = title;
    header.buttonYes = yes;
    header.buttonNo = no;
    headers.emplace_back(header);
    return header;
}

void EndTheme() {
    if (depth == 0 || --depth > 0) return;
    if (auto* m = building.Get()) {
        m->OnValidate();
        if (m->themeConfig)
            for (auto& h : headers)
                if (h) h->ApplyTheme(*m->themeConfig);
    }
    headers.clear();
    building.Reset();
    Ui::DefaultTheme() = saved;
}

std::shared_ptr<const Ui::Theme> KeepTheme() {
    // A copy, so it outlasts the restore in EndTheme.
    return std::make_shared<const Ui::Theme>(Ui::DefaultTheme());
}

void InTheme(const std::shared_ptr<const Ui::Theme>& theme, const std::function<void()>& make) {
    if (!theme) return make();
    const Ui::Theme before = Ui::DefaultTheme();
    Ui::DefaultTheme() = *theme;
    make();
    Ui::DefaultTheme() = before;
}

}  // namespace kemudi::content
