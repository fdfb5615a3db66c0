#pragma once
// Looks ahead of a traffic car: three rays (middle, right, left) as long as the car's
// speed limit for cars and the player to stop behind, one 15 m ray for crosswalks.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class CarAIController;

class CarSensor : public Behaviour {
public:
    static constexpr float kCrosswalkReach = 15.0f;

    Ref<CarAIController> carAIController;
    bool Slow = false;
    bool tempStop = false;
    float sensorLength = 5.0f;

    // The ray length for a speed limit: the limit itself, 1 m at most 1, 17 m from 15.
    static float LengthFor(float curMoveSpeed);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace kemudi
