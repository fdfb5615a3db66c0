#pragma once
// A body moved by the physics: its colliders are those on its object and below it.
// The transform and the body are kept in step both ways: after each step the body's pose
// is written to the transform, and a transform moved by hand (a teleport) moves the body
// at the next step. Velocities are in metres per second and degrees per second.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace kemudi {

namespace physics_detail {
struct BodyState;
class WorldImpl;
}  // namespace physics_detail

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // Settings, read at every physics step. A non-finite or non-positive mass is refused.
    float mass = 1.0f;          // kg
    float drag = 0.0f;          // linear damping per second: v *= 1 - drag * dt
    float angularDrag = 0.05f;  // the same for rotation
    bool useGravity = true;
    bool isKinematic = false;  // moved only by its transform or MovePosition
    bool detectCollisions = true;
    Interpolation interpolation = Interpolation::None;
    CollisionDetection collisionDetection = CollisionDetection::Discrete;
    unsigned constraints = Freeze::kNone;  // Freeze:: flags, world axes

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(const Vec3& degreesPerSecond);
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    // The body's own pose (without interpolation).
    Vec3 Position() const;
    Quat Rotation() const;
    // Kinematic: moves there during the next step, pushing what is in the way.
    // Dynamic: placed there at the next step, velocity kept.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& r);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);  // N m
    void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);

    // Centre of mass in the object's local space; automatic (the colliders' centroid)
    // until set.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 WorldCenterOfMass() const;

    bool FreezeRotation() const { return (constraints & Freeze::kRotation) == Freeze::kRotation; }
    void SetFreezeRotation(bool on);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::WorldImpl;
    physics_detail::BodyState* state_ = nullptr;
};

}  // namespace kemudi
