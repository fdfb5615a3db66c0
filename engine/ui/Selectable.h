#pragma once
// Base of the widgets a player presses (button, toggle, slider, input field): the
// interactable flag (and that of every canvas group above), selection, and a colour
// tint of the target graphic for the normal, hovered, pressed and disabled
// states.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace kemudi {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

class Selectable : public UiBehaviour {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // defaults to a graphic on the same object

    // Its own flag and those of the canvas groups above.
    bool IsInteractable() const;
    bool IsPressed() const { return pressCount_ > 0; }
    bool IsHighlighted() const { return hovered_; }
    bool IsSelected() const;
    void Select();

    unsigned HandledEvents() const override;
    void OnPointerEnter(PointerEventData&) override;
    void OnPointerExit(PointerEventData&) override;
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override { ApplyTint(); }
    void ApplyTint();

private:
    int pressCount_ = 0;
    bool hovered_ = false;
    mutable GroupStateCache groupState_;
};

}  // namespace kemudi
