#pragma once
// On-screen controls that feed named input axes (read with Input::GetAxis):
//  - Joystick: a round pad; the knob follows the finger within the pad's radius and
//    the axes are the knob's offset, -1..1 on each axis; letting go returns them to 0.
//  - TouchPad: an area whose axes are the finger's movement this frame (pixels times
//    `sensitivity`), 0 in frames without movement; for turning a camera.
// Axes are written only when the control changes them, so an axis held by a script
// stays as the script set it.
#include <string>

#include "engine/ui/UiBehaviour.h"

namespace kemudi {

class Joystick : public UiBehaviour {
public:
    enum class AxisOptions { Both, Horizontal, Vertical };

    std::string horizontalAxis = "HorizontalJoystick";
    std::string verticalAxis = "VerticalJoystick";
    Ref<RectTransform> handle;  // the knob, a child centred in the pad
    float handleRange = 1.0f;   // how far the knob travels, as a share of the radius
    float deadZone = 0.0f;      // offsets shorter than this (share of the radius) count as 0
    AxisOptions axisOptions = AxisOptions::Both;

    Vec2 Direction() const { return input_; }
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    bool IsHeld() const { return held_; }

    unsigned HandledEvents() const override;
    void OnPointerDown(PointerEventData& d) override;
    void OnInitializePotentialDrag(PointerEventData& d) override { d.useDragThreshold = false; }
    void OnDrag(PointerEventData& d) override;
    void OnPointerUp(PointerEventData& d) override;
    void Describe(StateWriter& w) const override;

protected:
    void OnDisable() override;

private:
    void Apply(Vec2 input);
    Vec2 input_{0.0f};
    bool held_ = false;
    int pointer_ = 0;
};

class TouchPad : public UiBehaviour {
public:
    std::string horizontalAxis = "Camera X";
    std::string verticalAxis = "Camera Y";
    float sensitivity = 0.05f;  // axis units per screen pixel moved

    bool IsHeld() const { return held_; }

    unsigned HandledEvents() const override;
    void OnPointerDown(PointerEventData& d) override;
    void OnInitializePotentialDrag(PointerEventData& d) override { d.useDragThreshold = false; }
    void OnDrag(PointerEventData& d) override;
    void OnPointerUp(PointerEventData& d) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Write(Vec2 v);
    bool held_ = false;
    bool movedThisFrame_ = false;
    bool nonZero_ = false;
    int pointer_ = 0;
};

}  // namespace kemudi
