#pragma once
// The drive/reverse selector and the handbrake buttons. There is no gearbox: the
// selector swaps which pedal is shown (each pedal and handbrake button feeds the input
// hub through its own binding) and tells the keys and the pad which way the accelerator
// drives.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace kemudi {

class Image;
class VehicleController;

class Transmission : public Behaviour {
public:
    Ref<GameObject> player;  // the player's own vehicle, found on the first frame
    Ref<VehicleController> vehicleController;
    bool isHandbrake = false;
    bool reverse = false;  // R chosen: the accelerator drives backward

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
    // The handbrake key: sets or releases it as the on-screen P does.
    void ToggleHandbrake();
    // R is chosen on the shown one of these panels.
    static bool ReverseChosen(const std::vector<Ref<Transmission>>& panels);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
};

}  // namespace kemudi
