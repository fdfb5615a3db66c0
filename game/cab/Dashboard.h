#pragma once
// The cab's instrument cluster: the speed and engine-speed needles and the telltales
// (signals, hazard, high beam, handbrake, lamps), following the vehicle they sit in.
// The needles turn about their local z; a telltale is shown while its state holds.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class Renderer;
class VehicleAudio;
class VehicleController;
class VehicleLamp;

class Dashboard : public Behaviour {
public:
    Ref<VehicleController> vehicle;  // found on this object when not set
    Ref<VehicleAudio> audio;
    Ref<VehicleLamp> lamps;

    Ref<GameObject> needleSpeed, needleRpm;
    float maxSpeedKmh = 120.0f;  // the dial's full scale
    float maxRpm = 6000.0f;
    float zeroAngle = 135.0f;   // needle angle at 0
    float fullAngle = -135.0f;  // needle angle at full scale

    Ref<GameObject> telltaleLeft, telltaleRight, telltaleHazard, telltaleHighBeam,
        telltaleHandbrake, telltaleLamps;
    Ref<GameObject> highBeam;  // the vehicle's high-beam light, when it has one

    float speedKmh = 0.0f;  // what the needles show
    float rpm = 0.0f;

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace kemudi
