#pragma once
// The vehicle physics kit: a drivable vehicle on a Rigidbody and its WheelColliders.
// The game sets four inputs every physics step; the kit clamps them (steer -1..1,
// throttle -1..1 where a negative value drives backwards up to reverseSpeed, brake and
// handbrake 0..1), turns them into steering, drive and brake torques inside the physics
// step, and reports speed, steering and per-wheel readings. Tuned presets for a bus and
// a van are in VehicleSetup.h.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"

namespace kemudi {

class Rigidbody;
class WheelCollider;

// How a surface drives: matched by the physics material of the collider under a wheel.
struct GroundMaterial {
    std::shared_ptr<PhysicsMaterial> physicMaterial;
    float grip = 1.0f;  // scales the tyres' friction
    float drag = 0.1f;  // rolling resistance: a drag of 1 resists with a tenth of the load
};

// One wheel of the kit, in the kit's wheel order.
struct VehicleWheel {
    Ref<WheelCollider> collider;
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
};

// Per-wheel readings of the last physics step.
struct WheelReading {
    bool driven = false;
    bool grounded = false;
    float angularVelocity = 0.0f;  // rad/s, positive rolls forward
    Ref<Collider> groundCollider;
    // Extended tyre data, filled only while extendedTireData is on.
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    float load = 0.0f;  // N on the tyre
    float suspensionCompression = 0.0f;
    float motorTorque = 0.0f;  // N m applied this step
    float brakeTorque = 0.0f;
};

class VehicleController : public Behaviour, public PhysicsStepListener {
public:
    ~VehicleController() override;

    // ---- inputs (clamped every physics step; a non-finite value counts as 0)
    float steerInput = 0.0f;
    float throttleInput = 0.0f;
    float brakeInput = 0.0f;
    float handbrakeInput = 0.0f;
    void SetInputs(float steer, float throttle, float brake, float handbrake);

    // ---- tuning
    std::vector<VehicleWheel> wheels;  // empty: every WheelCollider below, front ones steer
    float maxSteerAngle = 35.0f;       // degrees at standstill
    float steerAtTopSpeed = 0.35f;     // share of maxSteerAngle left at topSpeed
    float steerSpeed = 250.0f;         // degrees per second the front wheels turn
    float maxDriveForce = 20000.0f;    // N at the wheels, low speed
    float enginePower = 250000.0f;     // W: the drive force above power / speed
    float topSpeed = 27.0f;            // m/s forward
    float reverseSpeed = 6.0f;         // m/s backward
    float reverseDriveForce = 14000.0f;
    float maxBrakeTorque = 9000.0f;    // N m per wheel at full brake
    float handbrakeTorque = 30000.0f;  // N m per handbrake wheel
    // Below this speed with no throttle the brakes hold the vehicle still (parking).
    float holdSpeed = 0.4f;
    float holdTorque = 6000.0f;  // N m per wheel
    float dragArea = 4.0f;       // air drag coefficient times frontal area, m^2
    float downforce = 0.0f;      // N per (m/s)^2
    bool extendedTireData = false;
    std::vector<GroundMaterial> groundMaterials;
    GroundMaterial defaultGround;

    // ---- readings
    float ForwardSpeed() const { return forwardSpeed_; }       // m/s, negative backwards
    float Speed() const { return speed_; }                     // m/s, any direction
    float CurrentSteerAngle() const { return currentSteer_; }  // degrees, + toward +x
    float MaxSteerAngle() const { return maxSteerAngle; }
    float ClampedSteer() const { return steer_; }
    float ClampedThrottle() const { return throttle_; }
    float ClampedBrake() const { return brake_; }
    float ClampedHandbrake() const { return handbrake_; }
    int WheelCount() const { return static_cast<int>(readings_.size()); }
    const WheelReading& Wheel(int index) const;
    WheelCollider* WheelColliderAt(int index) const;
    Rigidbody* Body() const;

    // ---- casts that ignore the vehicle's own colliders
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = kInfinity, int layerMask = Layers::kDefaultRaycast) const;
    // Free distance along the ray (maxDistance when nothing is hit).
    float RaycastDistance(const Vec3& origin, const Vec3& direction, float maxDistance,
                          int layerMask = Layers::kDefaultRaycast) const;
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, int layerMask = Layers::kDefaultRaycast) const;
    // Free distance the sphere's centre travels (maxDistance when nothing is hit).
    float SphereCastDistance(const Vec3& origin, float radius, const Vec3& direction,
                             float maxDistance, int layerMask = Layers::kDefaultRaycast) const;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void PrePhysicsStep(float dt) override;
    void PostPhysicsStep(float dt) override;

private:
    void FindWheels();
    float Sanitize(float v);
    float DriveForce(float throttle, float speed) const;
    const GroundMaterial& GroundFor(const Collider* c) const;

    Ref<Rigidbody> body_;
    std::vector<VehicleWheel> active_;
    std::vector<WheelReading> readings_;
    float steer_ = 0, throttle_ = 0, brake_ = 0, handbrake_ = 0;
    float currentSteer_ = 0;
    float forwardSpeed_ = 0, speed_ = 0;
    bool warned_ = false;
};

}  // namespace kemudi
