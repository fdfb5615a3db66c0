#include "content/shell/ShellUi.h"
#include "engine/ui/UiBuilder.h"
#include "game/shell/KeyboardNavigation.h"

namespace kemudi::content {

KeyboardNavigation& AddKeyboardNavigation(GameObject& root) {
    // Above the menus, below the loading overlay; one unit is one screen pixel.
    auto& canvas = Ui::MakeCanvas("FocusCanvas", 900);
    canvas.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    auto& frame =
        Ui::MakeImage(canvas.transform(), "FocusFrame", Ui::Place::At({0, 0}, {0, 0}, {10, 10}),
                      Sprites::RoundedRect(48, 14), Ui::WithAlpha(Ui::DefaultTheme().accent, 0.5f));
    frame.type = Image::Type::Sliced;
    frame.raycastTarget = false;
    frame.gameObject().SetActive(false);
    auto& nav = canvas.gameObject().AddComponent<KeyboardNavigation>();
    nav.root = &root;
    nav.focusFrame = &frame;
    return nav;
}

}  // namespace kemudi::content
