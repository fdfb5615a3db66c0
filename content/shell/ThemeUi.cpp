#include <memory>

#include "content/shell/ShellUi.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/UiBuilder.h"
#include "game/shell/UIThemeManager.h"

namespace kemudi::content {

namespace {
Ref<UIThemeManager> building;
Ui::Theme saved;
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

UIThemeManager& BeginTheme() {
    auto& go = GameObject::Create("UIThemeManager");
    auto& manager = go.AddComponent<UIThemeManager>();
    manager.AutoDetectTheme();
    building = manager;
    // Widgets the lists do not name (check boxes, sliders) take the theme's colour too.
    saved = Ui::DefaultTheme();
    if (manager.themeConfig) Ui::DefaultTheme().button = manager.themeConfig->MainColor;
    return manager;
}

Button& Themed(Button& button, ThemeRole role) {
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
    return header;
}

void EndTheme() {
    if (auto* m = building.Get()) m->OnValidate();
    building.Reset();
    Ui::DefaultTheme() = saved;
}

}  // namespace kemudi::content
