#pragma once
// The analogue speed gauge of the driving screen, with a rev needle on a dial of its own.
// The needle, its numerals and the digital readout all show true km/h.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class Text;
class VehicleAudio;
class VehicleController;

class SpeedoMeter : public Behaviour {
public:
    static constexpr float kKmhPerMetrePerSecond = 3.6f;

    Ref<GameObject> player;
    Ref<VehicleController> vehicleController;
    Ref<GameObject> needleRPM;    // turned about z
    Ref<GameObject> needleSpeed;  // turned about z

    float maxSpeed = 250.0f;
    float startAngleSpeed = 505.0f;
    float endAngleSpeed = 100.0f;
    float maxRPM = 10000.0f;
    float startAngle = 520.0f;
    float endAngle = 100.0f;
    float currentRPM = 0.0f;  // the rev value shown
    // When set, the rev needle shows the vehicle's simulated engine speed (and its
    // throttle share) instead of a value the content puts in currentRPM.
    bool rpmFromEngine = false;
    Ref<Text> speedText;  // when set, a digital readout of the shown speed ("42 km/h")

    float currentSpeed = 0.0f;
    float percentSpeed = 0.0f;
    float anglespeed = 0.0f;
    float angle = 0.0f;
    float prevAngle = 0.0f;
    float percent = 0.0f;

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;

private:
    Ref<VehicleAudio> engine_;
    int shownSpeed_ = -1;
};

}  // namespace kemudi
