#pragma once
// Applies the theme to the scene's button lists. The content builder is the authoring
// tool here: it calls the editing hooks once the screen is built, so the themed look
// is part of the scene; while the game runs the manager only answers Instance, which
// dialog headers read on their first frame.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/shell/UIThemeConfig.h"

namespace kemudi {

class Button;
class Image;
class Text;

class UIThemeManager : public Behaviour {
public:
    static inline Ref<UIThemeManager> Instance;

    std::shared_ptr<UIThemeConfig> themeConfig;
    std::vector<Ref<Button>> navbarButtons, sidebarButtons, mainButtons, ArrowButtons;

    // Editing hooks.
    void OnValidate();
    void AutoDetectTheme();
    void ApplyThemeInEditor();

protected:
    void Awake() override;
};

// A dialog's header: title, header strip and its "yes" and "no" buttons.
class UIHeader : public Behaviour {
public:
    Ref<Image> headerImage;
    Ref<Text> headerText;
    Ref<Button> buttonYes, buttonNo;

    void ApplyTheme();  // in the scene's theme, if it has one
    void ApplyTheme(const UIThemeConfig& theme);

protected:
    void Start() override { ApplyTheme(); }
};

}  // namespace kemudi
