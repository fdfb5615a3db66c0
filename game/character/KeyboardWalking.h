#pragma once
// Desktop keys for walking, fed into the on-screen joystick's axes:
//   Up / W forward, Down / S back, Left / A and Right / D to the sides.
// (Tab jumps; the character reads it itself.) Enabled by the button hub while the player
// walks, in place of the driving keys. An axis is written only when the keys change it,
// so the joystick keeps working beside them. While a dialog has the keys they are let go.
#include "engine/core/Component.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

class KeyboardWalking : public Behaviour {
public:
    void Describe(StateWriter& w) const override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    float Axis(const char* negA, const char* negB, const char* posA, const char* posB);

    DialogKeys keys_;
    float horizontal_ = 0.0f, vertical_ = 0.0f;
};

}  // namespace kemudi
