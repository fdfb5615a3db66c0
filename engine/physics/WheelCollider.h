#pragma once
// A wheel of a Rigidbody: a ray-cast suspension with a tyre. The wheel hangs from its
// object's position along the body's down axis by up to suspensionDistance; the body
// gets the suspension and tyre forces. Wheels of one body are simulated together, in
// creation order, on Bullet's raycast vehicle.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace kemudi {

namespace physics_detail {
class WorldImpl;
class WheelVehicle;
}  // namespace physics_detail

class WheelCollider : public Component {
public:
    ~WheelCollider() override;

    // Geometry.
    Vec3 center{0.0f};  // local offset of the suspension's top
    float radius = 0.5f;
    float suspensionDistance = 0.3f;  // m of travel
    float mass = 20.0f;               // kg; sets how fast the wheel spins up in the air

    // Suspension: 0 sizes the spring from the body's mass so that the wheel rests at
    // targetPosition of its travel (0 = fully extended, 1 = fully compressed), and the
    // damper to a damping ratio of dampingRatio.
    float suspensionSpring = 0.0f;  // N/m
    float suspensionDamper = 0.0f;  // N s/m
    float targetPosition = 0.5f;
    float dampingRatio = 0.45f;
    float maxSuspensionForce = 0.0f;  // N; 0 = six times the wheel's share of the weight

    // Tyre.
    float forwardGrip = 1.0f;         // friction coefficient along the wheel
    float sidewaysGrip = 1.0f;        // and across it
    float gripFactor = 1.0f;          // scales both: the surface under the wheel
    float rollingResistance = 0.01f;  // fraction of the load that resists rolling
    float rollInfluence = 0.3f;       // how much side force rolls the body (0..1)

    // Inputs, read at every physics step. Non-finite values are taken as 0.
    float motorTorque = 0.0f;  // N m; positive drives toward the body's +z
    float brakeTorque = 0.0f;  // N m, >= 0
    float steerAngle = 0.0f;   // degrees; positive turns toward +x

    // Readings of the last step.
    bool IsGrounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const;
    // Wheel centre and rotation (steer, spin and the object's own tilt) for the visual wheel.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    float AngularVelocity() const { return angularVelocity_; }  // rad/s, positive rolls forward
    float Rpm() const;
    float SuspensionCompression() const { return compression_; }  // 0..1 of the travel
    float SprungMass() const { return sprungMass_; }
    Rigidbody* AttachedRigidbody() const;

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::WorldImpl;
    friend class physics_detail::WheelVehicle;
    bool registered_ = false;
    bool grounded_ = false;
    WheelHit hit_;
    Vec3 posePosition_{0.0f};
    Quat poseRotation_{1, 0, 0, 0};
    float angularVelocity_ = 0.0f;
    float rotationAngle_ = 0.0f;  // radians, for the visual spin
    float compression_ = 0.0f;
    float sprungMass_ = 0.0f;
    bool poseValid_ = false;
    bool warnedNonFinite_ = false;
};

}  // namespace kemudi
