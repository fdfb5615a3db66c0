#pragma once
// The garage's suspension panel: six sliders for camber, travel and offset per axle that
// move the shown vehicle's wheels at once and store every change. The base positions of
// a vehicle's wheels are captured the first time its panel opens.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/driving/VehicleSuspension.h"

namespace kemudi {

class GameObject;
class Slider;

class SuspensionManager : public Behaviour {
public:
    Ref<GameObject> Player;  // the showroom vehicle
    int VehicleID = 0;
    Ref<Slider> camberFrontSlider, camberRearSlider, travelFrontSlider, travelRearSlider,
        offsetFrontSlider, offsetRearSlider;
    Ref<GameObject> WheelFL, WheelFR, WheelRL, WheelRR;
    Ref<VehicleSuspension> vehicleSuspension;
    Stance stance;

    void changeCamberFront();
    void changeCamberRear();
    void changeFront();
    void changeRear();

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void Start() override;
};

}  // namespace kemudi
