#pragma once
// The drive/reverse selector and the handbrake buttons. There is no gearbox: the
// selector only swaps which pedal is shown, and each pedal and handbrake button feeds
// the input hub through its own binding.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class Image;
class VehicleController;

class Transmission : public Behaviour {
public:
    Ref<GameObject> player;  // the player's own vehicle, found on the first frame
    Ref<VehicleController> vehicleController;
    bool isHandbrake = false;

    Ref<Image> ButtonR;  // the selector's colours show the choice
    Ref<Image> ButtonD;
    Ref<GameObject> Accelerator;
    Ref<GameObject> Reverse;
    Ref<GameObject> HandBrakeOn;
    Ref<GameObject> HandBrakeOff;
    Ref<GameObject> warningBrake;

    void buttonR();
    void buttonD();
    void tombolHandbrakeOn();
    void tombolHandbrakeOff();
    void tombolWarningHandbrake();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
};

}  // namespace kemudi
