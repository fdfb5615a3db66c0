#pragma once
// Moves the four driving inputs toward the on-screen targets every physics step and
// hands them to the vehicle kit. Other players' copies take theirs from the vehicle
// stream instead and only apply them.
#include "engine/core/Component.h"

namespace kemudi {

struct DriveControls;
namespace net {
class NetworkView;
}
class VehicleController;

class VehicleInput : public Behaviour {
public:
    float Steer = 0.0f;
    float Accell = 0.0f;
    float Brake = 0.0f;
    float Handbrake = 0.0f;

    Ref<net::NetworkView> networkView;
    Ref<VehicleController> vehicleController;

    // The four values, as one.
    struct Values {
        float Steer = 0.0f, Accell = 0.0f, Brake = 0.0f, Handbrake = 0.0f;
    };
    // One physics step of the four values toward what the controls ask.
    static Values Step(Values v, const DriveControls& controls);

    // Reads the controls into the four values (a fixed step per physics step).
    virtual void GetInput();
    // Writes the four values into the kit.
    virtual void ApplyInput();

    // v toward t by at most s, taking t exactly once within one step.
    static float Approach(float v, float t, float s);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace kemudi
