#pragma once
// A hue/saturation/value colour picker: a saturation-value square (saturation across,
// value up) and a hue bar beside it. Pressing or dragging in either sets the colour;
// `onValueChanged` hears every change with the new colour.
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace kemudi {

class ColorPicker : public Graphic {
public:
    float hueBarWidth = 0.14f;  // share of the width taken by the hue bar
    float gap = 0.04f;          // share of the width between square and bar
    UiEvent<Color> onValueChanged;

    Color CurrentColor() const { return current_; }
    // Sets the colour; listeners hear of a change.
    void SetColor(const Color& c);
    void SetColorWithoutNotify(const Color& c);
    float H() const { return h_; }
    float S() const { return s_; }
    float V() const { return v_; }
    void SetHSV(float h, float s, float v);

    void Paint(UiPainter& painter) override;
    unsigned HandledEvents() const override;
    void OnPointerDown(PointerEventData& d) override;
    void OnInitializePotentialDrag(PointerEventData& d) override { d.useDragThreshold = false; }
    void OnDrag(PointerEventData& d) override;
    void Describe(StateWriter& w) const override;

    // The two areas in local units.
    UiRect SquareRect() const;
    UiRect HueRect() const;

private:
    void Set(const Color& c, bool notify);
    void Pick(Vec2 screen);
    Color current_{1, 0, 0, 1};
    float h_ = 0, s_ = 1, v_ = 1;
    enum class Part { None, Square, Hue } part_ = Part::None;
};

}  // namespace kemudi
