#pragma once
// Looks ahead of a traffic car: three rays (middle, right, left) as long as the car's
// speed limit (never under the standstill gap) for cars and the player to stop behind, one 15 m ray
// for crosswalks, and a sweep the width of the car for the player on foot, whom the rays pass
// either side of. It looks once per physics step and hands its middle ray to the car's horn, which
// looks along the same line.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class CarAIController;
class hornSensor;

class CarSensor : public Behaviour {
public:
    static constexpr float kCrosswalkReach = 15.0f;
    static constexpr float kStandstillGap = 3.0f;  // the shortest look: cars queue this far back
    static constexpr float kSweepRadius = 0.55f;   // with the side rays, the lane's width

    Ref<CarAIController> carAIController;
    Ref<hornSensor> horn;  // set by the horn when it sits where the sensor looks from
    bool Slow = false;
    bool tempStop = false;
    float sensorLength = 5.0f;

    // The ray length for a speed limit: the limit itself, at least the standstill gap,
    // 17 m from 15.
    static float LengthFor(float curMoveSpeed);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void FixedUpdate() override;
};

}  // namespace kemudi
