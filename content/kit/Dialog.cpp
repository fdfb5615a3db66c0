/*
 * Builds a dialog as a backdrop panel with the box as its child, and shows or hides both through
 * the backdrop.
 */
#include "content/kit/Dialog.h"

#include "game/settings/SoundManager.h"

namespace kemudi::content {

using Ui::Place;

Image& MakeDialog(Transform& parent, std::string name, std::string title, Vec2 size,
                  bool closable) {
    auto& backdrop =
        Ui::MakePanel(parent, std::move(name), Place::Fill(), Ui::DefaultTheme().shade);
    auto& box = Ui::MakePanel(backdrop.transform(), "Box", Place::Center(size));
    Ui::MakeText(box.transform(), "Header", std::move(title),
                 Place::At({0.5f, 1}, {0, -12}, {size.x - 80, 50}), 30, TextAnchor::MiddleCenter);
    if (closable) {
        // The click comes long after this function returns, so the handler keeps a Ref and tests
        // it before use. Closing only hides the dialog, which can then be shown again.
        Ref<GameObject> self(backdrop.gameObject());
        Ui::MakeButton(box.transform(), "Close", "X", Place::At({1, 1}, {-10, -10}, {50, 50}),
                       [self] {
                           SoundManager::playClick();
                           if (self) self->SetActive(false);
                       });
    }
    backdrop.gameObject().SetActive(false);
    return box;
}

// Valid only for a box still attached to the backdrop MakeDialog gave it.
GameObject& DialogBackdrop(Image& box) { return box.transform().Parent()->gameObject(); }

}  // namespace kemudi::content
