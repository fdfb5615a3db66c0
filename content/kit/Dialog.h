#pragma once
// A dialog for code-built screens: a box with a title over a dimmed, full-screen
// backdrop, hidden until shown; with a close button unless the dialog must be answered.
#include <string>

#include "engine/ui/UiBuilder.h"

namespace kemudi::content {

// The box, to put the dialog's widgets on; the backdrop (named `name`) is its parent.
Image& MakeDialog(Transform& parent, std::string name, std::string title, Vec2 size,
                  bool closable = true);
GameObject& DialogBackdrop(Image& box);

}  // namespace kemudi::content
