/*
 * Invokes onClick unless the button is inactive, disabled or not interactable.
 */
#include "engine/ui/Button.h"

namespace kemudi {

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace kemudi
