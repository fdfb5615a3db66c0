#pragma once
// The walking character's input: the on-screen joystick's axes and the jump request,
// read every physics step on the owner's device and handed to the controller. Copies of
// other players' characters only hand over what their stream wrote.
#include "engine/core/Component.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class CharacterController;

class CharacterInput : public Behaviour {
public:
    Ref<net::NetworkView> networkView;
    Ref<kemudi::CharacterController> characterController;
    float Steer = 0.0f;   // -1..1
    float Accell = 0.0f;  // -1..1
    bool Jump = false;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void FixedUpdate() override;
};

}  // namespace kemudi
