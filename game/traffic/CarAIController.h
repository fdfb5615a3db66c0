#pragma once
// The traffic car's driver: sets the speed limit from the sensor flags and bends,
// throttles through CarMove, steers the front wheels toward the target point, caps the
// body's speed at the limit, and removes the car far from the player or overturned.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class CarMove;
class CarSensor;
class CarWheels;
class GameObject;
class MoverCar;
class Rigidbody;

class CarAIController : public Behaviour {
public:
    static constexpr float kRemoveDistance = 400.0f;
    static constexpr float kOverturnTime = 5.0f;
    static constexpr float kMaxSteer = 40.0f;

    Ref<CarSensor> carSensor;
    Ref<Rigidbody> rigbody;
    Ref<CarMove> carMove;
    Ref<MoverCar> moverCar;
    float startSpeed = 15.0f;  // m/s; cruising is 1.5 times this
    float moveSpeed = 0.0f;
    float curMoveSpeed = 0.0f;  // the speed limit, also the throttle and the sensor's reach
    float upTurnTimer = 0.0f;
    bool tempStop = false, Slow = false;
    Ref<GameObject> player;
    float JarakMobil = 0.0f;

    // Signed angle (degrees) from v1 to v2 about n.
    static float AngleSigned(const Vec3& v1, const Vec3& v2, const Vec3& n);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Remove();
    Ref<CarWheels> wheels_;
};

}  // namespace kemudi
