/*
 * Passes calls from game code on to the Bullet body behind state_. Most methods reach it through
 * Body(), which flushes the world when no body has been built yet; if there is still none they use
 * stored values or the transform, or do nothing. Velocities and forces act at once, while
 * MovePosition, MoveRotation and centre of mass changes are only recorded for the world to apply
 * later. Bullet places a body by its centre of mass and turns it in radians, so poses are shifted
 * by com and angular velocities converted here.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/detail/WorldImpl.h"

namespace kemudi {

using physics_detail::ToBt;
using physics_detail::ToVec;
using physics_detail::WorldImpl;

namespace {
btRigidBody* Body(physics_detail::BodyState* s) {
    if (!s) return nullptr;
    // Flush may build the body, so s->body is read again afterwards; null can still come back.
    if (!s->body)
        if (auto* w = PhysicsWorld::Find()) w->Impl().Flush();
    return s->body.get();
}
}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { PhysicsWorld::Get().Impl().Add(*this); }
void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Find()) w->Impl().Remove(*this);
}

Vec3 Rigidbody::Velocity() const {
    if (auto* b = Body(state_)) return ToVec(b->getLinearVelocity());
    return state_ ? state_->linVel : Vec3(0.0f);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!state_) return;
    if (!Vector3::IsFinite(v)) {
        WorldImpl::WarnNonFinite(state_->warned, "velocity", gameObject());
        return;
    }
    if (auto* b = Body(state_)) {
        if (state_->kinematic) return;
        b->setLinearVelocity(ToBt(v));
        // Bullet does not wake a sleeping body when its velocity is set, so this must; zero is
        // left out so that stopping a resting body does not wake it.
        if (v != Vec3(0.0f)) b->activate();
    } else {
        state_->linVel = v;
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    if (auto* b = Body(state_)) return ToVec(b->getAngularVelocity()) * Mathf::Rad2Deg;
    return state_ ? state_->angVel * Mathf::Rad2Deg : Vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
    if (!state_) return;
    if (!Vector3::IsFinite(degreesPerSecond)) {
        WorldImpl::WarnNonFinite(state_->warned, "angular velocity", gameObject());
        return;
    }
    // angVel and Bullet both hold radians per second: 180 degrees becomes about 3.14.
    const Vec3 w = degreesPerSecond * Mathf::Deg2Rad;
    if (auto* b = Body(state_)) {
        if (state_->kinematic) return;
        b->setAngularVelocity(ToBt(w));
        if (w != Vec3(0.0f)) b->activate();
    } else {
        state_->angVel = w;
    }
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
    auto* b = Body(state_);
    if (!b || !Vector3::IsFinite(p)) return Vec3(0.0f);
    // Bullet wants the offset from the centre of mass in world axes and returns linear velocity
    // plus spin cross offset.
    return ToVec(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
}

Vec3 Rigidbody::Position() const {
    if (auto* b = Body(state_)) {
        const btTransform& t = b->getWorldTransform();
        // With com (0, 1, 0), no rotation and Bullet's origin at height 5, the object is at height
        // 4.
        return ToVec(t.getOrigin()) - physics_detail::ToQuat(t.getRotation()) * state_->com;
    }
    return transform().Position();
}

Quat Rigidbody::Rotation() const {
    if (auto* b = Body(state_)) return physics_detail::ToQuat(b->getWorldTransform().getRotation());
    return transform().Rotation();
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!state_) return;
    if (!Vector3::IsFinite(p)) {
        WorldImpl::WarnNonFinite(state_->warned, "position", gameObject());
        return;
    }
    state_->movePos = p;
}

void Rigidbody::MoveRotation(const Quat& r) {
    if (!state_) return;
    // A quaternion of almost no length has no direction to normalise, so it is refused like a
    // non-finite one.
    if (!Quaternion::IsFinite(r) || glm::length(r) < 1e-6f) {
        WorldImpl::WarnNonFinite(state_->warned, "rotation", gameObject());
        return;
    }
    state_->moveRot = glm::normalize(r);
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    // Without a body the force is dropped, not stored as SetVelocity does.
    auto* b = Body(state_);
    if (!b || state_->kinematic) return;
    if (!Vector3::IsFinite(f)) {
        WorldImpl::WarnNonFinite(state_->warned, "force", gameObject());
        return;
    }
    const btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(v); break;
        // Bullet divides by mass, so multiplying first cancels it: 3 m/s2 on 2 kg is applied as 6
        // N.
        case ForceMode::Acceleration: b->applyCentralForce(v * state_->mass); break;
        case ForceMode::Impulse: b->applyCentralImpulse(v); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(v * state_->mass); break;
    }
    // Bullet's apply calls do not wake a body, and a sleeping one would not respond.
    b->activate();
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(Rotation() * f, mode); }

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    auto* b = Body(state_);
    if (!b || state_->kinematic) return;
    if (!Vector3::IsFinite(f) || !Vector3::IsFinite(p)) {
        WorldImpl::WarnNonFinite(state_->warned, "force", gameObject());
        return;
    }
    const btVector3 rel = ToBt(p) - b->getCenterOfMassPosition();
    const btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: b->applyForce(v, rel); break;
        case ForceMode::Acceleration: b->applyForce(v * state_->mass, rel); break;
        case ForceMode::Impulse: b->applyImpulse(v, rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(v * state_->mass, rel); break;
    }
    b->activate();
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    auto* b = Body(state_);
    if (!b || state_->kinematic) return;
    if (!Vector3::IsFinite(t)) {
        WorldImpl::WarnNonFinite(state_->warned, "torque", gameObject());
        return;
    }
    btVector3 v = ToBt(t);
    // Inverting Bullet's inverse inertia gives the world tensor that turns an angular acceleration
    // into a torque.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)
        v = b->getInvInertiaTensorWorld().inverse() * v;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b->applyTorque(v);
    else
        b->applyTorqueImpulse(v);
    b->activate();
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
    AddTorque(Rotation() * t, mode);
}

Vec3 Rigidbody::CenterOfMass() const {
    if (!state_) return Vec3(0.0f);
    Body(state_);
    const Vec3 s = state_->scale;
    // com includes the object's scale, so it is divided out: 1 at scale 2 reads 0.5. A zero scale
    // gives 0 instead of a division by zero.
    return Vec3(s.x != 0 ? state_->com.x / s.x : 0, s.y != 0 ? state_->com.y / s.y : 0,
                s.z != 0 ? state_->com.z / s.z : 0);
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    if (!state_) return;
    if (!Vector3::IsFinite(local)) {
        WorldImpl::WarnNonFinite(state_->warned, "centre of mass", gameObject());
        return;
    }
    state_->autoCom = false;
    state_->comSet = local;
    if (auto* w = PhysicsWorld::Find()) w->Impl().MarkDirty(*state_);
}

void Rigidbody::ResetCenterOfMass() {
    if (!state_) return;
    state_->autoCom = true;
    if (auto* w = PhysicsWorld::Find()) w->Impl().MarkDirty(*state_);
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    if (auto* b = Body(state_)) return ToVec(b->getCenterOfMassPosition());
    return transform().Position();
}

void Rigidbody::SetFreezeRotation(bool on) {
    if (on)
        constraints |= Freeze::kRotation;
    else
        constraints &= ~Freeze::kRotation;
}

void Rigidbody::Sleep() {
    if (!state_) return;
    // Speeds are zeroed so that old motion does not resume on waking. A kinematic or unbuilt body
    // only gets the request recorded.
    if (auto* b = Body(state_); b && !state_->kinematic) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    } else {
        state_->sleepRequested = true;
    }
}

void Rigidbody::WakeUp() {
    // true forces the wake-up, which Bullet otherwise skips for static and kinematic bodies.
    if (auto* b = Body(state_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    auto* b = Body(state_);
    return b && !state_->kinematic && !b->isActive();
}

void Rigidbody::Describe(StateWriter& w) const {
    w.Field("mass", mass);
    w.Field("isKinematic", isKinematic);
    w.Field("velocity", Velocity());
}

}  // namespace kemudi
