#pragma once
// The traffic car's drive: turns a throttle value into wheel torques with traction
// control, down-force and a top speed. Steering is done on the wheels by CarAIController.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class CarWheels;
class Rigidbody;

enum class CarDriveType { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };

class CarMove : public Behaviour {
public:
    Ref<CarWheels> carWheels;
    CarDriveType m_CarDriveType = CarDriveType::RearWheelDrive;
    float m_FullTorqueOverAllWheels = 4000.0f;
    float m_ReverseTorque = 150.0f;
    float m_Downforce = 300.0f;
    float m_Topspeed = 150.0f;  // km/h
    float m_RevRangeBoundary = 1.0f;
    float m_SlipLimit = 0.4f;
    float m_BrakeTorque = 20000.0f;
    float m_OldRotation = 0.0f;
    float m_CurrentTorque = 0.0f;
    Ref<Rigidbody> m_Rigidbody;
    float Revs = 0.0f;
    float AccelInput = 0.0f;

    float CurrentSpeed() const;  // miles per hour
    float MaxSpeed() const { return m_Topspeed; }

    // handbrake and steering are not used: the controller steers the wheels itself.
    void Move(float accel, float footbrake, float handbrake, float steering);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;

private:
    void SteerHelper();
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void AddDownForce();
    void TractionControl();
    void AdjustTorque(float forwardSlip);
    bool IsOnSlope() const;
};

}  // namespace kemudi
