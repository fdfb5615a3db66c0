/*
 * Turns held keys into axis values of -1, 0 or 1 for the joystick axes. The two members hold the
 * values last written, which is how Update notices a change and how OnDisable knows whether there
 * is anything to set back to zero.
 */
#include "game/character/KeyboardWalking.h"

#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"

namespace kemudi {

namespace {
float Axis(const char* negA, const char* negB, const char* posA, const char* posB) {
    const bool neg = Input::GetKey(negA) || Input::GetKey(negB);
    const bool pos = Input::GetKey(posA) || Input::GetKey(posB);
    // Opposite keys cancel: Left with D gives 1 - 1 = 0, while Left with A still gives -1.
    return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}
}  // namespace

void KeyboardWalking::Update() {
    const float h = Axis("Left", "A", "Right", "D");
    const float v = Axis("Down", "S", "Up", "W");
    if (h != horizontal_) Input::State().SetAxis("HorizontalJoystick", horizontal_ = h);
    if (v != vertical_) Input::State().SetAxis("VerticalJoystick", vertical_ = v);
}

// Keys held while getting in must not keep the character walking next time.
void KeyboardWalking::OnDisable() {
    if (horizontal_ != 0.0f) Input::State().SetAxis("HorizontalJoystick", horizontal_ = 0.0f);
    if (vertical_ != 0.0f) Input::State().SetAxis("VerticalJoystick", vertical_ = 0.0f);
}

void KeyboardWalking::Describe(StateWriter& w) const {
    w.Field("HorizontalJoystick", horizontal_);
    w.Field("VerticalJoystick", vertical_);
}

}  // namespace kemudi
