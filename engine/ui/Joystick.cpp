/*
 * Turns a held pointer into two named input axes. A press claims a pointer id, and drags from
 * other ids are ignored. Joystick passes presses, drags and releases to Apply, which stores the
 * direction, moves the knob and writes the axes. TouchPad writes drag deltas through Write and
 * relies on Update to zero them in a frame without a drag.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

unsigned Joystick::HandledEvents() const {
    return kUiPointerDown | kUiPointerUp | kUiInitializePotentialDrag | kUiDrag;
}

void Joystick::OnPointerDown(PointerEventData& d) {
    if (held_ && d.pointerId != pointer_) return;  // one finger drives it
    held_ = true;
    pointer_ = d.pointerId;
    // OnDrag ignores pointers that are not held, so the two fields must be set first. An
    // off-centre press then counts without any movement.
    OnDrag(d);
}

void Joystick::OnDrag(PointerEventData& d) {
    if (!held_ || d.pointerId != pointer_) return;
    const RectTransform& rt = rectTransform();
    const UiRect r = rt.Rect();
    const Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    // The floor keeps the division below finite for a rect without size.
    const Vec2 radius{std::max(r.width * 0.5f, 1e-3f), std::max(r.height * 0.5f, 1e-3f)};
    Vec2 in = (rt.ScreenToLocal(d.position) - centre) / radius;
    if (axisOptions == AxisOptions::Horizontal) in.y = 0;
    if (axisOptions == AxisOptions::Vertical) in.x = 0;
    // Measured after the unused axis is zeroed, so sideways drift does not shorten a locked stick.
    // An offset of (1.2, 1.6) has length 2 and becomes (0.6, 0.8).
    const float len = std::sqrt(in.x * in.x + in.y * in.y);
    // ScreenToLocal answers 1e30 when the pointer's ray misses the pad's plane; squaring that
    // overflows, and the stick goes to rest.
    if (!Mathf::IsFinite(len))
        in = Vec2(0.0f);
    else if (len > 1.0f)
        in /= len;
    else if (len < deadZone)
        in = Vec2(0.0f);
    Apply(in);
}

void Joystick::OnPointerUp(PointerEventData& d) {
    if (!held_ || d.pointerId != pointer_) return;
    held_ = false;
    Apply(Vec2(0.0f));
}

void Joystick::OnDisable() {
    // A pointer resting at the centre has zero input yet is still held, hence both tests.
    if (held_ || input_ != Vec2(0.0f)) {
        held_ = false;
        Apply(Vec2(0.0f));
    }
}

void Joystick::Apply(Vec2 in) {
    input_ = in;
    if (RectTransform* h = handle.Get()) {
        const UiRect r = rectTransform().Rect();
        h->SetAnchoredPosition(in * Vec2(r.width, r.height) * 0.5f * handleRange);
    }
    InputState& s = Runtime::Current().Input();
    if (!horizontalAxis.empty()) s.SetAxis(horizontalAxis, in.x);
    if (!verticalAxis.empty()) s.SetAxis(verticalAxis, in.y);
}

void Joystick::Describe(StateWriter& w) const {
    w.Field("Horizontal", input_.x);
    w.Field("Vertical", input_.y);
}

unsigned TouchPad::HandledEvents() const {
    return kUiPointerDown | kUiPointerUp | kUiInitializePotentialDrag | kUiDrag;
}

void TouchPad::OnPointerDown(PointerEventData& d) {
    if (held_) return;
    held_ = true;
    pointer_ = d.pointerId;
}

void TouchPad::OnDrag(PointerEventData& d) {
    if (!held_ || d.pointerId != pointer_) return;
    Write(d.delta * sensitivity);
    movedThisFrame_ = true;
}

void TouchPad::OnPointerUp(PointerEventData& d) {
    if (d.pointerId != pointer_) return;
    held_ = false;
    Write(Vec2(0.0f));
}

void TouchPad::Update() {
    // Pointers are handled before Update, so a frame without a drag is known here.
    if (!movedThisFrame_ && nonZero_) Write(Vec2(0.0f));
    // Cleared each frame, so the next one needs a drag of its own to keep its value.
    movedThisFrame_ = false;
}

void TouchPad::OnDisable() {
    held_ = false;
    if (nonZero_) Write(Vec2(0.0f));
}

void TouchPad::Write(Vec2 v) {
    InputState& s = Runtime::Current().Input();
    if (!horizontalAxis.empty()) s.SetAxis(horizontalAxis, v.x);
    if (!verticalAxis.empty()) s.SetAxis(verticalAxis, v.y);
    // Lets Update and OnDisable write the zero once instead of repeating it.
    nonZero_ = v != Vec2(0.0f);
}

}  // namespace kemudi
