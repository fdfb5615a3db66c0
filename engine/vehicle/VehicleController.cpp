/*
 * Turns four driver inputs into wheel torques, steering and body forces before each physics step,
 * and reads the resulting motion back after it. PrePhysicsStep finds the body and wheels if
 * needed, cleans the inputs, then writes steering, torques and ground values to the wheel
 * colliders. PostPhysicsStep fills the speeds and wheel readings, so what callers see belongs to
 * the last finished step. Both walk active_, the working copy of the wheel list, and readings_
 * runs parallel to it by index. The casts pass the same body along so that they skip it.
 */
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace kemudi {

namespace {
constexpr float kAirDensity = 1.225f;
// A ground drag of 1 resists rolling with a tenth of the wheel's load.
constexpr float kDragToRolling = 0.1f;
}  // namespace

VehicleController::~VehicleController() = default;

// Stores the raw values; cleaning and clamping wait for the next PrePhysicsStep, so ClampedSteer
// and its siblings still show the previous step until then.
void VehicleController::SetInputs(float steer, float throttle, float brake, float handbrake) {
    steerInput = steer;
    throttleInput = throttle;
    brakeInput = brake;
    handbrakeInput = handbrake;
}

// The body may sit on this object or on a parent, the object's own being preferred. PrePhysicsStep
// calls this again while none is found.
void VehicleController::Awake() {
    body_ = GetComponent<Rigidbody>();
    if (!body_) body_ = GetComponentInParent<Rigidbody>();
}

void VehicleController::OnEnable() { PhysicsWorld::Get().AddStepListener(*this); }
void VehicleController::OnDisable() {
    // Find may return null, in which case there is no listener list to leave.
    if (auto* w = PhysicsWorld::Find()) w->RemoveStepListener(*this);
}

Rigidbody* VehicleController::Body() const { return body_.Get(); }

// Rebuilds active_ either from the configured wheels, dropping entries without a collider, or from
// the colliders below this object. The entries are copies, so a flag edited later in wheels has no
// effect until the next rebuild.
void VehicleController::FindWheels() {
    active_.clear();
    if (!wheels.empty()) {
        for (auto& w : wheels)
            if (w.collider) active_.push_back(w);
    } else {
        // Every wheel below: those ahead of the middle steer, the others drive and hold
        // the handbrake.
        auto found = gameObject().GetComponentsInChildren<WheelCollider>();
        // The middle is the mean z in the vehicle's own space, so it holds for any heading. With
        // wheels at 3, 3, -3, -3, -4.35, -4.35 it is -1.45, and the two at 3 steer.
        float mid = 0;
        std::vector<float> z;
        for (auto* w : found) {
            z.push_back(transform().InverseTransformPoint(w->transform().Position()).z);
            mid += z.back();
        }
        if (!found.empty()) mid /= static_cast<float>(found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            // Strictly greater: a lone wheel, or wheels all at one z, count as rear and drive.
            const bool front = z[i] > mid;
            active_.push_back(VehicleWheel{found[i], front, !front, !front});
        }
    }
    // WheelCount reads this list's size, so it must match active_ from here on.
    readings_.assign(active_.size(), WheelReading{});
}

// Has to run before std::clamp, which lets NaN through. An infinite input becomes 0 too, not the
// nearest limit. The warning flag is shared with the missing-body message, so one controller logs
// at most one of the two.
float VehicleController::Sanitize(float v) {
    if (std::isfinite(v)) return v;
    if (!warned_) {
        warned_ = true;
        Log::Warning("vehicle: non-finite input on '" + gameObject().name + "' taken as 0");
    }
    return 0.0f;
}

// Returns the total force for all driven wheels, in newtons and signed like the throttle. With the
// default tuning full throttle gives 20000 N up to 12.5 m/s, where power takes over: 250000 / 20 =
// 12500 N at 20 m/s. The floor of 1 m/s keeps the division finite at standstill and in reverse.
float VehicleController::DriveForce(float throttle, float speed) const {
    if (throttle > 0) {
        if (speed >= topSpeed) return 0.0f;
        const float byPower = enginePower / std::max(speed, 1.0f);
        // The force fades over the last few percent below the top speed.
        const float fade = std::clamp((topSpeed - speed) / (0.05f * topSpeed), 0.0f, 1.0f);
        return throttle * std::min(maxDriveForce, byPower) * fade;
    }
    if (throttle < 0) {
        // While still rolling forwards back is negative, so the fade clamps to 1 and the full
        // reverse force slows the vehicle first. With the defaults the fade starts at 4.8 m/s
        // backwards and halves the force at 5.4.
        const float back = -speed;
        if (back >= reverseSpeed) return 0.0f;
        const float fade = std::clamp((reverseSpeed - back) / (0.2f * reverseSpeed), 0.0f, 1.0f);
        return throttle * reverseDriveForce * fade;
    }
    return 0.0f;
}

// The first matching entry wins; no collider, no material or no match gives defaultGround. The
// reference points into this controller's own fields, so don't keep it across changes to
// groundMaterials.
const GroundMaterial& VehicleController::GroundFor(const Collider* c) const {
    if (c && c->material)
        for (auto& g : groundMaterials)
            if (g.physicMaterial == c->material) return g;
    return defaultGround;
}

void VehicleController::PrePhysicsStep(float dt) {
    if (!body_) Awake();  // the body may have been added after the kit
    Rigidbody* rb = body_.Get();
    if (!rb) {
        if (!warned_) {
            warned_ = true;
            Log::Warning("vehicle: '" + gameObject().name + "' has no Rigidbody");
        }
        return;
    }
    // Wheels are looked up again when none are known, when a collider has gone, or when the
    // configured count differs from the active one.
    bool stale = active_.empty();
    for (auto& w : active_)
        if (!w.collider) stale = true;
    if (!wheels.empty() && wheels.size() != active_.size()) stale = true;
    if (stale) FindWheels();

    steer_ = std::clamp(Sanitize(steerInput), -1.0f, 1.0f);
    throttle_ = std::clamp(Sanitize(throttleInput), -1.0f, 1.0f);
    brake_ = std::clamp(Sanitize(brakeInput), 0.0f, 1.0f);
    handbrake_ = std::clamp(Sanitize(handbrakeInput), 0.0f, 1.0f);

    const Vec3 velocity = rb->Velocity();
    const Quat rot = rb->Rotation();
    const float vf = Vector3::Dot(velocity, rot * Vec::Forward);
    const float speed = Vector3::Magnitude(velocity);

    // Less lock at speed, as a driver would steer.
    const float share = std::clamp(std::fabs(vf) / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
    // At half of topSpeed with the defaults the factor is 0.675, leaving about 23.6 of the 35
    // degrees. currentSteer_ then moves there at steerSpeed, at most 5 degrees in a 0.02 s step.
    const float limit = maxSteerAngle * Mathf::LerpUnclamped(1.0f, steerAtTopSpeed, share);
    currentSteer_ = Mathf::MoveTowards(currentSteer_, steer_ * limit, steerSpeed * dt);

    const float drive = DriveForce(throttle_, vf);
    int driven = 0;
    for (auto& w : active_)
        if (w.drive) ++driven;
    // The total speed is tested as well as the forward part, so a vehicle sliding sideways is not
    // taken as parked.
    const bool hold =
        std::fabs(throttle_) < 0.01f && std::fabs(vf) < holdSpeed && speed < holdSpeed;
    for (size_t i = 0; i < active_.size(); ++i) {
        const VehicleWheel& w = active_[i];
        WheelCollider* wc = w.collider.Get();
        if (!wc) continue;
        wc->steerAngle = w.steer ? currentSteer_ : 0.0f;
        // The force is shared equally, and force times radius gives torque: 20000 N over two
        // wheels of radius 0.5 is 5000 N m each.
        wc->motorTorque = w.drive && driven > 0 ? drive / driven * wc->radius : 0.0f;
        float brake = brake_ * maxBrakeTorque;
        // Brake sources combine by maximum, not sum, so pulling the handbrake while braking
        // applies only the stronger torque.
        if (w.handbrake) brake = std::max(brake, handbrake_ * handbrakeTorque);
        if (hold) brake = std::max(brake, holdTorque);
        wc->brakeTorque = brake;
        WheelHit hit;
        // A wheel in the air passes null and gets the default ground.
        const GroundMaterial& g = GroundFor(wc->GetGroundHit(hit) ? hit.collider.Get() : nullptr);
        wc->gripFactor = g.grip;
        wc->rollingResistance = std::max(0.0f, g.drag) * kDragToRolling;
    }

    // Velocity times speed makes the force grow with the square of speed, against the motion: 980
    // N at 20 m/s with a dragArea of 4.
    if (speed > 0.1f && dragArea > 0)
        rb->AddForce(-velocity * (0.5f * kAirDensity * dragArea * speed));
    if (downforce > 0 && std::fabs(vf) > 0.1f)
        rb->AddForce(rot * Vec::Down * (downforce * vf * vf));
    // Uses the same 0.01 threshold that releases the hold, so the throttle that frees the brakes
    // also wakes the body.
    if (std::fabs(throttle_) >= 0.01f && rb->IsSleeping()) rb->WakeUp();
}

// Without a body the earlier readings stay as they were.
void VehicleController::PostPhysicsStep(float) {
    Rigidbody* rb = body_.Get();
    if (!rb) return;
    const Vec3 velocity = rb->Velocity();
    forwardSpeed_ = Vector3::Dot(velocity, rb->Rotation() * Vec::Forward);
    speed_ = Vector3::Magnitude(velocity);
    readings_.resize(active_.size());
    for (size_t i = 0; i < active_.size(); ++i) {
        WheelReading& r = readings_[i];
        // Resetting first keeps old tyre data from lingering once extendedTireData is off or the
        // collider is gone.
        r = WheelReading{};
        r.driven = active_[i].drive;
        WheelCollider* wc = active_[i].collider.Get();
        if (!wc) continue;
        WheelHit hit;
        r.grounded = wc->GetGroundHit(hit);
        r.angularVelocity = wc->AngularVelocity();
        r.groundCollider = hit.collider;
        if (extendedTireData) {
            r.forwardSlip = hit.forwardSlip;
            r.sidewaysSlip = hit.sidewaysSlip;
            r.load = hit.force;
            r.suspensionCompression = wc->SuspensionCompression();
            r.motorTorque = wc->motorTorque;
            r.brakeTorque = wc->brakeTorque;
        }
    }
}

// An index out of range yields a shared empty reading, so callers need no check.
const WheelReading& VehicleController::Wheel(int index) const {
    static const WheelReading kNone;
    return index >= 0 && index < WheelCount() ? readings_[index] : kNone;
}

WheelCollider* VehicleController::WheelColliderAt(int index) const {
    return index >= 0 && index < static_cast<int>(active_.size()) ? active_[index].collider.Get()
                                                                  : nullptr;
}

bool VehicleController::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                                float maxDistance, int layerMask) const {
    return Physics::Raycast(origin, direction, hit, maxDistance, layerMask,
                            QueryTriggers::UseGlobal, body_.Get());
}

float VehicleController::RaycastDistance(const Vec3& origin, const Vec3& direction,
                                         float maxDistance, int layerMask) const {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask) ? hit.distance : maxDistance;
}

bool VehicleController::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                   RaycastHit& hit, float maxDistance, int layerMask) const {
    return Physics::SphereCast(origin, radius, direction, hit, maxDistance, layerMask,
                               QueryTriggers::UseGlobal, body_.Get());
}

float VehicleController::SphereCastDistance(const Vec3& origin, float radius, const Vec3& direction,
                                            float maxDistance, int layerMask) const {
    RaycastHit hit;
    return SphereCast(origin, radius, direction, hit, maxDistance, layerMask) ? hit.distance
                                                                              : maxDistance;
}

// Writes the inputs as set, before clamping, next to the speed and steering of the last step.
void VehicleController::Describe(StateWriter& w) const {
    w.Field("steerInput", steerInput);
    w.Field("throttleInput", throttleInput);
    w.Field("brakeInput", brakeInput);
    w.Field("handbrakeInput", handbrakeInput);
    w.Field("forwardSpeed", forwardSpeed_);
    w.Field("steerAngle", currentSteer_);
}

}  // namespace kemudi
