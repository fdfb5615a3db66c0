#pragma once
// A slider: a value in [minValue, maxValue] (whole numbers if asked), set by pressing or
// dragging along it. `fillRect` stretches from the start to the value and `handleRect`
// sits at the value; both are laid out by their anchors inside their parents.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace kemudi {

class RectTransform;

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    // The value, kept inside the range (also after the range changes).
    float Value() const;
    // Sets the value (clamped, rounded when whole); listeners hear of a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    unsigned HandledEvents() const override;
    void OnPointerDown(PointerEventData& d) override;
    void OnInitializePotentialDrag(PointerEventData& d) override { d.useDragThreshold = false; }
    void OnDrag(PointerEventData& d) override;
    void Describe(StateWriter& w) const override;

protected:
    void Start() override { UpdateVisuals(); }
    void LateUpdate() override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateDrag(const PointerEventData& d);
    void UpdateVisuals();
    float value_ = 0.0f;
};

}  // namespace kemudi
