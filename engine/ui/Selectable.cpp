/*
 * Tracks hover and presses on a widget and turns them, with its interactable state, into a tint on
 * the target graphic. The event handlers update the state and call ApplyTint at once. LateUpdate
 * calls it again, so fields or canvas groups changed directly still show.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace kemudi {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
}

bool Selectable::IsInteractable() const {
    return interactable && groupState_.Of(gameObject()).interactable;
}

bool Selectable::IsSelected() const {
    return EventSystem::Current().CurrentSelectedGameObject() == &gameObject();
}

void Selectable::Select() {
    if (IsInteractable()) EventSystem::Current().SetSelectedGameObject(&gameObject());
}

unsigned Selectable::HandledEvents() const {
    return kUiPointerEnter | kUiPointerExit | kUiPointerDown | kUiPointerUp | kUiSelect |
           kUiDeselect;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    // Counted rather than flagged: with two pointers down, the widget stays pressed until both are
    // up.
    ++pressCount_;
    Select();
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Not gated on IsInteractable, so a press ends even if the widget was disabled meanwhile. The
    // guard absorbs an up whose down was refused or cleared by OnDisable.
    if (pressCount_ > 0) --pressCount_;
    ApplyTint();
}

void Selectable::OnSelect() { ApplyTint(); }
void Selectable::OnDeselect() { ApplyTint(); }

void Selectable::OnDisable() {
    pressCount_ = 0;
    hovered_ = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    if (transition != Transition::ColorTint) {
        g->tint = {1, 1, 1, 1};
        return;
    }
    Color c = colors.normalColor;
    // The order is the priority: a disabled widget looks disabled even while held or hovered.
    if (!IsInteractable())
        c = colors.disabledColor;
    else if (IsPressed())
        c = colors.pressedColor;
    else if (hovered_)
        c = colors.highlightedColor;
    const float m = colors.colorMultiplier;
    g->tint = {Mathf::Clamp01(c.r * m), Mathf::Clamp01(c.g * m), Mathf::Clamp01(c.b * m),
               Mathf::Clamp01(c.a * m)};
}

void Selectable::Describe(StateWriter& w) const { w.Field("interactable", interactable); }

}  // namespace kemudi
