#pragma once
// A button: `onClick` runs when a press is released over it while it is interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace kemudi {

class Button : public Selectable {
public:
    UiEvent<> onClick;

    // Clicks it from code, as a tap would (nothing when not interactable).
    void Press();

    unsigned HandledEvents() const override {
        return Selectable::HandledEvents() | kUiPointerClick;
    }
    void OnPointerClick(PointerEventData&) override { Press(); }
};

}  // namespace kemudi
