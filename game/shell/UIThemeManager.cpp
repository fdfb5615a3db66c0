/*
 * Copies colours, sprites, fonts and font sizes from a theme into buttons and dialog headers.
 * OnValidate first makes sure a theme is present and then pushes it through one shared helper into
 * the manager's four button lists. Headers style themselves: they reach the theme through the
 * static Instance, which Awake sets, and stay unchanged if there is no manager or no theme.
 */
#include "game/shell/UIThemeManager.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace kemudi {

namespace {
// Prefers the graphic the button itself targets and falls back to an Image on the same object; the
// result can be null, so callers test it.
Image* ImageOf(Button& b) {
    if (auto* img = dynamic_cast<Image*>(b.targetGraphic.Get())) return img;
    return b.GetComponent<Image>();
}

void Style(const std::vector<Ref<Button>>& list, const Color& color, const SpriteHandle& sprite,
           const UIThemeConfig* labels) {
    for (const auto& ref : list) {
        Button* b = ref.Get();
        if (!b) continue;
        if (Image* img = ImageOf(*b)) {
            img->color = color;
            // A null sprite keeps the button's own picture; the arrow buttons rely on this and
            // take only the colour.
            if (sprite) img->sprite = sprite;
        }
        if (!labels) continue;
        if (auto* label = b->GetComponentInChildren<Text>(true)) {
            // Adding a half before the cast rounds to the nearest whole size: 16.5 becomes 17 and
            // 16.4 becomes 16.
            label->fontSize = int(labels->buttonFontSize + 0.5f);
            if (labels->buttonFont) label->font = labels->buttonFont;
        }
    }
}
}  // namespace

void UIThemeManager::Awake() {
    // The first manager keeps Instance; a later one destroys its whole game object, not just this
    // component.
    if (Instance && Instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
}

void UIThemeManager::OnValidate() {
    AutoDetectTheme();
    ApplyThemeInEditor();
}

void UIThemeManager::AutoDetectTheme() {
    // A theme that is already assigned wins over the resource.
    if (themeConfig) return;
    themeConfig = Resources::Load<UIThemeConfig>("UIThemeConfig");
    if (!themeConfig) Log::Warning("UIThemeConfig.asset tidak ditemukan di Resources!");
}

void UIThemeManager::ApplyThemeInEditor() {
    if (!themeConfig) return;
    const UIThemeConfig& t = *themeConfig;
    Style(navbarButtons, t.NavbarColor, t.NavbarButtonImage, &t);
    Style(sidebarButtons, t.MainColor, t.SidebarButtonImage, nullptr);
    Style(mainButtons, t.MainColor, t.MainButtonImage, nullptr);
    Style(ArrowButtons, t.MainColor, nullptr, nullptr);
}

void UIHeader::ApplyTheme() {
    UIThemeManager* manager = UIThemeManager::Instance.Get();
    if (manager && manager->themeConfig) ApplyTheme(*manager->themeConfig);
}

void UIHeader::ApplyTheme(const UIThemeConfig& t) {
    if (headerImage) headerImage->color = t.MainColor;
    if (headerText) {
        headerText->fontSize = int(t.headerFontSize + 0.5f);
        if (t.headerFont) headerText->font = t.headerFont;
    }
    if (buttonYes)
        if (Image* img = ImageOf(*buttonYes)) {
            img->color = t.MainColor;
            // Assigned without a null test, unlike in the button lists, so a theme with no
            // modalButtonImage clears the sprite here.
            img->sprite = t.modalButtonImage;
        }
    if (buttonNo)
        if (Image* img = ImageOf(*buttonNo)) {
            img->color = t.buttonColorNo;
            img->sprite = t.modalButtonImage;
        }
}

}  // namespace kemudi
