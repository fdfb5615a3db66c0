#pragma once
// Shows the steering control the player chose in the menu: the wheel, the arrow
// buttons, or neither when the device tilt steers.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class ControllerManager : public Behaviour {
public:
    Ref<GameObject> SteeringWheel;
    Ref<GameObject> Arrows;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
};

}  // namespace kemudi
