/*
 * Registers the wheel with the physics world and hands out the readings that the simulation leaves
 * in its fields.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace kemudi {

WheelCollider::~WheelCollider() = default;

void WheelCollider::OnEnable() { PhysicsWorld::Get().Impl().Add(*this); }
void WheelCollider::OnDisable() {
    if (auto* w = PhysicsWorld::Find()) w->Impl().Remove(*this);
    // A wheel enabled again must not report its old pose, so GetWorldPose goes back to the hanging
    // one until the next simulated pose.
    poseValid_ = false;
    angularVelocity_ = 0;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // hit is left untouched when the wheel is off the ground.
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (poseValid_) {
        position = posePosition_;
        rotation = poseRotation_;
        return;
    }
    // Not simulated yet: hanging at full extension below its object.
    const Transform& t = transform();
    position = t.TransformPoint(center) - t.Up() * suspensionDistance;
    rotation = t.Rotation();
}

// Radians per second to turns per minute: 10 rad/s is about 95.5 rpm.
float WheelCollider::Rpm() const { return angularVelocity_ * 60.0f / (2.0f * Mathf::PI); }

Rigidbody* WheelCollider::AttachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void WheelCollider::Describe(StateWriter& w) const {
    w.Field("motorTorque", motorTorque);
    w.Field("brakeTorque", brakeTorque);
    w.Field("steerAngle", steerAngle);
    w.Field("isGrounded", grounded_);
    w.Field("rpm", Rpm());
}

}  // namespace kemudi
