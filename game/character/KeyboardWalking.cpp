#include "game/character/KeyboardWalking.h"

#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"

namespace kemudi {

float KeyboardWalking::Axis(const char* negA, const char* negB, const char* posA,
                            const char* posB) {
    const bool negFirst = keys_.Held(negA), posFirst = keys_.Held(posA);
    const bool neg = keys_.Held(negB) || negFirst;
    const bool pos = keys_.Held(posB) || posFirst;
    return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}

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
